#pragma once

#include <QString>
#include <QStringList>

namespace tesmarin {

class ClinicStores;

// birthdayYmd: the birthday of the registration dialog as yyyymmdd; empty when
// invalid. eraIndex 0..4 (明治 … 令和); year, month and day are trimmed and
// a single character gets a leading "0"; each must then have 2 characters.
QString birthdayYmd(int eraIndex, const QString& yy, const QString& mm, const QString& dd);

// What the registration dialog (NewPatientDialog) collected.
struct NewPatientInput {
    QString chartNo;
    QString name;
    QString kana;
    int sexIndex = -1; // 0 男, 1 女, -1 none
    int eraIndex = -1; // 0 明治 … 4 令和, -1 none
    QString year;
    QString month;
    QString day;
};

enum class RegistrationResult {
    Missing,        // "未入力箇所があります"
    ChartNoTooLong, // longer than the chart-number column holds
    BadDate,        // "日付の入力に誤りがあります。"
    Exists,         // "既に存在します"
    // The same number in the other width ("１２３" for "123") is stored: a
    // nurse with the input method on would register the patient twice.
    ExistsInOtherWidth,
    Stored,
    Failed, // the database refused the row
};

// "新規登録": checks the input and stores the patient (SEX = sex index + 1,
// 0 when none; RDATE/RTIME now; SYUBYO 0; empty address fields).
RegistrationResult registerPatient(ClinicStores& clinic, const NewPatientInput& input);

// The text shown for a result; empty for none.
QString registrationMessage(RegistrationResult result);

// A chart number in half width and in full width ("１２３" → "123",
// "１２３"), half width first; one form when both are the same (a number
// of kanji). A chart number typed with the input method on is the same
// patient's number as the one typed without it.
QStringList chartNumberWidths(const QString& chartNo);

// The characters a chart number may have (the PATIENT_NO column).
int chartNumberLength();
// The refusal of a chart number longer than that.
QString chartNumberTooLongMessage();

} // namespace tesmarin
