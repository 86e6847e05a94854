/*
 * Asks for a new age in a small modal dialog that shows the age it replaces. DspSet calls InitSet,
 * runs the dialog and returns minAge. That value is the typed age after OK or Enter, and the given
 * age after any other way out. Button1Click refuses entries for which ageFromEntry gives a
 * negative number, and the dialog then stays open.
 */
#include "plan/dialogs/TfrmAge.h"

#include "core/Messenger.h"
#include "plan/PlanWidgets.h"
#include "plan/shared/PlanRules.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tesmarin {

TfrmAge::TfrmAge(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmAge"));
    setWindowTitle(QStringLiteral("年齢入力"));
    makeToolWindow(this, ToolWindowStyle::CloseBox, 163, 136);
    applyMaxSetting(this);

    m_before = new QLineEdit(this);
    m_before->setObjectName(QStringLiteral("Edit1"));
    m_before->setReadOnly(true);
    // The old age is for display only and cannot take focus, so typing always goes to the new age.
    m_before->setFocusPolicy(Qt::NoFocus);
    m_after = new QLineEdit(this);
    m_after->setObjectName(QStringLiteral("Edit2"));
    // At most three characters can be typed, so the largest age is 999.
    m_after->setMaxLength(3);
    setNumericInput(m_after);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel->setObjectName(QStringLiteral("Button2"));
    noDefault(ok);
    noDefault(cancel);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("変更前："), this), 0, 0);
    grid->addWidget(m_before, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("変更後："), this), 1, 0);
    grid->addWidget(m_after, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &TfrmAge::Button1Click);
    connect(cancel, &QPushButton::clicked, this, &TfrmAge::Button2Click);
    // The screens use no default button, so Enter in the field is wired to OK explicitly.
    connect(m_after, &QLineEdit::returnPressed, this, &TfrmAge::Button1Click);
}

void TfrmAge::InitSet(int pinAge) {
    m_given = pinAge;
    // minAge starts at the given age, so closing without OK returns it unchanged. m_given keeps it
    // for キャンセル.
    minAge = pinAge;
    // No age to change from (no birthday, or one in the future): shown blank,
    // as the editor's age label shows it.
    m_before->setText(pinAge >= 0 ? QString::number(pinAge) : QString());
    m_after->clear();
    m_after->setFocus();
}

int TfrmAge::DspSet(int pinAge) {
    InitSet(pinAge);
    // The close box, Escape and "キャンセル" leave minAge at the given age.
    exec();
    return minAge;
}

void TfrmAge::Button1Click() {
    const int age = ageFromEntry(m_after->text());
    // For example, "abc" shows the warning, puts focus back in the field and keeps the dialog
    // open.
    if (age < 0) {
        messenger().show(warningTitle(), QStringLiteral("年齢が数字ではありません"), MessageIcon::Warning);
        m_after->setFocus();
        return;
    }
    minAge = age;
    accept();
}

void TfrmAge::Button2Click() {
    minAge = m_given;
    reject();
}

} // namespace tesmarin
