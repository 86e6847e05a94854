#include "core/Settings.h"

#include "core/Clock.h"
#include "core/Errors.h"
#include "core/FileErrorText.h"
#include "core/LockFile.h"
#include "core/ProgramFolder.h"
#include "core/SaveFileCommit.h"
#include "core/SystemCodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

// The settings file, read and written like the Windows private-profile
// functions (GetPrivateProfileString / WritePrivateProfileString), without a
// cache: every read parses the whole file, every write rewrites it.
//
// Rules (Windows where it has one, otherwise the choice made here):
// - A section starts at a line whose first non-blank character is "[" and that
//   holds a "]"; its name is the text between them, blanks trimmed, and text
//   after the "]" is ignored. A "[" line without "]" is no header and no key.
// - A key line is any other line holding "="; the name is the text before the
//   first "=", the value the text after it, both stripped of surrounding ASCII
//   blanks (space, tab and the other ASCII white-space controls). Full-width
//   blanks (U+3000) are content and stay. Quotes around a value are NOT
//   stripped (Windows strips one pair): a value written comes back unchanged.
// - Lines starting with ";" are comments. Lines without "=", keys before the
//   first section, lines that do not decode in the file's encoding and lines
//   holding NUL characters are never matched; a rewrite keeps them.
// - Section and key names compare case-insensitively. Only the first section of
//   a name is looked at (as on Windows: keys of a later duplicate section are
//   invisible) and the first occurrence of a key in it wins.
// - A write replaces the value of that first occurrence, keeping the key's
//   spelling as it is in the file; a new key goes at the end of its section
//   (before the blank lines that end it); a new section at the end of the file.
//
// Encoding. The file is read as CP932 (Windows Shift_JIS; keeps ①, 髙, 﨑) or
// as UTF-8, the whole file one or the other. A UTF-8 byte-order mark makes it
// UTF-8. Otherwise every line with non-ASCII bytes votes: a line valid in only
// one of the two encodings votes for it; a line valid in both (short texts can
// be) votes UTF-8 when its UTF-8 reading has only characters of 3- and 4-byte
// sequences (kana, kanji: what Japanese UTF-8 text is made of) and CP932 when
// it has a 2-byte one (é, ½: more likely half-width kana in CP932); lines
// invalid in both are garbage and do not vote. Lines valid in one encoding only
// decide over the ambiguous ones; the majority wins; a tie or no vote at all
// gives CP932, the format of the program's own and of Windows-written files.
// So a file that is valid UTF-8 with Japanese text is read as UTF-8.
// Writes are always CP932 with CR LF line ends. Lines of a CP932 file that the
// write does not change are copied byte for byte (so garbage and characters
// that do not round-trip through Unicode survive); lines of a UTF-8 file are
// converted to CP932, except undecodable ones, which are copied as they were.
//
// Characters that CP932 cannot hold are written by the shared encoder
// (core/SystemCodePage.h): the usual Unicode variants of the JIS characters
// are mapped to the CP932 ones, anything still unmappable (鷗, emoji, 𠮷,
// é ...) becomes "〓", never the converter's invalid bytes FC FC.
//
// Line breaks inside a value, key or section name given to a write would split
// the line; each CR, LF or CR LF is written as one blank instead, and NUL
// characters are dropped.

namespace tesmarin {

namespace {

enum class Encoding { Cp932, Utf8 };

enum class LineKind { Blank, Comment, Section, Key, Other, Unreadable };

struct Line {
    QByteArray raw; // the bytes as read, without the line end
    QString text;   // decoded text (empty for unreadable lines)
    LineKind kind = LineKind::Other;
    QString name;             // section or key name, trimmed
    QString value;            // key value, trimmed
    qsizetype equalsPos = -1; // position of the first "=" in text (key lines)
    bool changed = false;     // text must be encoded on write (new or changed line)
};

struct IniDocument {
    Encoding encoding = Encoding::Cp932;
    QList<Line> lines;
};

bool isAsciiBlank(QChar c) {
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\r' || u == u'\n' || u == u'\v' || u == u'\f';
}

QString trimAsciiBlanks(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isAsciiBlank(text.at(begin)))
        ++begin;
    while (end > begin && isAsciiBlank(text.at(end - 1)))
        --end;
    return text.sliced(begin, end - begin).toString();
}

bool hasNonAscii(const QByteArray& bytes) {
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    }
    return false;
}

