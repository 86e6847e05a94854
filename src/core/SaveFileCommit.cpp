/*
 * Finishes QSaveFile writes so the target is replaced only after every byte was written.
 * saveWholeFile opens the file, writes it and then hands over to commitSaveFile.
 */
#include "core/SaveFileCommit.h"

#include "core/FileErrorText.h"

#include <QSaveFile>

namespace tesmarin {

QString commitSaveFile(QSaveFile& file) {
    if (!file.flush()) {
        const QString reason = fileErrorReason(file);
        file.cancelWriting();
        file.commit(); // removes the temporary file of the cancelled write
        return reason;
    }
    if (!file.commit())
        return fileErrorReason(file);
    return QString();
}

QString saveWholeFile(const QString& filePath, const QByteArray& bytes) {
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return fileErrorReason(file);
    if (file.write(bytes) != bytes.size()) {
        const QString reason = fileErrorReason(file);
        // After a short write, cancelling means the target is never replaced, and the temporary
        // file is dropped with the uncommitted QSaveFile.
        file.cancelWriting();
        return reason;
    }
    return commitSaveFile(file);
}

} // namespace tesmarin
