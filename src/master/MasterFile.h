#pragma once

#include <QFile>
#include <QString>
#include <QStringConverter>
#include <QStringList>

namespace tesmarin {

// Reads a master input file: CP932 text, one record per line (CR LF or LF),
// each line split at commas by GetCommaTxt. Bytes that are not CP932 become
// replacement characters, so a damaged line still reads as text.
class MasterFileReader {
public:
    explicit MasterFileReader(const QString& path);

    // Opens the file; false with error() naming the file when it cannot be
    // read.
    bool open();

    // The next line's fields; false at the end of the file, or after a read
    // error (error() is then set).
    bool next(QStringList& fields);

    // 1-based number of the line last returned by next().
    qint64 lineNumber() const { return m_lineNumber; }
    // Bytes read so far and the size of the file.
    qint64 position() const { return m_file.pos(); }
    qint64 size() const { return m_file.size(); }

    QString path() const { return m_path; }
    QString error() const { return m_error; }

private:
    QString m_path;
    QFile m_file;
    QStringDecoder m_decoder;
    qint64 m_lineNumber = 0;
    QString m_error;
};

// The field at a position; a line too short for the position reads it as
// empty.
inline QString fieldAt(const QStringList& fields, qsizetype position) {
    return position >= 0 && position < fields.size() ? fields.at(position) : QString();
}

// The error text of a master file that cannot be read.
QString unreadableFileMessage(const QString& path, const QString& reason);

} // namespace tesmarin
