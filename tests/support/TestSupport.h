#pragma once

#include "core/AppSettings.h"
#include "core/Messenger.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace tesmarin::test {

// A fresh folder under the build tree's test-tmp (or the system's temporary
// folder), removed at the end of the test.
class TempFolder {
public:
    TempFolder();
    QString path() const { return m_dir->path(); }
    QString filePath(const QString& name) const { return m_dir->filePath(name); }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Points the program folder at a temporary folder for the lifetime of the
// object and restores the previous one afterwards.
class ScopedProgramFolder {
public:
    explicit ScopedProgramFolder(const QString& folder);
    ~ScopedProgramFolder();
    ScopedProgramFolder(const ScopedProgramFolder&) = delete;
    ScopedProgramFolder& operator=(const ScopedProgramFolder&) = delete;

private:
    QString m_previous;
};

// Records every message and answers questions from a queue (default "No").
class RecordingMessenger final : public Messenger {
public:
    struct Entry {
        QString title;
        QString text;
        MessageIcon icon;
    };
    RecordingMessenger();
    ~RecordingMessenger() override;
    void show(const QString& title, const QString& text, MessageIcon icon) override;
    bool ask(const QString& title, const QString& text) override;

    void queueAnswer(bool yes) { m_answers.append(yes); }
    const QList<Entry>& entries() const { return m_entries; }
    QStringList texts() const;
    void clear() { m_entries.clear(); }

private:
    QList<Entry> m_entries;
    QList<bool> m_answers;
};

// The text stored under a setting, or fallback when the key is missing (no
// default of the key applies: tests look at what the file holds).
QString storedSetting(const settings::SettingKey& key, const QString& fallback = QString());
// The same in the settings file at path (another program folder).
QString storedSetting(const QString& path, const settings::SettingKey& key);
void storeSetting(const QString& path, const settings::SettingKey& key, const QString& value);
// The report database path that older versions wrote into user.ini. The
// program neither reads nor writes it any more and leaves it where it is.
inline constexpr settings::TextSetting olderReportDatabaseSetting{{"PARAM", "DATAREP", ""}};

// Text of a CP932 file (the logs and the settings file).
QString readCp932File(const QString& path);

// Bytes of a file (empty when missing).
QByteArray readFileBytes(const QString& path);
void writeFileBytes(const QString& path, const QByteArray& bytes);

// Writes a file that carries a version mark: some leading bytes, the mark
// block of blockSize bytes (zero padded), some trailing bytes. Without a
// fileVersion the mark has no FileVersion line.
void writeMarkedFile(const QString& path, const std::optional<QString>& fileVersion, int blockSize = 2048);

// The lines of a log file (CP932, CR LF).
QStringList readLogLines(const QString& path);

} // namespace tesmarin::test
