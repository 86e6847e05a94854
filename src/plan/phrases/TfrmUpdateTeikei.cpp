/*
 * A modal 定型文更新 dialog that shows a phrase's current text read-only and takes its replacement.
 * DspSet fills the fields through InitSet, runs the modal loop and hands back the new text only
 * when OK was pressed.
 */
#include "plan/phrases/TfrmUpdateTeikei.h"

#include "plan/PlanWidgets.h"
#include "plan/dialogs/DialogParts.h"
#include "ui/DialogKeys.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tesmarin {

TfrmUpdateTeikei::TfrmUpdateTeikei(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmUpdateTeikei"));
    setWindowTitle(QStringLiteral("定型文更新"));
    makeToolWindow(this, ToolWindowStyle::CloseBox, 560, 130);

    m_before = new QLineEdit(this);
    m_before->setObjectName(QStringLiteral("Edit1"));
    m_before->setReadOnly(true);
    // With ClickFocus, Tab skips the old text, so keyboard focus starts and stays in the new one.
    m_before->setFocusPolicy(Qt::ClickFocus);
    m_after = new QLineEdit(this);
    m_after->setObjectName(QStringLiteral("Edit2"));
    // The new text takes at most 300 characters.
    m_after->setMaxLength(300);
    setJapaneseInput(m_after);
    const OkCancelButtons buttons = makeOkCancelButtons(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(
        beforeAfterGrid(this, QStringLiteral("更新前："), m_before, QStringLiteral("更新後："), m_after));
    layout->addLayout(buttonRow(buttons, true));

    connect(buttons.ok, &QPushButton::clicked, this, &TfrmUpdateTeikei::Button1Click);
    connect(buttons.cancel, &QPushButton::clicked, this, &TfrmUpdateTeikei::Button2Click);
    useDialogKeys(this, buttons.ok, buttons.cancel);
}

void TfrmUpdateTeikei::InitSet(const QString& pstString) {
    m_before->setText(pstString);
    // Puts the start of a long phrase in view.
    m_before->setCursorPosition(0);
    // Cleared so text from an earlier call does not carry over.
    m_after->clear();
    m_after->setFocus();
}

QString TfrmUpdateTeikei::newText() const {
    return m_after->text();
}

bool TfrmUpdateTeikei::DspSet(const QString& pstString, QString& pstString2) {
    InitSet(pstString);
    const bool ok = exec() == QDialog::Accepted;
    // On cancel or close the out parameter is emptied; the text is passed as typed, untrimmed.
    pstString2 = ok ? newText() : QString();
    return ok;
}

void TfrmUpdateTeikei::Button1Click() {
    accept();
}

void TfrmUpdateTeikei::Button2Click() {
    reject();
}

} // namespace tesmarin
