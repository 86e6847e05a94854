#pragma once

// The parts the small dialogs of the plan editors build alike: the
// "OK"/"キャンセル" pair and the "before / after" entry of a number.

class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QString;
class QWidget;

namespace tesmarin {

// "OK" (btnOK) and "キャンセル" (btnCancel). Each dialog gives them their keys
// (useDialogKeys): Enter presses OK unless キャンセル has the focus.
struct OkCancelButtons {
    QPushButton* ok;
    QPushButton* cancel;
};
OkCancelButtons makeOkCancelButtons(QWidget* parent);

// The buttons side by side, pushed to the right when rightAligned.
QHBoxLayout* buttonRow(const OkCancelButtons& buttons, bool rightAligned);

// A field for a number of up to three digits, typed with the input method
// off.
QLineEdit* makeSmallNumberField(QWidget* parent, const char* name);

// Two rows: the caption of the value before and the value, the caption of
// the new value and its field.
QGridLayout* beforeAfterGrid(QWidget* parent, const QString& beforeCaption, QWidget* before,
                             const QString& afterCaption, QWidget* after);

} // namespace tesmarin
