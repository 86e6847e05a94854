/*
 * Builds the widgets and layouts that the small dialogs share. Each function creates new objects
 * and leaves placing them to the caller.
 */
#include "plan/screens/dialogs/DialogParts.h"

#include "plan/screens/PlanWidgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tesmarin {

OkCancelButtons makeOkCancelButtons(QWidget* parent) {
    auto* ok = new QPushButton(QStringLiteral("OK"), parent);
    ok->setObjectName(QStringLiteral("btnOK"));
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), parent);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // Neither button is made a default button here; each dialog's useDialogKeys call decides what
    // Enter does.
    noDefault(ok);
    noDefault(cancel);
    return {ok, cancel};
}

QHBoxLayout* buttonRow(const OkCancelButtons& buttons, bool rightAligned) {
    auto* row = new QHBoxLayout;
    if (rightAligned)
        row->addStretch();
    row->addWidget(buttons.ok);
    row->addWidget(buttons.cancel);
    return row;
}

QLineEdit* makeSmallNumberField(QWidget* parent, const char* name) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    // Three characters fit the numbers of up to three digits that these fields take.
    field->setMaxLength(3);
    setNumericInput(field);
    return field;
}

QGridLayout* beforeAfterGrid(QWidget* parent, const QString& beforeCaption, QWidget* before,
                             const QString& afterCaption, QWidget* after) {
    // The grid is returned without a parent, so the caller must add it to a layout, which then
    // owns it. The captions are parented to parent.
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(beforeCaption, parent), 0, 0);
    grid->addWidget(before, 0, 1);
    grid->addWidget(new QLabel(afterCaption, parent), 1, 0);
    grid->addWidget(after, 1, 1);
    return grid;
}

} // namespace tesmarin
