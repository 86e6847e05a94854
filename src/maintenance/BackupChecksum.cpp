/*
 * Records and checks SHA-256 digests of back-up files in a companion file named after the back-up
 * with ".sha256" added. fileSha256 streams a file through the hash and returns lowercase hex, or
 * empty with a reason; writeChecksumFile stores one line holding the digest and the file's name;
 * checkAgainstRecordedChecksum reads that line back and compares it with a fresh digest.
 */
#include "maintenance/BackupChecksum.h"

#include "core/FileErrorText.h"
#include "core/SaveFileCommit.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace tesmarin {

QString checksumFilePath(const QString& backupFile) {
    return backupFile + QStringLiteral(".sha256");
}

QString fileSha256(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = path + QStringLiteral(": ") + fileErrorReason(file);
        return QString();
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The device error is checked as well as addData's result, so a read that fails partway is
    // reported instead of hashing a shortened file.
    if (!hash.addData(&file) || file.error() != QFileDevice::NoError) {
        if (error)
            *error = path + QStringLiteral(": ") + fileErrorReason(file);
        return QString();
    }
    return QString::fromLatin1(hash.result().toHex());
}

QString writeChecksumFile(const QString& backupFile, const QString& digest) {
    // The line holds digest, two spaces, bare file name and newline; only the name is stored, so
    // the record stays valid when the folder is moved.
    const QByteArray line =
        digest.toLatin1() + "  " + QFile::encodeName(QFileInfo(backupFile).fileName()) + '\n';
    const QString path = checksumFilePath(backupFile);
    const QString reason = saveWholeFile(path, line);
    return reason.isEmpty() ? QString() : path + QStringLiteral(": ") + writeErrorReasonAt(path, reason);
}

// The record is found from backupFile while file is hashed, so a copy elsewhere can be checked
// against the original's record.
ChecksumCheck checkAgainstRecordedChecksum(const QString& backupFile, const QString& file) {
    ChecksumCheck check;
    const QString recordPath = checksumFilePath(backupFile);
    QFile record(recordPath);
    if (!record.exists()) {
        check.verdict = ChecksumCheck::Verdict::NotRecorded;
        check.reason =
            QStringLiteral("チェックサムファイルがないため、取得時の内容との照合はしていません: ") +
            recordPath;
        return check;
    }
    if (!record.open(QIODevice::ReadOnly)) {
        check.reason = QStringLiteral("チェックサムファイルを読めません: ") + recordPath +
                       QStringLiteral(": ") + fileErrorReason(record);
        return check;
    }
    static const QRegularExpression form(QStringLiteral("^([0-9a-fA-F]{64})\\s"));
    // At most 256 bytes are read; only the 64 hex digits and the whitespace after them are
    // checked, not the file name that follows.
    const QRegularExpressionMatch match = form.match(QString::fromLatin1(record.read(256)));
    if (!match.hasMatch()) {
        check.reason = QStringLiteral("チェックサムファイルの形式が正しくありません: ") + recordPath;
        return check;
    }
    QString error;
    const QString actual = fileSha256(file, &error);
    if (actual.isEmpty()) {
        check.reason = error;
        return check;
    }
    // Compared without case, so a record written in uppercase hex still matches.
    if (actual.compare(match.captured(1), Qt::CaseInsensitive) != 0) {
        check.reason =
            QStringLiteral("バックアップの内容が取得時と違います（チェックサムが一致しません）: ") +
            backupFile;
        return check;
    }
    check.verdict = ChecksumCheck::Verdict::Matches;
    return check;
}

} // namespace tesmarin
