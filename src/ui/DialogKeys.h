#pragma once

// The keys of a dialog, the same in every dialog: Enter presses the button
// that has the focus, or else the dialog's default button (its OK); Escape
// presses its cancel button, doing whatever that button does.

class QAbstractButton;
class QDialog;
class QPushButton;

namespace tesmarin {

// Makes okButton the default button of the dialog (every push button of the
// dialog answers Enter while it has the focus) and lets Escape press
// cancelButton. cancelButton may be nullptr: Escape then closes the dialog
// as rejected.
void useDialogKeys(QDialog* dialog, QPushButton* okButton, QAbstractButton* cancelButton);

} // namespace tesmarin
