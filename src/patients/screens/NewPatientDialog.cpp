/*
 * Builds the hand-registration dialog with chart number, name, kana, sex, era and two-digit year,
 * month and day boxes. An age label is filled in when focus leaves the day box. The store button
 * hands the entries to registerPatient and shows its message. Neither the dialog nor its entries
 * change afterwards; only prepare() clears them, and the constructor calls it once. Sex and era
 * are passed as combo indexes, so their item order is part of what registration receives.
 */
#include "patients/screens/NewPatientDialog.h"

#include "core/DateHelpers.h"
#include "core/Messenger.h"
#include "db/TableDefinitions.h"
#include "patients/PatientRegistration.h"
#include "ui/DialogKeys.h"
#include "ui/NumberEntry.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tesmarin {

namespace {
// Age label with no age, shown before a valid birthday and for a birthday in the future.
const QString emptyAge = QStringLiteral("日生（　　　　才）");

// A two-character, half-width digit box for the year, month or day of the era form.
QLineEdit* dateBox(const char* name, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setAlignment(Qt::AlignCenter);
    box->setMaxLength(2);
    box->setFixedWidth(36);
    box->setInputMethodHints(Qt::ImhDigitsOnly);
    takeHalfWidthDigits(box);
    return box;
}
} // namespace

NewPatientDialog::NewPatientDialog(ClinicStores& clinic, QWidget* parent)
    : QDialog(parent), m_clinic(clinic) {
    setObjectName(QStringLiteral("NewPatientDialog"));
    setWindowTitle(QStringLiteral("新規患者登録"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);

    m_chartNo = new QLineEdit(this);
    m_chartNo->setObjectName(QStringLiteral("edtChartNo"));
    m_chartNo->setInputMethodHints(Qt::ImhPreferLatin | Qt::ImhNoPredictiveText);
    takeHalfWidthDigits(m_chartNo);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("edtName"));
    // Name and kana are capped at their PATIENT column widths, so typed text never exceeds what
    // the table stores.
    m_name->setMaxLength(clinicTextColumnWidth(QStringLiteral("PATIENT"), QStringLiteral("PATIENT_NM")));
    m_kana = new QLineEdit(this);
    m_kana->setObjectName(QStringLiteral("edtKana"));
    m_kana->setMaxLength(clinicTextColumnWidth(QStringLiteral("PATIENT"), QStringLiteral("PATIENT_KN")));
    m_sex = new QComboBox(this);
    m_sex->setObjectName(QStringLiteral("cmbSex"));
    m_sex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    m_sex->setMinimumWidth(64);
    m_era = new QComboBox(this);
    m_era->setObjectName(QStringLiteral("cmbEra"));
    // The indexes 0 to 4 in this order are what birthdayYmd and registerPatient receive as the
    // era.
    m_era->addItems({QStringLiteral("明治"), QStringLiteral("大正"), QStringLiteral("昭和"),
                     QStringLiteral("平成"), QStringLiteral("令和")});
    m_year = dateBox("edtYear", this);
    m_month = dateBox("edtMonth", this);
    m_day = dateBox("edtDay", this);
    // Only the day box is watched; leaving it computes the age.
    m_day->installEventFilter(this);
    m_age = new QLabel(emptyAge, this);
    m_age->setObjectName(QStringLiteral("lblAge"));
    auto* store = new QPushButton(QStringLiteral("新規登録"), this);
    store->setObjectName(QStringLiteral("btnRegister"));
    store->setAutoDefault(false);
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setAutoDefault(false);

    auto* birthday = new QHBoxLayout;
    birthday->addWidget(m_era);
    birthday->addWidget(m_year);
    birthday->addWidget(new QLabel(QStringLiteral("年"), this));
    birthday->addWidget(m_month);
    birthday->addWidget(new QLabel(QStringLiteral("月"), this));
    birthday->addWidget(m_day);
    birthday->addWidget(m_age);
    birthday->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(store);
    buttons->addWidget(close);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("カルテ番号："), this), 0, 0, Qt::AlignRight);
    layout->addWidget(m_chartNo, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("患者氏名："), this), 1, 0, Qt::AlignRight);
    layout->addWidget(m_name, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("カナ氏名："), this), 2, 0, Qt::AlignRight);
    layout->addWidget(m_kana, 2, 1);
    layout->addWidget(new QLabel(QStringLiteral("性別："), this), 3, 0, Qt::AlignRight);
    layout->addWidget(m_sex, 3, 1, Qt::AlignLeft);
    layout->addWidget(new QLabel(QStringLiteral("生年月日："), this), 4, 0, Qt::AlignRight);
    layout->addLayout(birthday, 4, 1);
    layout->addLayout(buttons, 5, 0, 1, 2);

    connect(store, &QPushButton::clicked, this, [this] { registerEnteredPatient(); });
    connect(close, &QPushButton::clicked, this, [this] { QDialog::close(); });
    // Enter stores (or presses the button that has the focus); Escape closes.
    useDialogKeys(this, store, close);
    prepare();
}

void NewPatientDialog::run(QWidget* parent, ClinicStores& clinic) {
    // A modal dialog on the stack, destroyed when exec returns.
    NewPatientDialog dialog(clinic, parent);
    dialog.exec();
}

void NewPatientDialog::prepare() {
    for (QLineEdit* box : {m_chartNo, m_name, m_kana, m_year, m_month, m_day})
        box->clear();
    // Index -1 leaves sex and era unselected, so registering without a choice passes -1.
    m_sex->setCurrentIndex(-1);
    m_era->setCurrentIndex(-1);
    m_age->setText(emptyAge);
}

bool NewPatientDialog::eventFilter(QObject* watched, QEvent* event) {
    // Focus moving to another control of this dialog; a message box or
    // another window taking the focus is not leaving the box.
    if (watched == m_day && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Window-activation and popup focus changes are ignored; only a move within the dialog
        // counts.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            onDayBoxLeft();
    }
    // The event is passed on, never consumed, so the box still loses focus normally.
    return QDialog::eventFilter(watched, event);
}

void NewPatientDialog::onDayBoxLeft() {
    const QString birthday =
        birthdayYmd(m_era->currentIndex(), m_year->text(), m_month->text(), m_day->text());
    // An empty result means the entries make no date, and the age label keeps its old text.
    if (birthday.isEmpty()) {
        messenger().show(QStringLiteral("警告"), QStringLiteral("日付の入力に誤りがあります。"),
                         MessageIcon::Warning);
        return;
    }
    // A birthday in the future has no age yet: the room stays blank.
    const int age = ageToday(birthday);
    m_age->setText(age < 0 ? emptyAge
                           : QStringLiteral("日生（　") + QString::number(age) + QStringLiteral("才） "));
}

void NewPatientDialog::registerEnteredPatient() {
    NewPatientInput input;
    input.chartNo = m_chartNo->text();
    input.name = m_name->text();
    input.kana = m_kana->text();
    input.sexIndex = m_sex->currentIndex();
    input.eraIndex = m_era->currentIndex();
    input.year = m_year->text();
    input.month = m_month->text();
    input.day = m_day->text();
    const RegistrationResult result = registerPatient(m_clinic, input);
    // Any result other than Stored is shown as a warning, and the boxes are not cleared either
    // way.
    messenger().show(result == RegistrationResult::Stored ? QStringLiteral("情報") : QStringLiteral("警告"),
                     registrationMessage(result),
                     result == RegistrationResult::Stored ? MessageIcon::Information : MessageIcon::Warning);
}

} // namespace tesmarin
