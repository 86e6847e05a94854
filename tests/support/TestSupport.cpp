/*
 * Gives tests a temporary folder, a scoped switch of the program folder, a messenger that records
 * messages and answers questions from a queue, and helpers that read and write settings, raw file
 * bytes and CP932 text. ScopedProgramFolder and RecordingMessenger each change process-wide state
 * in their constructor and undo it in their destructor, so a test only has to keep the object
 * alive for as long as the change should last. The settings helpers turn a key's Latin-1 section
 * and name into QStrings and pass them on to the settings reader and writer.
 */
#include "TestSupport.h"

#include "core/ProgramFolder.h"
#include "core/Settings.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace tesmarin::test {

TempFolder::TempFolder() {
    // TESMARIN_TEST_TMP picks the base folder; when it is unset or empty the system's temporary
    // folder is used.
    QString base = qEnvironmentVariable("TESMARIN_TEST_TMP");
    if (base.isEmpty())
        base = QDir::tempPath();
    // The base may not exist yet, and QTemporaryDir does not create missing parent folders.
    QDir().mkpath(base);
    // QTemporaryDir replaces the XXXXXX with unique characters, so parallel tests never share a
    // folder, and it removes the folder when it is destroyed.
    m_dir = std::make_unique<QTemporaryDir>(QDir(base).filePath(QStringLiteral("tesmarin-XXXXXX")));
    if (!m_dir->isValid())
        qFatal("cannot create a temporary folder under %s", qPrintable(base));
}

// The current path is saved before it is replaced, so nested scopes restore their paths in reverse
// order as they end.
ScopedProgramFolder::ScopedProgramFolder(const QString& folder) : m_previous(ProgramFolder::path()) {
    ProgramFolder::setPath(folder);
}

ScopedProgramFolder::~ScopedProgramFolder() {
    ProgramFolder::setPath(m_previous);
}

RecordingMessenger::RecordingMessenger() {
    // Installs itself as the messenger for as long as the object lives; the destructor uninstalls
    // it.
    setMessenger(this);
}

RecordingMessenger::~RecordingMessenger() {
    setMessenger(nullptr);
}

void RecordingMessenger::show(const QString& title, const QString& text, MessageIcon icon) {
    m_entries.append({title, text, icon});
}

bool RecordingMessenger::ask(const QString& title, const QString& text) {
    m_entries.append({title, text, MessageIcon::Question});
    // Answers come out in the order they were queued; once the queue is empty every question gets
    // false ("No").
    return m_answers.isEmpty() ? false : m_answers.takeFirst();
}

QStringList RecordingMessenger::texts() const {
    QStringList result;
    for (const Entry& entry : m_entries)
        result.append(entry.text);
    return result;
}

QString storedSetting(const settings::SettingKey& key, const QString& fallback) {
    return readSetting(QString::fromLatin1(key.section), QString::fromLatin1(key.name), fallback);
}

QString storedSetting(const QString& path, const settings::SettingKey& key) {
    return readIniString(path, QString::fromLatin1(key.section), QString::fromLatin1(key.name));
}

void storeSetting(const QString& path, const settings::SettingKey& key, const QString& value) {
    writeIniString(path, QString::fromLatin1(key.section), QString::fromLatin1(key.name), value);
}

QString readCp932File(const QString& path) {
    QStringDecoder decoder("CP932");
    return decoder.decode(readFileBytes(path));
}

QByteArray readFileBytes(const QString& path) {
    QFile file(path);
    // A missing or unreadable file gives an empty array, so callers cannot tell it apart from an
    // empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeFileBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Failing to write stops the whole test run instead of letting a test go on with a file that
    // was never written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
}

void writeMarkedFile(const QString& path, const std::optional<QString>& fileVersion, int blockSize) {
    // The first line of the block states its own size. With the default 2048 the finished file is
    // 4 + 300 + 2048 + 100 = 2452 bytes.
    QByteArray block = "@(#)TESMARIN-VERSIONINFO " + QByteArray::number(blockSize) + '\n';
    if (fileVersion)
        block += "FileVersion=" + fileVersion->toLatin1() + '\n';
    block += "ProductName=Tesmarin\n@(#)END\n";
    // The text has to fit inside the block, because the padding below can only add bytes.
    if (block.size() > blockSize)
        qFatal("block size %d too small for the mark's text", blockSize);
    // Pads with zeros so the block is exactly blockSize bytes long.
    block.append(QByteArray(blockSize - block.size(), '\0'));
    writeFileBytes(path, QByteArray("\x7f"
                                    "ELF",
                                    4) +
                             QByteArray(300, '\x01') + block + QByteArray(100, '\x02'));
}

QStringList readLogLines(const QString& path) {
    // Logs end each line with CR LF, so splitting text that ends in CR LF leaves an empty last
    // element, which is removed below.
    QStringList lines = readCp932File(path).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace tesmarin::test
