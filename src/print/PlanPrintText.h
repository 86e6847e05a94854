#pragma once

// Texts that the printed sheets compute from a plan: the measurement line of
// the goal boxes, the BMI, the split entry date and birthday, the PDF file
// name. Pure functions apart from the settings they name.

#include <QString>

namespace tesmarin {

struct StoredPlan;

// BMI of a height (cm) and a weight (kg) given as typed: weight / (height /
// 100)², rounded half up to one decimal and written in the shortest form
// ("22.5", "23"). Full-width digits count ("１７０"). Empty when either is
// blank, not a number, or not above 0.
QString planBmiText(const QString& heightCm, const QString& weightKg);

// The measurement part of the goal texts: "身長 170 cm  " (withHeight only),
// "体重 65 kg  ", "BMI 22.5  " (needs height and weight), "血圧 130/80 mmHg"
// (needs both pressures), behind "現在:"; empty when none of them is present.
QString planMeasurementText(const StoredPlan& plan, bool withHeight);

// The parts of a date printed in the four fields of "（記入日：…年…月…日）".
struct EraDateParts {
    QString gengo; // "令和", "平成" or empty
    QString year;  // two blanks and the era year ("  06"); two blanks alone when there is no date
    QString month; // "04"
    QString day;   // "01"
};

// The entry date of the 2024 and 2026 sheets: from PDATE, blank for the
// working copy (KDATE "99999999") and for a blank PDATE.
EraDateParts planEntryDate(const StoredPlan& plan);
// The parts of a yyyymmdd date (the 2022 sheet's KDATE); an invalid date
// gives empty parts (year two blanks).
EraDateParts eraDateParts(const QString& ymd);

// The birthday in short era form split for the sheet: the era letter (M, T,
// S, H, R; null when the birthday is not a valid date), year, month, day.
struct BirthdayParts {
    QChar eraLetter;
    QString year;
    QString month;
    QString day;
};
BirthdayParts planBirthday(const QString& birthday);

// The printed age: AGE when above 0 (useOverride), else the age today from
// BIRTHDAY; empty when the birthday is not a valid date.
QString planAgeText(const StoredPlan& plan, bool useOverride);

// A count in full-width digits ("２").
QString fullWidthNumber(int number);

// An integer column printed as text: empty for 0, the number otherwise.
QString countText(int number);

// Month and day of the blood-draw date (characters 5-6 and 8-9 of the short
// era form); empty when SAIKETUDAY is not a full valid date.
QString bloodDrawMonth(const StoredPlan& plan);
QString bloodDrawDay(const StoredPlan& plan);

// The file-name stem of a printed sheet: the displayed chart number, "_", the
// patient name (both trimmed), "_", KDATE.
QString planFileStem(const StoredPlan& plan);

// A stem made safe to use as one file name inside the PDF folder: path
// separators, control characters and runs of two or more dots become "_"; the
// result is cut to a length every file system takes. A stem of nothing but
// such characters still gives a usable name ("_").
QString safeFileStem(const QString& stem);

// The PDF file of a stem: in the folder PARAM/PDF when that setting is not
// blank, else in the program folder; the stem is made safe first.
QString planPdfPath(const QString& stem);
// The folder planPdfPath puts the files in.
QString planPdfFolder();

} // namespace tesmarin
