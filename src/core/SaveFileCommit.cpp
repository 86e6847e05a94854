#include "core/SaveFileCommit.h"

#include <QSaveFile>

namespace tesmarin {

QString commitSaveFile(QSaveFile& file) {
    if (!file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        file.commit(); // removes the temporary file of the cancelled write
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return QString();
}

} // namespace tesmarin
