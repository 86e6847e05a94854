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

    connect(buttons.ok, &QPushButton::clicked, this, &AgeDialog::onOkClicked);
    connect(buttons.cancel, &QPushButton::clicked, this, &AgeDialog::onCancelClicked);
    // Enter in the field presses OK, Escape キャンセル.
    useDialogKeys(this, buttons.ok, buttons.cancel);
}

void AgeDialog::prepare(int age) {
    m_given = age;
    m_age = age;
    // No age to change from (no birthday, or one in the future): shown blank,
    // as the editor's age label shows it.
    m_before->setText(age >= 0 ? QString::number(age) : QString());
    m_after->clear();
    m_after->setFocus();
}

int AgeDialog::ask(int age) {
    prepare(age);
    // The close box, Escape and "キャンセル" leave m_age at the given age.
    exec();
    return m_age;
}

void AgeDialog::onOkClicked() {
    const int age = ageFromEntry(m_after->text());
    if (age < 0) {
        messenger().show(warningTitle(), QStringLiteral("年齢が数字ではありません"), MessageIcon::Warning);
        m_after->setFocus();
        return;
    }
    m_age = age;
    accept();
}

void AgeDialog::onCancelClicked() {
    m_age = m_given;
    reject();
}

} // namespace tesmarin
