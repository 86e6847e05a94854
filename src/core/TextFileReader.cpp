#include "core/TextFileReader.h"

#include "core/TextHelpers.h"

#include <QFileInfo>
#include <algorithm>
#include <memory>
#include <vector>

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

QString fileRefusedMessage(const QString& path, const QString& reason) {
    QString text = QStringLiteral("ファイルを読み込めません: ") + path;
    if (!reason.trimmed().isEmpty())
        text += QStringLiteral("\n理由: ") + reason.trimmed();
    return text;
}

// What open() finds while it reads the file through once: enough to tell
// UTF-8 from CP932, a damaged file from a sound one and text from a binary
// file, and where the first bad byte is.
struct TextFileReader::ByteCheck {
    qint64 bytes = 0;
    qint64 nulBytes = 0;
    qint64 firstNulLine = 0;
    bool byteOrderMark = false;
    // Characters of the lines read as UTF-8: Japanese and other characters
    // from U+0800 up (three and four bytes), those below (two bytes), and
    // the bytes that are no UTF-8.
    qint64 utf8Wide = 0;
    qint64 utf8Narrow = 0;
    qint64 utf8Bad = 0;
    qint64 firstBadUtf8Line = 0;
    qint64 firstBadCp932Line = 0;
    QStringDecoder utf8{QStringConverter::Utf8, QStringConverter::Flag::Stateless};
    std::unique_ptr<QStringDecoder> cp932;
    // The characters of the line being checked: one buffer for the whole
    // file rather than a new text per line and decoder.
    std::vector<QChar> characters;
};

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
    m_crLineEnds = !holdsLineFeed();
    if (m_failed)
        return false;
    if (!checkBytes())
        return false;
    m_decoder = m_utf8 ? QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless)
                       : QStringDecoder("CP932", QStringConverter::Flag::Stateless);
    if (!m_decoder.isValid())
        return fail(QStringLiteral("CP932 の文字コード変換が使えません"));
    return true;
}

// Reads the file through once, line by line exactly as next() will, and
// decides how it is read: UTF-8 (with Encoding::Detect), CP932, or not at
// all. False with error() and refusedLine() when the file is refused.
bool TextFileReader::checkBytes() {
    ByteCheck check;
    m_check = &check;
    QString ignored;
    Status status;
    do {
        status = next(ignored);
    } while (status == Status::Line || status == Status::TooLong);
    m_check = nullptr;
    if (status == Status::Error)
        return false;
    if (!rewind())
        return failRead();

    // Binary files hold NUL bytes in numbers; text with a stray NUL does not.
    if (check.nulBytes >= 8 && check.nulBytes * 20 >= check.bytes)
        return refuse(
            check.firstNulLine,
            QStringLiteral("テキストファイルではありません（データベースなどのバイナリファイルのようです）"));
    // UTF-8 but for a few bytes: reading it as CP932 would garble every line.
    if (check.utf8Bad > 0 && (check.byteOrderMark || check.utf8Wide >= 4 * check.utf8Bad))
        return refuse(
            check.firstBadUtf8Line,
            QStringLiteral(
                "%1 行目に UTF-8 として読めないバイトがあります（UTF-8 のファイルの一部が壊れています）")
                .arg(check.firstBadUtf8Line));
    // Valid UTF-8 with Japanese text. Two-byte characters alone are
    // half-width kana in CP932 as often ("ﾃｽ" is "½" in UTF-8).
    const bool utf8 =
        check.byteOrderMark ||
        (check.utf8Bad == 0 && (check.utf8Wide > 0 || (check.utf8Narrow > 0 && check.firstBadCp932Line > 0)));
    if (utf8) {
        if (m_encoding == Encoding::Cp932)
            return refuse(
                0, QStringLiteral("UTF-8 で保存されたファイルです。Shift_JIS（CP932）で保存したファイルを"
                                  "指定してください"));
        m_utf8 = true;
        return true;
    }
    if (check.firstBadCp932Line > 0)
        return refuse(
            check.firstBadCp932Line,
            QStringLiteral("%1 行目に Shift_JIS（CP932）としても UTF-8 としても読めない文字があります")
                .arg(check.firstBadCp932Line));
    return true;
}

