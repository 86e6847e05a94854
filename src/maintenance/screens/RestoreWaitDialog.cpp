#include "maintenance/screens/RestoreWaitDialog.h"

#include <QCoreApplication>

namespace tesmarin {

RestoreWaitDialog::RestoreWaitDialog(QWidget* parent) : QProgressDialog(parent) {
    setObjectName(QStringLiteral("RestoreWaitDialog"));
    setWindowTitle(QStringLiteral("データ復元"));
    setCancelButtonText(QStringLiteral("キャンセル"));
    // No end is known: the bar runs until the wait is over.
    setRange(0, 0);
    setMinimumDuration(0);
    setAutoClose(false);
    setAutoReset(false);
    setMinimumWidth(380);
}

bool RestoreWaitDialog::keepWaiting(const QString& waitingFor) {
    if (labelText() != waitingFor)
        setLabelText(waitingFor);
    if (!isVisible())
        show();
    QCoreApplication::processEvents();
    return !wasCanceled();
}

} // namespace tesmarin