// Decodes the lines of a file in one encoding. The converter is reused from
// line to line (opening an ICU converter per line would be slow on big files)
// but replaced after an error: in Qt 6.4, resetState() does not clear the
// error flag of an ICU-backed decoder.
class LineDecoder {
public:
    explicit LineDecoder(Encoding encoding) : m_encoding(encoding) {}

    // False when the bytes are not valid in the encoding.
    bool decode(const QByteArray& bytes, QString* text) {
        if (!hasNonAscii(bytes)) {
            *text = QString::fromLatin1(bytes);
            return true;
        }
        if (!m_decoder) {
            m_decoder =
                m_encoding == Encoding::Utf8
                    ? std::make_unique<QStringDecoder>(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless)
                    : std::make_unique<QStringDecoder>("CP932", QStringDecoder::Flag::Stateless);
        }
        m_decoder->resetState();
        *text = m_decoder->decode(bytes);
        const bool ok = m_decoder->isValid() && !m_decoder->hasError();
        if (!ok)
            m_decoder.reset();
        return ok;
    }

private:
    Encoding m_encoding;
    std::unique_ptr<QStringDecoder> m_decoder;
};

struct Decoders {
    LineDecoder utf8{Encoding::Utf8};
    LineDecoder cp932{Encoding::Cp932};
    LineDecoder& forEncoding(Encoding encoding) { return encoding == Encoding::Utf8 ? utf8 : cp932; }
};

// CP932 bytes of the text; characters CP932 cannot hold become "〓".
QByteArray encodeCp932(const QString& text) {
    return encodeSystemCodePage(text);
}

// Text safe for one line of the file: CR, LF and CR LF become one blank; NUL
// characters (which would make the line unreadable) are dropped.
QString oneLine(const QString& text) {
    if (!text.contains(u'\r') && !text.contains(u'\n') && !text.contains(QChar(0)))
        return text;
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    result.replace(u'\r', u' ');
    result.replace(u'\n', u' ');
    result.remove(QChar(0));
    return result;
}

void classify(Line& line) {
    const QString& text = line.text;
    qsizetype first = 0;
    while (first < text.size() && isAsciiBlank(text.at(first)))
        ++first;
    if (first == text.size()) {
        line.kind = LineKind::Blank;
        return;
    }
    const QChar lead = text.at(first);
    if (lead == u';') {
        line.kind = LineKind::Comment;
        return;
    }
    if (lead == u'[') {
        const qsizetype close = text.indexOf(u']', first + 1);
        if (close < 0) {
            line.kind = LineKind::Other;
            return;
        }
        line.kind = LineKind::Section;
        line.name = trimAsciiBlanks(QStringView(text).sliced(first + 1, close - first - 1));
        return;
    }
    const qsizetype equals = text.indexOf(u'=');
    if (equals < 0) {
        line.kind = LineKind::Other;
        return;
    }
    line.kind = LineKind::Key;
    line.equalsPos = equals;
    line.name = trimAsciiBlanks(QStringView(text).first(equals));
    line.value = trimAsciiBlanks(QStringView(text).sliced(equals + 1));
}

QList<QByteArray> splitLines(const QByteArray& bytes) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        const bool hasEnd = end >= 0;
        if (!hasEnd)
            end = bytes.size();
        qsizetype contentEnd = end;
        if (hasEnd && contentEnd > start && bytes.at(contentEnd - 1) == '\r')
            --contentEnd;
        lines.append(bytes.sliced(start, contentEnd - start));
        start = end + 1;
    }
    return lines;
}

