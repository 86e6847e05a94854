#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringConverter>
#include <QStringList>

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
//   non-ASCII text (or starting with a UTF-8 byte-order mark) is read as
//   UTF-8. Bytes that are not valid in the encoding become replacement
//   characters; they never stop the reading.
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

    // The next line, decoded.
    Status next(QString& line);
    // The next line split at commas (GetCommaTxt); a TooLong line gives no
    // fields.
    Status nextFields(QStringList& fields);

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
    bool fill();
    bool detectUtf8();
    bool holdsLineFeed();
    bool failRead();
    bool fail(const QString& reason);

    QString m_path;
    QFile m_file;
    Encoding m_encoding;
    qsizetype m_maxLineBytes;
    QStringDecoder m_decoder;
    QByteArray m_buffer;
    qsizetype m_bufferPos = 0;
    bool m_failed = false;
    bool m_utf8 = false;
    bool m_crLineEnds = false; // the file holds no LF: CR ends the lines
    qint64 m_lineNumber = 0;
    qint64 m_consumed = 0;
    QString m_error;
    QString m_errorReason;
};

// "ファイルを開けません: <path>" followed by the cause on a line of its own
// ("理由: …"); no cause line when the reason is empty.
QString fileOpenErrorMessage(const QString& path, const QString& reason);

} // namespace tesmarin
