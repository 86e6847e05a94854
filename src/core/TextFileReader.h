#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringConverter>
#include <QStringList>
#include <initializer_list>

namespace tesmarin {

// Reads a text file that comes from outside the program (receipt files,
// master files) one line at a time, with a cap on the length of one line, so
// memory stays bounded whatever the file holds.
//
// - Lines end with LF or CR LF; the terminator is not part of the line. A
//   CR anywhere else is a character of no meaning and is left out (it does
//   not end a line). Only a file without any LF (old Macintosh files) has
//   CR line ends.
// - The end-of-file byte 0x1A that real files carry after their last line is
//   dropped.
// - Text is CP932; with Encoding::Detect a file that is valid UTF-8 holding
//   Japanese text (or starting with a UTF-8 byte-order mark) is read as
//   UTF-8. open() reads the whole file once before the first line is handed
//   out and refuses a file that cannot be read as text, so a reader never
//   stores part of such a file (see refusedLine()):
//   - a binary file (a database, an archive: NUL bytes are common in it);
//   - a file that is UTF-8 but for a few bytes (it is not read as CP932,
//     which would turn every character into another one), with the line of
//     the first bad byte;
//   - a file valid in neither encoding (bytes that are no Shift_JIS
//     character, such as FC FC), with the line of the first bad byte;
//   - with Encoding::Cp932, a UTF-8 file.
// - A line longer than the cap is skipped without being held in memory and
//   reported as TooLong with its line number.
class TextFileReader {
public:
    enum class Encoding { Cp932, Detect };
    enum class Status {
        Line,    // a line was read
        TooLong, // the line was longer than the cap and was skipped
        End,     // no more lines
        Error,   // reading failed; error() says why
    };

    static constexpr qsizetype defaultMaxLineBytes = 64 * 1024;

    explicit TextFileReader(const QString& path, Encoding encoding = Encoding::Cp932,
                            qsizetype maxLineBytes = defaultMaxLineBytes);

    // Opens the file; false with error() (Japanese, naming the file and the
    // cause) when it cannot be read: missing, no permission, a folder, not a
    // regular file.
    bool open();

    // Goes back to the first line (after a look at the first records).
    bool rewind();

    // The next line, decoded.
    Status next(QString& line);
    // The next line split at commas (splitCommaLine); a TooLong line gives no
    // fields.
    Status nextFields(QStringList& fields);
    // As nextFields, for a reader that uses only some record kinds (the
    // first field without the blanks around it, "RE", "SY"): a line whose
    // first field is plain ASCII and no such kind is read and counted but
    // neither decoded nor split, and gives no fields. A first field that
    // only decoding can tell (other bytes, quotes) is decoded and split.
    Status nextFieldsOfKinds(QStringList& fields, std::initializer_list<QByteArrayView> kinds);

    // The line of the first byte that made open() refuse the file; 0 when
    // the file was not refused for its bytes.
    qint64 refusedLine() const { return m_refusedLine; }
    // True when open() refused the file for what it holds (not for being
    // missing or unreadable).
    bool refused() const { return m_refused; }

    // 1-based number of the line last returned (also for TooLong).
    qint64 lineNumber() const { return m_lineNumber; }
    // True when the file is read as UTF-8.
    bool isUtf8() const { return m_utf8; }
    // Bytes consumed so far and the size of the file, for progress.
    qint64 position() const { return m_consumed; }
    qint64 size() const { return m_file.size(); }
    qsizetype maxLineBytes() const { return m_maxLineBytes; }

    QString path() const { return m_path; }
    QString error() const { return m_error; }
    // The cause alone ("ファイルがありません"), for callers that name the file
    // in their own words.
    QString errorReason() const { return m_errorReason; }

private:
    struct ByteCheck;

    bool fill();
    Status readLineBytes();
    bool isOtherKind(std::initializer_list<QByteArrayView> kinds) const;
    bool checkBytes();
    void checkLine(const QByteArray& bytes);
    QString decodeLine(const QByteArray& bytes);
    bool holdsLineFeed();
    bool failRead();
    bool fail(const QString& reason);
    bool refuse(qint64 line, const QString& reason);

    QString m_path;
    QFile m_file;
    Encoding m_encoding;
    qsizetype m_maxLineBytes;
    QStringDecoder m_decoder;
    QByteArray m_buffer;
    QByteArray m_lineBytes;
    qsizetype m_bufferPos = 0;
    bool m_failed = false;
    bool m_utf8 = false;
    bool m_crLineEnds = false; // the file holds no LF: CR ends the lines
    qint64 m_lineNumber = 0;
    qint64 m_consumed = 0;
    qint64 m_refusedLine = 0;
    bool m_refused = false;
    ByteCheck* m_check = nullptr; // set while open() reads the file through
    QString m_error;
    QString m_errorReason;
};

// "ファイルを開けません: <path>" followed by the cause on a line of its own
// ("理由: …"); no cause line when the reason is empty.
QString fileOpenErrorMessage(const QString& path, const QString& reason);

// "ファイルを読み込めません: <path>" and the cause: a file that opens but
// cannot be read as the text it should be.
QString fileRefusedMessage(const QString& path, const QString& reason);

} // namespace tesmarin