void TextFileReader::checkLine(const QByteArray& bytes) {
    ByteCheck& check = *m_check;
    if (m_lineNumber == 1 && bytes.startsWith("\xEF\xBB\xBF"))
        check.byteOrderMark = true;
    check.bytes += bytes.size();
    const qsizetype nul = bytes.count('\0');
    if (nul > 0 && check.firstNulLine == 0)
        check.firstNulLine = m_lineNumber;
    check.nulBytes += nul;
    if (std::none_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; }))
        return;
    // The UTF-8 decoder makes one replacement character of each bad sequence.
    check.characters.resize(
        std::max<std::size_t>(check.characters.size(), std::size_t(check.utf8.requiredSpace(bytes.size()))));
    const QChar* const utf8End = check.utf8.appendToBuffer(check.characters.data(), bytes);
    for (const QChar c : QStringView(check.characters.data(), utf8End)) {
        if (c == QChar::ReplacementCharacter) {
            ++check.utf8Bad;
            if (check.firstBadUtf8Line == 0)
                check.firstBadUtf8Line = m_lineNumber;
        } else if (c.unicode() >= 0x800) {
            ++check.utf8Wide;
        } else if (c.unicode() >= 0x80) {
            ++check.utf8Narrow;
        }
    }
    if (check.firstBadCp932Line == 0) {
        // One converter for the whole file: opening one per line is slow.
        if (!check.cp932)
            check.cp932 = std::make_unique<QStringDecoder>("CP932", QStringConverter::Flag::Stateless);
        check.cp932->resetState();
        check.characters.resize(std::max<std::size_t>(check.characters.size(),
                                                      std::size_t(check.cp932->requiredSpace(bytes.size()))));
        check.cp932->appendToBuffer(check.characters.data(), bytes);
        if (check.cp932->hasError())
            check.firstBadCp932Line = m_lineNumber;
    }
}

QString TextFileReader::decodeLine(const QByteArray& bytes) {
    if (m_check != nullptr) {
        checkLine(bytes);
        return QString();
    }
    // Most records of receipt and master files are plain ASCII, which both
    // encodings read as Latin-1 does, but for three control bytes that the
    // CP932 converter maps elsewhere (1A, 1C, 7F): such lines skip the
    // converter, which costs several times as much per line.
    const bool plain = !bytes.isEmpty() && std::all_of(bytes.cbegin(), bytes.cend(), [](char c) {
        return (c & 0x80) == 0 && c != '\x1A' && c != '\x1C' && c != '\x7F';
    });
    // A UTF-8 file may hold decomposed kana; stored and written text is composed.
    return plain ? QString::fromLatin1(bytes) : composedText(m_decoder.decode(bytes));
}

bool TextFileReader::rewind() {
    if (m_failed || !m_file.isOpen() || !m_file.seek(0))
        return false;
    m_buffer.clear();
    m_bufferPos = 0;
    m_lineNumber = 0;
    m_consumed = 0;
    return true;
}

bool TextFileReader::refuse(qint64 line, const QString& reason) {
    m_refused = true;
    m_refusedLine = line;
    m_errorReason = reason;
    m_error = fileRefusedMessage(m_path, reason);
    m_file.close();
    return false;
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
    const Status status = readLineBytes();
    if (status == Status::Line)
        line = decodeLine(m_lineBytes);
    return status;
}

// Reads the bytes of the next line into m_lineBytes, without its line end,
// its CRs and the end-of-file bytes after the last line.
TextFileReader::Status TextFileReader::readLineBytes() {
    // The bytes of the line, in room kept from line to line.
    QByteArray& bytes = m_lineBytes;
    bytes.resize(0);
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
    bytes.removeIf([](char c) { return c == '\r'; });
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
    return Status::Line;
}

TextFileReader::Status TextFileReader::nextFields(QStringList& fields) {
    QString line;
    const Status status = next(line);
    // The pieces go into the texts of the caller's list, which a reader of
    // a whole file passes again for every line.
    if (status == Status::Line)
        splitCommaLineInto(line, fields);
    else
        fields.clear();
    return status;
}

// Whether the line read last is sure to be of none of the kinds without
// decoding it: its first field is ASCII without quotes, which both encodings
// read as it stands (the three control bytes that CP932 maps elsewhere are
// no letters and no blanks either way), and, without the blanks that
// trimming takes off, none of the kinds.
bool TextFileReader::isOtherKind(std::initializer_list<QByteArrayView> kinds) const {
    const QByteArray& bytes = m_lineBytes;
    const qsizetype comma = bytes.indexOf(',');
    QByteArrayView first(bytes.constData(), comma < 0 ? bytes.size() : comma);
    if (std::any_of(first.begin(), first.end(), [](char c) { return (c & 0x80) != 0 || c == '"'; }))
        return false;
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!first.isEmpty() && blank(first.front()))
        first = first.sliced(1);
    while (!first.isEmpty() && blank(first.back()))
        first.chop(1);
    return std::none_of(kinds.begin(), kinds.end(), [&](QByteArrayView kind) { return kind == first; });
}

TextFileReader::Status TextFileReader::nextFieldsOfKinds(QStringList& fields,
                                                         std::initializer_list<QByteArrayView> kinds) {
    const Status status = readLineBytes();
    if (status != Status::Line || isOtherKind(kinds)) {
        fields.clear();
        return status;
    }
    splitCommaLineInto(decodeLine(m_lineBytes), fields);
    return status;
}

} // namespace tesmarin
