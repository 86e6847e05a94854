/*
 * Validates and stores a newly registered patient and supplies the texts the registration dialog
 * shows. registerPatient checks the required fields, the chart number's length against the
 * PATIENT_NO column, the birthday through birthdayYmd, and whether the number is stored in either
 * width, before writing the row in one transaction. registrationMessage maps each result to its
 * text. chartNumberLength and chartNumberTooLongMessage read the same column width, so the check
 * and the refusal agree.
 */
#include "patients/PatientRegistration.h"

#include "core/Clock.h"
#include "core/DateHelpers.h"
#include "core/TextHelpers.h"
#include "db/ClinicStores.h"
#include "db/TableDefinitions.h"

namespace tesmarin {

QString birthdayYmd(int eraIndex, const QString& yy, const QString& mm, const QString& dd) {
    // Only eras 0..4 are accepted; anything else, including the -1 of no choice, gives an empty
    // date.
    if (eraIndex < 0 || eraIndex > 4)
        return QString();
    const QString year = padToTwoDigits(yy);
    const QString month = padToTwoDigits(mm);
    const QString day = padToTwoDigits(dd);
    if (year.size() != 2 || month.size() != 2 || day.size() != 2)
        return QString();
    // The era index plus one leads the seven-character string passed to receiptDateToYmd: era 4
    // with "6", "4", "1" gives "5060401". Only an eight-character result is kept.
    const QString date = receiptDateToYmd(QString::number(eraIndex + 1) + year + month + day);
    return date.size() == 8 ? date : QString();
}

RegistrationResult registerPatient(ClinicStores& clinic, const NewPatientInput& input) {
    const QString chartNo = input.chartNo.trimmed();
    if (chartNo.isEmpty() || input.name.trimmed().isEmpty() || input.year.trimmed().isEmpty() ||
        input.month.trimmed().isEmpty() || input.day.trimmed().isEmpty() || input.eraIndex < 0)
        return RegistrationResult::Missing;
    // Refused rather than cut: a shortened number would name another patient.
    if (chartNo.size() > chartNumberLength())
        return RegistrationResult::ChartNoTooLong;
    const QString birthday = birthdayYmd(input.eraIndex, input.year, input.month, input.day);
    if (birthday.isEmpty())
        return RegistrationResult::BadDate;
    PatientRecord patient;
    patient.PATIENT_NO = chartNo;
    if (clinic.patients.find(patient))
        return RegistrationResult::Exists;
    // The exact number was not found, but any other-width form of it that is stored also refuses
    // the registration.
    for (const QString& otherWidth : chartNumberWidths(chartNo)) {
        patient.PATIENT_NO = otherWidth;
        if (otherWidth != chartNo && clinic.patients.find(patient))
            return RegistrationResult::ExistsInOtherWidth;
    }
    // Starts from an empty record because the loop left an other-width number in PATIENT_NO.
    patient = PatientRecord();
    patient.PATIENT_NO = chartNo;
    patient.PATIENT_NM = input.name.trimmed();
    patient.PATIENT_KN = input.kana.trimmed();
    // Sex index 0 is stored as 1 and index 1 as 2; no choice (-1) stores 0.
    patient.SEX = input.sexIndex >= 0 ? input.sexIndex + 1 : 0;
    patient.BIRTHDAY = birthday;
    const QDateTime now = Clock::now();
    patient.RDATE = stampDate(now);
    patient.RTIME = stampTime(now);
    // Both steps run in one transaction, and either one returning false makes the result Failed.
    const bool stored = clinic.connection().inTransaction(
        [&] { return clinic.patients.remove(patient) && clinic.patients.insert(patient); });
    return stored ? RegistrationResult::Stored : RegistrationResult::Failed;
}

QStringList chartNumberWidths(const QString& chartNo) {
    const QString halfWidth = halfWidthAscii(chartNo);
    const QString fullWidth = convertWidthAndKana(halfWidth, kStrConvWide);
    // A width mapping that fails gives no text: never an empty number.
    if (fullWidth.isEmpty() || fullWidth == halfWidth)
        return {halfWidth};
    return {halfWidth, fullWidth};
}

int chartNumberLength() {
    return clinicTextColumnWidth(QStringLiteral("PATIENT"), QStringLiteral("PATIENT_NO"));
}

QString chartNumberTooLongMessage() {
    return QStringLiteral("カルテ番号は%1文字以内で入力してください。").arg(chartNumberLength());
}

QString registrationMessage(RegistrationResult result) {
    switch (result) {
    case RegistrationResult::Missing:
        return QStringLiteral("未入力箇所があります");
    case RegistrationResult::ChartNoTooLong:
        return chartNumberTooLongMessage();
    case RegistrationResult::BadDate:
        return QStringLiteral("日付の入力に誤りがあります。");
    case RegistrationResult::Exists:
        return QStringLiteral("既に存在します");
    case RegistrationResult::ExistsInOtherWidth:
        return QStringLiteral("既に存在します（全角と半角の違いだけのカルテ番号で登録されています）");
    case RegistrationResult::Stored:
        return QStringLiteral("登録完了しました。");
    case RegistrationResult::Failed:
        return QStringLiteral("登録できませんでした。");
    }
    return QString();
}

} // namespace tesmarin