// Decides the encoding of a file without byte-order mark; see the comment at
// the top of the file.
Encoding detectEncoding(const QList<QByteArray>& rawLines, Decoders& decoders) {
    int strongUtf8 = 0, strongCp932 = 0, weakUtf8 = 0, weakCp932 = 0;
    for (const QByteArray& raw : rawLines) {
        if (!hasNonAscii(raw))
            continue;
        QString asUtf8;
        QString ignored;
        const bool utf8 = decoders.utf8.decode(raw, &asUtf8);
        const bool cp932 = decoders.cp932.decode(raw, &ignored);
        if (utf8 && !cp932) {
            ++strongUtf8;
        } else if (cp932 && !utf8) {
            ++strongCp932;
        } else if (utf8 && cp932) {
            // Valid both ways ("ﾃｽ" in CP932 is "½" in UTF-8; "山田" in UTF-8
            // is "蟻ｱ輔ｰ" in CP932): Japanese UTF-8 text is made of 3- and
            // 4-byte sequences, so a line with a character below U+0800
            // (Latin, Greek, Cyrillic) is taken for half-width kana in CP932.
            const bool onlyWide = std::all_of(asUtf8.cbegin(), asUtf8.cend(), [](QChar c) {
                return c.unicode() < 0x80 || c.unicode() >= 0x800;
            });
            ++(onlyWide ? weakUtf8 : weakCp932);
        }
    }
    if (strongUtf8 + strongCp932 > 0)
        return strongUtf8 > strongCp932 ? Encoding::Utf8 : Encoding::Cp932;
    return weakUtf8 > weakCp932 ? Encoding::Utf8 : Encoding::Cp932;
}

IniDocument parse(QByteArray bytes) {
    IniDocument document;
    bool bom = false;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bom = true;
        bytes.remove(0, 3);
    }
    const QList<QByteArray> rawLines = splitLines(bytes);
    Decoders decoders;
    document.encoding = bom ? Encoding::Utf8 : detectEncoding(rawLines, decoders);
    LineDecoder& decoder = decoders.forEncoding(document.encoding);
    document.lines.reserve(rawLines.size());
    for (const QByteArray& raw : rawLines) {
        Line line;
        line.raw = raw;
        if (raw.contains('\0') || !decoder.decode(raw, &line.text)) {
            line.text.clear();
            line.kind = LineKind::Unreadable;
        } else {
            classify(line);
        }
        document.lines.append(std::move(line));
    }
    return document;
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The index of the first header of the section, or -1.
qsizetype findSection(const IniDocument& document, const QString& section) {
    for (qsizetype i = 0; i < document.lines.size(); ++i) {
        const Line& line = document.lines.at(i);
        if (line.kind == LineKind::Section && sameName(line.name, section))
            return i;
    }
    return -1;
}

// The index after the last line of the section whose header is at index.
qsizetype sectionEnd(const IniDocument& document, qsizetype header) {
    qsizetype i = header + 1;
    while (i < document.lines.size() && document.lines.at(i).kind != LineKind::Section)
        ++i;
    return i;
}

qsizetype findKey(const IniDocument& document, qsizetype header, const QString& key) {
    const qsizetype end = sectionEnd(document, header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const Line& line = document.lines.at(i);
        if (line.kind == LineKind::Key && sameName(line.name, key))
            return i;
    }
    return -1;
}

QString fileErrorText(const QString& file, const QString& reason) {
    // A full disk is named in words the clinic reads, the system's own text beside it.
    if (isDiskFullReason(reason))
        return QStringLiteral(
                   "ファイル %1 に書き込めません。ディスクの空きがないか、ディスクに書き込めません（%2）")
            .arg(file, reason);
    return QStringLiteral("ファイル %1 に書き込めません（%2）").arg(file, reason);
}

QString readErrorText(const QString& file, const QString& reason) {
    return QStringLiteral("ファイル %1 を読み込めません（%2）").arg(file, reason);
}

// A missing file reads as empty; a file that exists but cannot be read is an
// error for a write (rewriting it would lose its contents).
enum class ReadResult { Read, Missing, Failed };

ReadResult readWholeFile(const QString& path, QByteArray* bytes, QString* reason) {
    const QFileInfo info(path);
    if (!info.exists())
        return ReadResult::Missing;
    if (info.isDir()) {
        *reason = QStringLiteral("フォルダーです");
        return ReadResult::Failed;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = fileErrorReason(file);
        return ReadResult::Failed;
    }
    *bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *reason = fileErrorReason(file);
        return ReadResult::Failed;
    }
    return ReadResult::Read;
}

QByteArray serialize(const IniDocument& document) {
    QByteArray out;
    qsizetype size = 0;
    for (const Line& line : document.lines)
        size += line.raw.size() + 2;
    out.reserve(size + 64);
    for (const Line& line : document.lines) {
        if (line.changed || (document.encoding == Encoding::Utf8 && line.kind != LineKind::Unreadable))
            out += encodeCp932(line.text);
        else
            out += line.raw;
        out += "\r\n";
    }
    return out;
}

