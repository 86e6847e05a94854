#include "core/FileErrorText.h"

#include <QFileDevice>
#include <QFileInfo>
#include <QHash>
#include <QStorageInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tesmarin {

namespace {

struct Reason {
    int errorNumber;
    const char* japanese;
};

// The errors file work meets, with the words a clinic's staff reads.
constexpr Reason reasons[] = {
    {ENOENT, "ファイルまたはフォルダがありません"},
    {EACCES, "アクセスする権限がありません"},
    {EPERM, "この操作は許可されていません"},
    {ENOSPC, "ディスクの空きがありません"},
    {EDQUOT, "ディスクの使用量の上限を超えました"},
    {EROFS, "書き込みのできないファイルシステムです"},
    {EISDIR, "同じ名前のフォルダがあります"},
    {ENOTDIR, "途中の名前がフォルダではありません"},
    {EEXIST, "同じ名前のファイルがあります"},
    {ENAMETOOLONG, "ファイル名が長すぎます"},
    {EMFILE, "開いているファイルが多すぎます"},
    {ENFILE, "システム全体で開いているファイルが多すぎます"},
    {EIO, "読み書きの途中で装置のエラーが起きました"},
    {EBUSY, "使用中です"},
    {ETXTBSY, "実行中のファイルです"},
    {EFBIG, "ファイルが大きすぎます"},
    {ELOOP, "シンボリックリンクが循環しています"},
    {ENOTEMPTY, "フォルダが空ではありません"},
    {EXDEV, "別のディスクへは名前の変更で移せません"},
    {EINVAL, "正しくない指定です"},
    {ENXIO, "装置がありません"},
    {ENODEV, "装置がありません"},
    {ESTALE, "ネットワーク上のファイルが使えなくなりました"},
};

QString systemText(int errorNumber) {
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

// The system's texts of the table (in the C library's language at the time
// of the first use, which is the language of every later text) and the
// English ones, which Qt itself may give.
const QHash<QString, QString>& table() {
    static const QHash<QString, QString> texts = [] {
        QHash<QString, QString> result;
        for (const Reason& reason : reasons) {
            const QString japanese = QString::fromUtf8(reason.japanese);
            result.insert(systemText(reason.errorNumber), japanese);
        }
        // Qt's own reasons, which come in English where its translations
        // are not loaded (the command line).
        result.insert(QStringLiteral("Unknown error"), QStringLiteral("原因のわからないエラーです"));
        result.insert(QStringLiteral("Filename refers to a directory"),
                      QString::fromUtf8(reasons[6].japanese));
        result.insert(QStringLiteral("Writing canceled by application"),
                      QStringLiteral("書き込みを取りやめました"));
        result.insert(QStringLiteral("No such file or directory"), QString::fromUtf8(reasons[0].japanese));
        result.insert(QStringLiteral("Permission denied"), QString::fromUtf8(reasons[1].japanese));
        result.insert(QStringLiteral("No space left on device"), QString::fromUtf8(reasons[3].japanese));
        return result;
    }();
    return texts;
}

} // namespace

QString japaneseFileReason(const QString& systemText) {
    const auto found = table().constFind(systemText.trimmed());
    return found != table().constEnd() ? found.value() : systemText;
}

bool isDiskFullReason(const QString& reason) {
    for (const int full : {ENOSPC, EDQUOT}) {
        const QString japanese = systemErrorReason(full);
        if (reason.contains(japanese) || reason.contains(systemText(full)))
            return true;
    }
    return reason.contains(QLatin1String("No space left"), Qt::CaseInsensitive) ||
           reason.contains(QLatin1String("Disk quota"), Qt::CaseInsensitive);
}

QString fileErrorReason(const QFileDevice& file) {
    return japaneseFileReason(file.errorString());
}

QString diskFullReason() {
    return systemErrorReason(ENOSPC);
}

QString writeErrorReasonAt(const QString& path, const QString& reason, qint64 bytesWanted) {
    if (isDiskFullReason(reason))
        return diskFullReason();
    // A write cut short by a full disk may leave no reason at all ("Unknown
    // error"): the file system's free space tells.
    const QStorageInfo storage(QFileInfo(path).absolutePath());
    constexpr qint64 someRoom = 64 * 1024;
    if (storage.isValid() && storage.bytesAvailable() >= 0 &&
        storage.bytesAvailable() < std::max(bytesWanted, someRoom))
        return diskFullReason();
    return japaneseFileReason(reason);
}

QString writeErrorReason(const QFileDevice& file, qint64 bytesWanted) {
    return writeErrorReasonAt(file.fileName(), fileErrorReason(file), bytesWanted);
}

QString systemErrorReason(int errorNumber) {
    return japaneseFileReason(systemText(errorNumber));
}

} // namespace tesmarin
