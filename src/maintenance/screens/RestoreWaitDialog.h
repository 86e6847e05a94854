#pragma once

#include <QProgressDialog>

namespace tesmarin {

// The restore program's window while a step waits (for the program to end,
// for the database to be released): what it waits for, a running bar and
// "キャンセル". Closing the window cancels as well.
class RestoreWaitDialog : public QProgressDialog {
    Q_OBJECT
public:
    explicit RestoreWaitDialog(QWidget* parent = nullptr);

    // The watcher of DatabaseRestoreRequest::whileWaiting: shows the window
    // with the text, lets it paint and take clicks, and returns false once
    // the user cancelled.
    bool keepWaiting(const QString& waitingFor);
};

} // namespace tesmarin
