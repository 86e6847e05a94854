#include "core/TextFileReader.h"

#include "core/TextHelpers.h"

#include <QFileInfo>
#include <algorithm>

namespace tesmarin {

namespace {

constexpr qint64 readChunk = 64 * 1024;
constexpr char endOfFileByte = '\x1A';

} // namespace

QString fileOpenErrorMessage(const QString& path, const QString& reason) {
    QString text = QStringLiteral("ファイルを開けません: ") + path;
    if (!reason.trimmed().isEmpty())
        text += QStringLiteral("\n理由: ") + reason.trimmed();
    return text;
}

TextFileReader::TextFileReader(const QString& path, Encoding encoding, qsizetype maxLineBytes)
    : m_path(path), m_file(path), m_encoding(encoding), m_maxLineBytes(std::max<qsizetype>(maxLineBytes, 1)) {
}

bool TextFileReader::open() {
    const QFileInfo info(m_path);
    QString reason;
    if (!info.exists())
        reason = QStringLiteral("ファイルがありません");
    else if (info.isDir())
        reason = QStringLiteral("フォルダです");
    else if (!info.isFile())
        reason = QStringLiteral("通常のファイルではありません");
    else if (!m_file.open(QIODevice::ReadOnly))
        reason = m_file.error() == QFileDevice::PermissionsError
                     ? QStringLiteral("ファイルを読む権限がありません")
                     : QStringLiteral("ファイルを読めません");
    if (!reason.isEmpty())
        return fail(reason);
    m_utf8 = m_encoding == Encoding::Detect && detectUtf8();
    if (m_failed)
        return false;
    m_crLineEnds = !holdsLineFeed();
    if (m_failed)
        return false;
    m_decoder = m_utf8 ? QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless)
                       : QStringDecoder("CP932", QStringConverter::Flag::Stateless);
    if (!m_decoder.isValid())
        return fail(QStringLiteral("CP932 の文字コード変換が使えません"));
    return true;
}

// True when the whole file is valid UTF-8 and holds at least one non-ASCII
// byte (plain ASCII reads the same either way), or starts with a UTF-8
// byte-order mark. CP932 Japanese text practically never passes.
bool TextFileReader::detectUtf8() {
    if (m_file.peek(3).startsWith("\xEF\xBB\xBF"))
        return true;
    QStringDecoder decoder(QStringConverter::Utf8);
    bool nonAscii = false;
    bool valid = true;
    for (;;) {
        const QByteArray chunk = m_file.read(readChunk);
        if (chunk.isEmpty()) {
            if (m_file.error() != QFileDevice::NoError)
                return failRead();
            break;
        }
        if (!nonAscii)
            nonAscii = std::any_of(chunk.begin(), chunk.end(), [](char c) { return (c & 0x80) != 0; });
        [[maybe_unused]] const QString ignored = decoder.decode(chunk);
        if (decoder.hasError()) {
            valid = false;
            break;
        }
    }
    if (!m_file.seek(0))
        return failRead();
    return valid && nonAscii;
}

// Whether any line of the file ends with LF. A file without one has the CR
// line ends of old Macintosh files.
bool TextFileReader::holdsLineFeed() {
    bool found = false;
    for (;;) {
        const QByteArray chunk = m_file.read(readChunk);
        if (chunk.isEmpty()) {
            if (m_file.error() != QFileDevice::NoError)
                return failRead();
            break;
        }
        if (chunk.contains('\n')) {
            found = true;
            break;
        }
    }
    if (!m_file.seek(0))
        return failRead();
    return found;
}

bool TextFileReader::failRead() {
    m_failed = true;
    return fail(QStringLiteral("ファイルを読んでいる途中でエラーになりました"));
}

bool TextFileReader::fail(const QString& reason) {
    m_errorReason = reason;
    m_error = fileOpenErrorMessage(m_path, reason);
    return false;
}

// Refills the buffer; false at the end of the file or after a read error.
bool TextFileReader::fill() {
    if (m_failed || !m_file.isOpen())
        return false;
    m_buffer = m_file.read(readChunk);
    m_bufferPos = 0;
    if (m_buffer.isEmpty()) {
        if (m_file.error() != QFileDevice::NoError)
            failRead();
        return false;
    }
    return true;
}

TextFileReader::Status TextFileReader::next(QString& line) {
    line.clear();
    QByteArray bytes;
    bool seen = false;
    bool tooLong = false;
    bool terminated = false;
    for (;;) {
        if (m_bufferPos >= m_buffer.size() && !fill())
            break;
        seen = true;
        const char* data = m_buffer.constData() + m_bufferPos;
        const qsizetype available = m_buffer.size() - m_bufferPos;
        const char* end = std::find(data, data + available, m_crLineEnds ? '\r' : '\n');
        const qsizetype length = end - data;
        if (!tooLong) {
            if (bytes.size() + length > m_maxLineBytes) {
                tooLong = true;
                bytes = QByteArray();
            } else {
                bytes.append(data, length);
            }
        }
        m_bufferPos += length;
        m_consumed += length;
        if (length < available) {
            ++m_bufferPos;
            ++m_consumed;
            terminated = true;
            break;
        }
    }
    if (m_failed)
        return Status::Error;
    if (!seen)
        return Status::End;
    ++m_lineNumber;
    if (tooLong)
        return Status::TooLong;
    // In a file with LF line ends a CR is part of the line end before LF and
    // of no meaning anywhere else (records of the receipt system carry one
    // inside the text); the byte 0D is never part of a CP932 or UTF-8
    // character.
    bytes.replace('\r', QByteArrayView());
    // The end-of-file byte after the last line, with or without a line end
    // of its own.
    const bool atEnd = !terminated || (m_bufferPos >= m_buffer.size() && !fill() && !m_failed);
    if (atEnd) {
        while (bytes.endsWith(endOfFileByte))
            bytes.chop(1);
        if (bytes.isEmpty()) {
            --m_lineNumber;
            return Status::End;
        }
    }
    if (m_failed)
        return Status::Error;
    line = m_decoder.decode(bytes);
    return Status::Line;
}

TextFileReader::Status TextFileReader::nextFields(QStringList& fields) {
    fields.clear();
    QString line;
    const Status status = next(line);
    if (status == Status::Line)
        GetCommaTxt(line, fields);
    return status;
}

} // namespace tesmarin
