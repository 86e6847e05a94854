/*
 * Reads a CP932 text file one line at a time and splits each line at commas into fields. Callers
 * construct the reader, call open once, and then call next until it returns false. A failure
 * leaves its message in m_error, and m_lineNumber counts the lines read so far.
 */
#include "master/MasterFile.h"

#include "core/TextHelpers.h"

#include <QFileInfo>

namespace tesmarin {

// The reason is trimmed, and a blank reason leaves out the "理由" line, giving just "ファイルを開けません:
// path".
QString unreadableFileMessage(const QString& path, const QString& reason) {
    QString text = QStringLiteral("ファイルを開けません: ") + path;
    if (!reason.trimmed().isEmpty())
        text += QStringLiteral("\n理由: ") + reason.trimmed();
    return text;
}

// The stateless decoder converts each line on its own, with no partial character carried from one
// line into the next.
MasterFileReader::MasterFileReader(const QString& path)
    : m_path(path), m_file(path), m_decoder("CP932", QStringConverter::Flag::Stateless) {}

bool MasterFileReader::open() {
    // The decoder is invalid when the Qt build has no CP932 codec.
    if (!m_decoder.isValid()) {
        m_error = unreadableFileMessage(m_path, QStringLiteral("CP932 の文字コード変換が使えません"));
        return false;
    }
    // A folder opens as a file on some systems but reads nothing useful.
    if (QFileInfo(m_path).isDir()) {
        m_error = unreadableFileMessage(m_path, QStringLiteral("フォルダです"));
        return false;
    }
    if (!m_file.open(QIODevice::ReadOnly)) {
        m_error = unreadableFileMessage(m_path, m_file.errorString());
        return false;
    }
    return true;
}

bool MasterFileReader::next(QStringList& fields) {
    // Clearing first means that any false return leaves an empty field list.
    fields.clear();
    if (!m_file.isOpen() || m_file.atEnd())
        return false;
    QByteArray bytes = m_file.readLine();
    if (bytes.isEmpty()) {
        // readLine gives nothing before the end only when reading failed.
        m_error = unreadableFileMessage(m_path, m_file.errorString());
        return false;
    }
    // Counts only lines that were actually read, so the number names the line just returned.
    ++m_lineNumber;
    // Removes LF and then CR, so lines ending in either CRLF or LF give the same text.
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    const QString line = m_decoder.decode(bytes);
    GetCommaTxt(line, fields);
    return true;
}

} // namespace tesmarin