Line newLine(const QString& text) {
    Line line;
    line.text = text;
    line.changed = true;
    classify(line);
    return line;
}

void writeAtomically(const QString& path, const QByteArray& bytes) {
    const QFileInfo info(path);
    if (info.exists() && (info.isDir() || !info.isWritable()))
        throw FileError(fileErrorText(path, info.isDir() ? QStringLiteral("フォルダーです")
                                                         : QStringLiteral("読み取り専用です")));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(fileErrorText(path, fileErrorReason(file)));
    // The settings hold the database login: a new file is readable by its
    // owner only (and the group in a shared program folder). A file that
    // exists keeps its mode (QSaveFile carries it over), so an
    // administrator's choice survives every write.
    if (!info.exists() && !file.setPermissions(ProgramFolder::privateFilePermissions())) {
        const QString reason = fileErrorReason(file);
        file.cancelWriting();
        throw FileError(fileErrorText(path, reason));
    }
    if (file.write(bytes) != bytes.size()) {
        const QString reason = fileErrorReason(file);
        file.cancelWriting();
        throw FileError(fileErrorText(path, reason));
    }
    // A full disk: the old file stays, whole.
    if (const QString reason = commitSaveFile(file); !reason.isEmpty())
        throw FileError(fileErrorText(path, reason));
}

// An exclusive advisory lock on "<file>.lock" beside the settings file, held
// from the read to the replace of a write: every process that writes the file
// (the program, tesmarin-admin, the restore program) takes it, so two
// read-modify-write cycles never interleave and no key written by one is lost
// by the other. Readers take no lock: the file is always replaced whole, so a
// reader sees the old file or the new one. The lock file is never removed
// (removing it would let two writers lock two different files).
class SettingsWriteLock {
public:
    explicit SettingsWriteLock(const QString& settingsPath) : m_path(settingsPath + QStringLiteral(".lock")) {
        // Every member of a shared program folder's group takes the same lock.
        const OpenedLockFile opened = openLockFile(m_path);
        if (opened.descriptor < 0)
            throw FileError(fileErrorText(
                settingsPath,
                QStringLiteral("ロックファイル %1 を開けません: %2").arg(m_path, opened.failure)));
        m_fd = opened.descriptor;
        // Writes take milliseconds; a holder that does not let go within the
        // wait is stuck, and the write is refused rather than hanging.
        constexpr int waitMilliseconds = 15000;
        constexpr int stepMilliseconds = 5;
        for (int waited = 0; ::flock(m_fd, LOCK_EX | LOCK_NB) != 0; waited += stepMilliseconds) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= waitMilliseconds) {
                const QString reason = errno == EWOULDBLOCK
                                           ? QStringLiteral("ほかのプログラムが設定ファイルを書き換え中です")
                                           : systemErrorReason(errno);
                ::close(m_fd);
                throw FileError(fileErrorText(settingsPath, reason));
            }
            QThread::msleep(stepMilliseconds);
        }
    }
    ~SettingsWriteLock() { ::close(m_fd); }
    SettingsWriteLock(const SettingsWriteLock&) = delete;
    SettingsWriteLock& operator=(const SettingsWriteLock&) = delete;

private:
    QString m_path;
    int m_fd = -1;
};

void appendBytes(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode) {
    if (QFileInfo(path).isDir())
        throw FileError(fileErrorText(path, QStringLiteral("フォルダーです")));
    QFile file(path);
    if (!file.open(mode))
        throw FileError(fileErrorText(path, fileErrorReason(file)));
    if (file.write(bytes) != bytes.size())
        throw FileError(fileErrorText(path, fileErrorReason(file)));
    if (!file.flush())
        throw FileError(fileErrorText(path, fileErrorReason(file)));
    file.close();
    if (file.error() != QFileDevice::NoError)
        throw FileError(fileErrorText(path, fileErrorReason(file)));
}

} // namespace

QString readIniString(const QString& file, const QString& section, const QString& key,
                      const QString& defaultValue) {
    const QString sectionName = trimAsciiBlanks(section);
    const QString keyName = trimAsciiBlanks(key);
    if (sectionName.isEmpty() || keyName.isEmpty())
        return defaultValue;
    QByteArray bytes;
    QString reason;
    if (readWholeFile(file, &bytes, &reason) != ReadResult::Read)
        return defaultValue;
    const IniDocument document = parse(std::move(bytes));
    const qsizetype header = findSection(document, sectionName);
    if (header < 0)
        return defaultValue;
    const qsizetype index = findKey(document, header, keyName);
    if (index < 0)
        return defaultValue;
    return document.lines.at(index).value;
}

