#include "ui/DialogKeys.h"

#include <QAbstractButton>
#include <QDialog>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>

namespace tesmarin {

void useDialogKeys(QDialog* dialog, QPushButton* okButton, QAbstractButton* cancelButton) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        button->setAutoDefault(true);
    if (okButton != nullptr)
        okButton->setDefault(true);
    if (cancelButton != nullptr) {
        // A shortcut of the dialog's window comes before the dialog's own
        // Escape (which would only reject): the cancel button's own work runs.
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), dialog);
        escape->setObjectName(QStringLiteral("escapeCancels"));
        QObject::connect(escape, &QShortcut::activated, cancelButton, [cancelButton] {
            if (cancelButton->isEnabled())
                cancelButton->click();
        });
    }
}

} // namespace tesmarin
