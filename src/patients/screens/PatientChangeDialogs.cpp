#include "patients/TfrmMsg3.h"

#include "core/Messenger.h"
#include "maintenance/BackUp.h"
#include "patients/PatientRegistration.h"
#include "ui/DialogKeys.h"
#include "ui/NumberEntry.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tesmarin {

namespace {
QPushButton* button(const QString& caption, const char* name, QWidget* parent) {
    auto* widget = new QPushButton(caption, parent);
    widget->setObjectName(QLatin1String(name));
    widget->setAutoDefault(false);
    return widget;
}
} // namespace

TfrmMsg3::TfrmMsg3(const QString& chartNo, const QString& name, QWidget* parent)
    : QDialog(parent), m_chartNo(chartNo), m_name(name) {
    setObjectName(QStringLiteral("TfrmMsg3"));
    setWindowTitle(QStringLiteral("患者削除・変更"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    auto* patient = new QLabel(
        QStringLiteral("カルテ番号 ") + chartNo + QStringLiteral("　") + name + QStringLiteral("様"), this);
    auto* remove = button(QStringLiteral("患者削除"), "btnDeletePatient", this);
    auto* renumber = button(QStringLiteral("カルテ番号変更"), "btnRenumber", this);
    auto* close = button(QStringLiteral("閉じる"), "btnClose", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(remove);
    buttons->addWidget(renumber);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(patient);
    layout->addLayout(buttons);
    connect(remove, &QPushButton::clicked, this, [this] { DeleteClick(); });
    connect(renumber, &QPushButton::clicked, this, [this] { RenumberClick(); });
    connect(close, &QPushButton::clicked, this, [this] { reject(); });
    // One of the buttons deletes the patient: the dialog opens with the
    // focus on 閉じる, its default; Enter presses the button that has the
    // focus, Escape closes.
    useDialogKeys(this, close, close);
    close->setFocus();
}

bool TfrmMsg3::DspSet(QWidget* parent, const QString& chartNo, const QString& name, QString& newChartNo,
                      int& result) {
    TfrmMsg3 dialog(chartNo, name, parent);
    dialog.exec();
    result = dialog.m_result;
    if (result == 2)
        newChartNo = dialog.m_newChartNo;
    return result > 0;
}

void TfrmMsg3::DeleteClick() {
    if (!messenger().ask(QStringLiteral("確認"), QStringLiteral("カルテ番号 ") + m_chartNo +
                                                     QStringLiteral(" ") + m_name +
                                                     QStringLiteral("様を削除してもよろしいでしょうか？")))
        return;
    m_result = 1;
    accept();
}

void TfrmMsg3::RenumberClick() {
    messenger().show(QStringLiteral("情報"), QStringLiteral("バックアップを行います"),
                     MessageIcon::Information);
    if (!BackUpPro(QStringLiteral("[データ保守]バックアップボタン押下前"), kUserBackup)) {
        messenger().show(QStringLiteral("警告"), QStringLiteral("バックアップに失敗しました"),
                         MessageIcon::Warning);
        m_result = 0;
        reject();
        return;
    }
    messenger().show(QStringLiteral("情報"), QStringLiteral("バックアップが完了しました"),
                     MessageIcon::Information);
    QString newChartNo;
    if (TfrmKarteIDHenko::DspSet(this, m_chartNo, newChartNo)) {
        m_newChartNo = newChartNo;
        m_result = 2;
    }
    if (m_result > 0)
        accept();
    else
        reject();
}

TfrmKarteIDHenko::TfrmKarteIDHenko(const QString& oldChartNo, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmKarteIDHenko"));
    setWindowTitle(QStringLiteral("カルテ番号変更"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    auto* oldNumber = new QLineEdit(oldChartNo, this);
    oldNumber->setObjectName(QStringLiteral("edtOldChartNo"));
    oldNumber->setReadOnly(true);
    m_newNumber = new QLineEdit(this);
    m_newNumber->setObjectName(QStringLiteral("edtNewChartNo"));
    m_newNumber->setInputMethodHints(Qt::ImhPreferLatin | Qt::ImhNoPredictiveText);
    takeHalfWidthDigits(m_newNumber);
    auto* ok = button(QStringLiteral("OK"), "btnOK", this);
    auto* cancel = button(QStringLiteral("キャンセル"), "btnCancel", this);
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
    connect(ok, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    // Enter in the new number presses OK; Escape cancels.
    useDialogKeys(this, ok, cancel);
    m_newNumber->setFocus();
}

void TfrmKarteIDHenko::OkClick() {
    // Refused rather than cut: a shortened number would name another patient.
    if (enteredNumber().size() > chartNumberLength()) {
        messenger().show(QStringLiteral("警告"), chartNumberTooLongMessage(), MessageIcon::Warning);
        m_newNumber->setFocus();
        return;
    }
    accept();
}

QString TfrmKarteIDHenko::enteredNumber() const {
    return m_newNumber->text().trimmed();
}

bool TfrmKarteIDHenko::DspSet(QWidget* parent, const QString& oldChartNo, QString& newChartNo) {
    TfrmKarteIDHenko dialog(oldChartNo, parent);
    if (dialog.exec() != QDialog::Accepted || dialog.enteredNumber().isEmpty())
        return false;
    newChartNo = dialog.enteredNumber();
    return true;
}

} // namespace tesmarin