void writeIniString(const QString& file, const QString& section, const QString& key, const QString& value) {
    const QString sectionName = trimAsciiBlanks(oneLine(section));
    const QString keyName = trimAsciiBlanks(oneLine(key));
    if (sectionName.isEmpty() || keyName.isEmpty())
        throw FileError(fileErrorText(file, QStringLiteral("セクション名またはキー名が空です")));
    const QString storedValue = oneLine(value);

    const SettingsWriteLock lock(file);
    QByteArray bytes;
    QString reason;
    IniDocument document;
    switch (readWholeFile(file, &bytes, &reason)) {
    case ReadResult::Read:
        document = parse(std::move(bytes));
        break;
    case ReadResult::Missing:
        break;
    case ReadResult::Failed:
        throw FileError(readErrorText(file, reason));
    }

    const qsizetype header = findSection(document, sectionName);
    if (header < 0) {
        document.lines.append(newLine(QLatin1Char('[') + sectionName + QLatin1Char(']')));
        document.lines.append(newLine(keyName + QLatin1Char('=') + storedValue));
    } else {
        const qsizetype index = findKey(document, header, keyName);
        if (index >= 0) {
            Line& line = document.lines[index];
            // Keep everything up to and including "=" as it was (spelling and
            // blanks of the key name); for a CP932 file byte for byte: the
            // byte "=" is never the second byte of a CP932 character.
            const QString prefix = line.text.first(line.equalsPos + 1);
            if (document.encoding == Encoding::Cp932) {
                const qsizetype rawEquals = line.raw.indexOf('=');
                line.raw = line.raw.first(rawEquals + 1) + encodeCp932(storedValue);
                line.text = prefix + storedValue;
                classify(line);
            } else {
                line = newLine(prefix + storedValue);
            }
        } else {
            qsizetype insertAt = sectionEnd(document, header);
            while (insertAt > header + 1 && document.lines.at(insertAt - 1).kind == LineKind::Blank)
                --insertAt;
            document.lines.insert(insertAt, newLine(keyName + QLatin1Char('=') + storedValue));
        }
    }
    writeAtomically(file, serialize(document));
}

QString readSetting(const QString& section, const QString& key, const QString& defaultValue) {
    return readIniString(ProgramFolder::settingsFile(), section, key, defaultValue);
}

void writeSetting(const QString& section, const QString& key, const QString& value) {
    try {
        writeIniString(ProgramFolder::settingsFile(), section, key, value);
    } catch (const FileError& error) {
        // The file keeps its old contents; the failure goes to the system log
        // as well as to the caller, where the disk still takes a line.
        try {
            ProgramFolder::makeLogFolder();
            appendLogLine(QDir(ProgramFolder::logFolder()).filePath(QStringLiteral("SYSTEM.log")),
                          QStringLiteral("設定の保存に失敗: [%1] %2: %3").arg(section, key, error.message()));
        } catch (const FileError&) {
        }
        throw;
    }
}

int readIniInt(const QString& section, const QString& key, int defaultValue) {
    const QString text = readSetting(section, key).trimmed();
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    return ok ? number : defaultValue;
}

void appendLogLine(const QString& filePath, const QString& text) {
    // Japanese short date + long time: 2024/04/15 9:05:03 (QDateTime's format
    // strings use the C locale, so the digits never depend on the system).
    const QString stamp = Clock::now().toString(QStringLiteral("yyyy/MM/dd H:mm:ss"));
    QByteArray bytes = encodeCp932(stamp + QLatin1Char(' ') + text);
    bytes += "\r\n";
    // Append creates a missing file but never a missing folder.
    appendBytes(filePath, bytes, QIODevice::WriteOnly | QIODevice::Append);
}

void writeLogLines(const QString& filePath, const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += encodeCp932(line);
        bytes += "\r\n";
    }
    appendBytes(filePath, bytes, QIODevice::WriteOnly | QIODevice::Truncate);
}

} // namespace tesmarin
