#pragma once

#include "core/WorkControl.h"

#include <QString>
#include <memory>

namespace tesmarin {

// Lets an import running as long work report through its control: the
// receipts read as the count, and while it waits for another workstation's
// import of the same file a status line with the seconds waited (cleared at
// the next receipt). A stop request ends that wait. Works for every importer
// with setProgress(int receipts) and setWaitingForOtherImport(int seconds).
template <typename Importer> void reportImportProgress(Importer& importer, WorkControl& control) {
    auto waited = std::make_shared<bool>(false);
    importer.setProgress([&control, waited](int receipts) {
        control.setDone(receipts);
        if (*waited) {
            control.setStatus(QString());
            *waited = false;
        }
    });
    importer.setWaitingForOtherImport([&control, waited](int waitedSeconds) {
        control.setStatus(QStringLiteral("ほかの端末の取込待ち %1秒").arg(waitedSeconds));
        *waited = true;
        return !control.cancelRequested();
    });
}

} // namespace tesmarin
