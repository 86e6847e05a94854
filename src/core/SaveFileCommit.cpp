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

} // namespace tesmarin
