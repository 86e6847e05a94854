#include "core/FileVersion.h"

#include <QByteArrayMatcher>
#include <QFile>
#include <optional>

namespace tesmarin {

namespace {

// Only the header's prefix appears as a literal in this program, so the scan
// never takes this text for a mark (a mark needs the size and a line end).
constexpr QByteArrayView kHeader("@(#)TESMARIN-VERSIONINFO ");
constexpr QByteArrayView kEndLine("@(#)END\n");
constexpr QByteArrayView kFileVersionKey("FileVersion");
constexpr qint64 kChunkSize = qint64(1) << 20;
constexpr qint64 kMaxBlockSize = qint64(1) << 20;
constexpr int kMaxSizeDigits = 7;

struct Mark {
    QString fileVersion;
    int blockSize = 0;
};

// The mark whose header begins at the offset, if it is a complete one. The
// file position is restored afterwards.
std::optional<Mark> readMarkAt(QFile& file, qint64 offset) {
    const qint64 resume = file.pos();
    struct Restore {
        QFile& f;
        qint64 pos;
        ~Restore() { f.seek(pos); }
    } restore{file, resume};

    if (!file.seek(offset))
        return std::nullopt;
    const QByteArray head = file.read(kHeader.size() + kMaxSizeDigits + 1);
    if (!head.startsWith(kHeader))
        return std::nullopt;
    qsizetype i = kHeader.size();
    qint64 size = 0;
    int digits = 0;
    while (i < head.size() && head.at(i) >= '0' && head.at(i) <= '9' && digits < kMaxSizeDigits) {
        size = size * 10 + (head.at(i) - '0');
        ++i;
        ++digits;
    }
    if (digits == 0 || i >= head.size() || head.at(i) != '\n')
        return std::nullopt;
    const qsizetype headerLineLength = i + 1;
    if (size < headerLineLength + kEndLine.size() || size > kMaxBlockSize)
        return std::nullopt;

    if (!file.seek(offset))
        return std::nullopt;
    const QByteArray block = file.read(size);
    if (block.size() != size)
        return std::nullopt; // the block runs past the end of the file

    // The text lines between the header line and the end line.
    qsizetype end = headerLineLength - 1; // the header's '\n'
    for (;;) {
        end = block.indexOf(kEndLine, end);
        if (end < 0)
            return std::nullopt;
        if (block.at(end - 1) == '\n')
            break;
        ++end;
    }
    Mark mark;
    mark.blockSize = int(size);
    const QByteArray body = block.mid(headerLineLength, end - headerLineLength);
    const QList<QByteArray> lines = body.split('\n');
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        if (line.left(eq).trimmed() == kFileVersionKey) {
            mark.fileVersion = QString::fromUtf8(line.mid(eq + 1)).trimmed();
            break;
        }
    }
    return mark;
}

std::optional<Mark> findMark(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArrayMatcher matcher(kHeader);
    QByteArray window; // bytes of the file from offset windowStart on
    qint64 windowStart = 0;
    for (;;) {
        const QByteArray chunk = file.read(kChunkSize);
        if (chunk.isEmpty())
            return std::nullopt;
        window += chunk;
        qsizetype from = 0;
        for (;;) {
            const qsizetype hit = matcher.indexIn(window, from);
            if (hit < 0)
                break;
            if (std::optional<Mark> mark = readMarkAt(file, windowStart + hit))
                return mark;
            from = hit + 1;
        }
        // Keep what could be the beginning of a header cut by the chunk end.
        const qsizetype keep = qMin(window.size(), kHeader.size() - 1);
        windowStart += window.size() - keep;
        window = window.right(keep);
    }
}

} // namespace

QString readVersionMark(const QString& path, int& blockSize) {
    const std::optional<Mark> mark = findMark(path);
    if (!mark) {
        blockSize = 0;
        return {};
    }
    blockSize = mark->blockSize;
    return mark->fileVersion;
}

bool readFileTimes(const QString& path, QDateTime& created, QDateTime& accessed, QDateTime& modified) {
    QFile file(path);
    if (!file.exists()) {
        // Created empty, as opening with "open always" does. NewOnly never
        // truncates a file that appeared meanwhile.
        QFile creator(path);
        if (creator.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            creator.close();
    }
    if (!file.open(QIODevice::ReadOnly))
        return false;
    modified = file.fileTime(QFileDevice::FileModificationTime).toLocalTime();
    accessed = file.fileTime(QFileDevice::FileAccessTime).toLocalTime();
    created = file.fileTime(QFileDevice::FileBirthTime);
    created = created.isValid() ? created.toLocalTime() : modified;
    return true;
}

QString shortVersionText(const QString& fileVersion) {
    const QString version = fileVersion.trimmed();
    const QString build = version.mid(6, 2);
    if (build.isEmpty())
        return {};
    return version.left(5) + QStringLiteral("(build:") + build.rightJustified(3, u'0') + u')';
}

} // namespace tesmarin
