#include "plan/screens/dialogs/AgeDialog.h"

#include "core/Messenger.h"
#include "plan/screens/PlanWidgets.h"
#include "plan/screens/dialogs/DialogParts.h"
#include "plan/shared/PlanRules.h"
#include "ui/DialogKeys.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tesmarin {

AgeDialog::AgeDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AgeDialog"));
    setWindowTitle(QStringLiteral("年齢入力"));
    makeToolWindow(this, ToolWindowStyle::CloseBox, 163, 136);
    applyMaxSetting(this);

    m_before = new QLineEdit(this);
    m_before->setObjectName(QStringLiteral("AgeBefore"));
    m_before->setReadOnly(true);
    m_before->setFocusPolicy(Qt::NoFocus);
    m_after = makeSmallNumberField(this, "AgeAfter");
    const OkCancelButtons buttons = makeOkCancelButtons(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(
        beforeAfterGrid(this, QStringLiteral("変更前："), m_before, QStringLiteral("変更後："), m_after));
    layout->addLayout(buttonRow(buttons, false));

    connect(buttons.ok, &QPushButton::clicked, this, &AgeDialog::Button1Click);
    connect(buttons.cancel, &QPushButton::clicked, this, &AgeDialog::Button2Click);
    // Enter in the field presses OK, Escape キャンセル.
    useDialogKeys(this, buttons.ok, buttons.cancel);
}

void AgeDialog::InitSet(int pinAge) {
    m_given = pinAge;
    minAge = pinAge;
    // No age to change from (no birthday, or one in the future): shown blank,
    // as the editor's age label shows it.
    m_before->setText(pinAge >= 0 ? QString::number(pinAge) : QString());
    m_after->clear();
    m_after->setFocus();
}

int AgeDialog::DspSet(int pinAge) {
    InitSet(pinAge);
    // The close box, Escape and "キャンセル" leave minAge at the given age.
    exec();
    return minAge;
}

void AgeDialog::Button1Click() {
    const int age = ageFromEntry(m_after->text());
    if (age < 0) {
        messenger().show(warningTitle(), QStringLiteral("年齢が数字ではありません"), MessageIcon::Warning);
        m_after->setFocus();
        return;
    }
    minAge = age;
    accept();
}

void AgeDialog::Button2Click() {
    minAge = m_given;
    reject();
}

} // namespace tesmarin
