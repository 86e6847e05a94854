/*
 * Two modal dialogs for changing a patient record: PatientChangeDialog offers deleting the patient
 * or changing the chart number, and ChartNumberChangeDialog takes the new number. Each static
 * run() builds its dialog on the stack, executes it, and copies the outcome into output
 * parameters. Choosing the number change first makes a back-up and only then opens
 * ChartNumberChangeDialog inside the outer dialog. Neither dialog deletes or renumbers anything
 * itself: the caller acts on result 1 (delete) or result 2 (new number).
 */
#include "patients/screens/PatientChangeDialogs.h"

#include "core/Messenger.h"
#include "maintenance/BackUp.h"
#include "patients/PatientRegistration.h"
#include "ui/DialogKeys.h"
#include "ui/NumberEntry.h"
#include "ui/ScreenHelpers.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tesmarin {

namespace {} // namespace

PatientChangeDialog::PatientChangeDialog(const QString& chartNo, const QString& name, QWidget* parent)
    : QDialog(parent), m_chartNo(chartNo), m_name(name) {
    setObjectName(QStringLiteral("PatientChangeDialog"));
    setWindowTitle(QStringLiteral("患者削除・変更"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    auto* patient = new QLabel(
        QStringLiteral("カルテ番号 ") + chartNo + QStringLiteral("　") + name + QStringLiteral("様"), this);
    auto* remove = namedButton(QStringLiteral("患者削除"), "btnDeletePatient", this);
    auto* renumber = namedButton(QStringLiteral("カルテ番号変更"), "btnRenumber", this);
    auto* close = namedButton(QStringLiteral("閉じる"), "btnClose", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(remove);
    buttons->addWidget(renumber);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(patient);
    layout->addLayout(buttons);
    connect(remove, &QPushButton::clicked, this, [this] { onDeletePatientClicked(); });
    connect(renumber, &QPushButton::clicked, this, [this] { onChangeChartNumberClicked(); });
    // Closing leaves m_result at its initial 0, as do Escape and the title-bar close button.
    connect(close, &QPushButton::clicked, this, [this] { reject(); });
    // One of the buttons deletes the patient: the dialog opens with the
    // focus on 閉じる, its default; Enter presses the button that has the
    // focus, Escape closes.
    useDialogKeys(this, close, close);
    close->setFocus();
}

bool PatientChangeDialog::run(QWidget* parent, const QString& chartNo, const QString& name,
                              QString& newChartNo, int& result) {
    PatientChangeDialog dialog(chartNo, name, parent);
    dialog.exec();
    // The outcome is read after exec() returns, so any ending the handlers did not set (Escape,
    // the window's close button) reports 0 and run() returns false.
    result = dialog.m_result;
    // The caller's newChartNo is written only for result 2 and keeps its previous value otherwise.
    if (result == 2)
        newChartNo = dialog.m_newChartNo;
    return result > 0;
}

void PatientChangeDialog::onDeletePatientClicked() {
    // A "no" answer returns with m_result still 0 and the dialog open, so the user can still
    // choose another button.
    if (!messenger().ask(QStringLiteral("確認"), QStringLiteral("カルテ番号 ") + m_chartNo +
                                                     QStringLiteral(" ") + m_name +
                                                     QStringLiteral("様を削除してもよろしいでしょうか？")))
        return;
    m_result = 1;
    accept();
}

void PatientChangeDialog::onChangeChartNumberClicked() {
    messenger().show(QStringLiteral("情報"), QStringLiteral("バックアップを行います"),
                     MessageIcon::Information);
    // A number change goes ahead only once a back-up exists; a failed back-up closes the outer
    // dialog with result 0 instead of returning to the choice.
    if (!makeBackup(QStringLiteral("[データ保守]バックアップボタン押下前"), kUserBackup)) {
        messenger().show(QStringLiteral("警告"), QStringLiteral("バックアップに失敗しました"),
                         MessageIcon::Warning);
        m_result = 0;
        reject();
        return;
    }
    messenger().show(QStringLiteral("情報"), QStringLiteral("バックアップが完了しました"),
                     MessageIcon::Information);
    QString newChartNo;
    // The inner dialog reports false for a cancel and for an OK with an empty number, and m_result
    // then stays 0.
    if (ChartNumberChangeDialog::run(this, m_chartNo, newChartNo)) {
        m_newChartNo = newChartNo;
        m_result = 2;
    }
    // After a cancelled number entry m_result is still 0, so the outer dialog closes as rejected
    // rather than staying open.
    if (m_result > 0)
        accept();
    else
        reject();
}

ChartNumberChangeDialog::ChartNumberChangeDialog(const QString& oldChartNo, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("ChartNumberChangeDialog"));
    setWindowTitle(QStringLiteral("カルテ番号変更"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    auto* oldNumber = new QLineEdit(oldChartNo, this);
    oldNumber->setObjectName(QStringLiteral("edtOldChartNo"));
    oldNumber->setReadOnly(true);
    m_newNumber = new QLineEdit(this);
    m_newNumber->setObjectName(QStringLiteral("edtNewChartNo"));
    // The hints ask the input method for plain Latin input without prediction, because chart
    // numbers are typed as digits.
    m_newNumber->setInputMethodHints(Qt::ImhPreferLatin | Qt::ImhNoPredictiveText);
    takeHalfWidthDigits(m_newNumber);
    auto* ok = namedButton(QStringLiteral("OK"), "btnOK", this);
    auto* cancel = namedButton(QStringLiteral("キャンセル"), "btnCancel", this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("変更前カルテ番号："), oldNumber);
    form->addRow(QStringLiteral("変更後カルテ番号："), m_newNumber);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { onOkClicked(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    // Enter in the new number presses OK; Escape cancels.
    useDialogKeys(this, ok, cancel);
    m_newNumber->setFocus();
}

void ChartNumberChangeDialog::onOkClicked() {
    // Refused rather than cut: a shortened number would name another patient.
    if (enteredNumber().size() > chartNumberLength()) {
        messenger().show(QStringLiteral("警告"), chartNumberTooLongMessage(), MessageIcon::Warning);
        m_newNumber->setFocus();
        return;
    }
    // An empty entry passes this check and is accepted; run() then turns it into a cancel.
    accept();
}

QString ChartNumberChangeDialog::enteredNumber() const {
    return m_newNumber->text().trimmed();
}

bool ChartNumberChangeDialog::run(QWidget* parent, const QString& oldChartNo, QString& newChartNo) {
    ChartNumberChangeDialog dialog(oldChartNo, parent);
    // Text that is empty after trimming counts as a cancel even when OK closed the dialog. For
    // example, "  " gives false and leaves newChartNo untouched.
    if (dialog.exec() != QDialog::Accepted || dialog.enteredNumber().isEmpty())
        return false;
    // The number is read again from the field, trimmed the same way as in the check above.
    newChartNo = dialog.enteredNumber();
    return true;
}

} // namespace tesmarin
