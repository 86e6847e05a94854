/*
 * A 継続回数変更 dialog that shows the current count and takes a non-zero new one. prepare sets m_count
 * to the given count, and only OK changes it. ask runs the dialog modally and writes m_count back.
 */
#include "plan/screens/dialogs/ContinuationCountDialog.h"

#include "core/Messenger.h"
#include "plan/screens/PlanWidgets.h"
#include "plan/screens/dialogs/DialogParts.h"
#include "plan/shared/PlanRules.h"
#include "ui/DialogKeys.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tesmarin {

ContinuationCountDialog::ContinuationCountDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ContinuationCountDialog"));
    setWindowTitle(QStringLiteral("継続回数変更"));
    // No border icons, so only the buttons or the dialog keys end the dialog.
    makeToolWindow(this, ToolWindowStyle::NoBorderIcons, 186, 144);

    auto* heading = new QLabel(QStringLiteral("継続回数"), this);
    heading->setObjectName(QStringLiteral("lblHeading"));
    m_before = new QLabel(this);
    m_before->setObjectName(QStringLiteral("lblBefore"));
    m_after = makeSmallNumberField(this, "CountAfter");
    const OkCancelButtons buttons = makeOkCancelButtons(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(
        beforeAfterGrid(this, QStringLiteral("変更前:"), m_before, QStringLiteral("変更後:"), m_after));
    layout->addLayout(buttonRow(buttons, false));

    connect(buttons.ok, &QPushButton::clicked, this, &ContinuationCountDialog::onOkClicked);
    connect(buttons.cancel, &QPushButton::clicked, this, &ContinuationCountDialog::onCancelClicked);
    // Enter in the field presses OK, Escape キャンセル.
    useDialogKeys(this, buttons.ok, buttons.cancel);
}

void ContinuationCountDialog::prepare(int count) {
    // Starting m_count at the given count is what makes cancel and Escape return it unchanged.
    m_count = count;
    m_before->setText(QString::number(count));
    m_after->clear();
    m_after->setFocus();
}

bool ContinuationCountDialog::ask(int& count) {
    prepare(count);
    exec();
    // The count is written back after either outcome; after a cancel it equals the given one.
    count = m_count;
    return true;
}

void ContinuationCountDialog::onOkClicked() {
    const int count = countFromEntry(m_after->text());
    // A count of 0 is refused: the dialog stays open with focus back in the field.
    if (count == 0) {
        messenger().show(warningTitle(), QStringLiteral("継続回数は0以外の数字で入力してください"),
                         MessageIcon::Warning);
        m_after->setFocus();
        return;
    }
    m_count = count;
    accept();
}

void ContinuationCountDialog::onCancelClicked() {
    // reject leaves m_count as prepare set it.
    reject();
}

} // namespace tesmarin
