/*
 * A modal dialog that shows an existing phrase in a read-only field and takes its replacement in a
 * second field. ask runs prepare, which loads the old text, empties the new field and focuses it,
 * and then runs the modal loop. OK and Cancel end the loop through accept and reject, and ask
 * returns the new text only when the result is Accepted.
 */
#include "plan/screens/phrases/PhraseChangeDialog.h"

#include "plan/screens/PlanWidgets.h"
#include "plan/screens/dialogs/DialogParts.h"
#include "ui/DialogKeys.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tesmarin {

PhraseChangeDialog::PhraseChangeDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PhraseChangeDialog"));
    setWindowTitle(QStringLiteral("定型文更新"));
    makeToolWindow(this, ToolWindowStyle::CloseBox, 560, 130);

    m_before = new QLineEdit(this);
    m_before->setObjectName(QStringLiteral("PhraseBefore"));
    m_before->setReadOnly(true);
    // With ClickFocus, Tab skips the read-only field, so keyboard focus moves between the new text
    // and the buttons.
    m_before->setFocusPolicy(Qt::ClickFocus);
    m_after = new QLineEdit(this);
    m_after->setObjectName(QStringLiteral("PhraseAfter"));
    // Caps the replacement at 300 characters.
    m_after->setMaxLength(300);
    setJapaneseInput(m_after);
    const OkCancelButtons buttons = makeOkCancelButtons(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(
        beforeAfterGrid(this, QStringLiteral("更新前："), m_before, QStringLiteral("更新後："), m_after));
    layout->addLayout(buttonRow(buttons, true));

    connect(buttons.ok, &QPushButton::clicked, this, &PhraseChangeDialog::onOkClicked);
    connect(buttons.cancel, &QPushButton::clicked, this, &PhraseChangeDialog::onCancelClicked);
    useDialogKeys(this, buttons.ok, buttons.cancel);
}

void PhraseChangeDialog::prepare(const QString& text) {
    m_before->setText(text);
    // Puts the cursor back at 0, so a phrase longer than the field shows from its start.
    m_before->setCursorPosition(0);
    // Cleared on each prepare, so a reused dialog never starts with the previous answer.
    m_after->clear();
    m_after->setFocus();
}

QString PhraseChangeDialog::newText() const {
    return m_after->text();
}

bool PhraseChangeDialog::ask(const QString& text, QString& changedText) {
    prepare(text);
    const bool ok = exec() == QDialog::Accepted;
    // On Cancel, changedText is set to empty rather than left as it was, so the caller cannot pick
    // up stale text.
    changedText = ok ? newText() : QString();
    return ok;
}

void PhraseChangeDialog::onOkClicked() {
    accept();
}

void PhraseChangeDialog::onCancelClicked() {
    reject();
}

} // namespace tesmarin
