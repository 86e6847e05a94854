/*
 * Computes the texts a printed plan sheet derives from a stored plan: the measurement line with
 * its BMI, era-split dates, the age, counts and the PDF file path. Each function reads only its
 * arguments, apart from planPdfFolder, which reads the PDF folder setting; planPdfPath combines
 * that folder with safeFileStem. The date helpers take formatEraShortOrMonth's short era form only
 * when it is nine characters long, slicing era, year, month and day at fixed places, and give
 * empty parts for any other length.
 */
#include "print/PlanPrintText.h"

#include "core/AppSettings.h"
#include "core/DateHelpers.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "db/ClinicRecords.h"

#include <QDir>
#include <cmath>

namespace tesmarin {

namespace {

bool isBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

// A number as typed into the plan, in either width; false otherwise.
bool readNumber(const QString& text, double& value) {
    return parseTypedDecimal(text, &value);
}

} // namespace

QString planBmiText(const QString& heightCm, const QString& weightKg) {
    double height = 0;
    double weight = 0;
    if (!readNumber(heightCm, height) || !readNumber(weightKg, weight) || height <= 0 || weight <= 0)
        return QString();
    const double metres = height / 100.0;
    // Worked example: 170 cm and 65 kg give 65 / 1.7² = 22.491, so floor(224.91 + 0.5) = 225 and
    // the text is "22.5".
    const double bmi = weight / (metres * metres);
    // Half up on the first decimal; the small allowance keeps a value such as
    // 22.45 (stored as 22.4499…) from rounding down.
    const double rounded = std::floor(bmi * 10.0 + 0.5 + 1e-9) / 10.0;
    QString text = QString::number(rounded, 'f', 1);
    // A whole value such as "23.0" is printed as "23".
    if (text.endsWith(QLatin1String(".0")))
        text.chop(2);
    return text;
}

QString planMeasurementText(const StoredPlan& plan, bool withHeight) {
    const QString height = plan.SINCHO.trimmed();
    const QString weight = plan.TAIJYU1.trimmed();
    QString text;
    if (withHeight && !height.isEmpty())
        text += QStringLiteral("身長 ") + height + QStringLiteral(" cm  ");
    if (!weight.isEmpty())
        text += QStringLiteral("体重 ") + weight + QStringLiteral(" kg  ");
    // The BMI needs both values even when withHeight leaves the height out of the text, so the
    // continuation goal line can show a BMI without its height.
    if (!height.isEmpty() && !weight.isEmpty()) {
        const QString bmi = planBmiText(height, weight);
        if (!bmi.isEmpty())
            text += QStringLiteral("BMI ") + bmi + QStringLiteral("  ");
    }
    // Both pressures must be present; a systolic value alone prints nothing.
    if (!isBlank(plan.SYUSYUKU1) && !isBlank(plan.KAKUCHO1))
        text += QStringLiteral("血圧 ") + plan.SYUSYUKU1.trimmed() + QLatin1Char('/') +
                plan.KAKUCHO1.trimmed() + QStringLiteral(" mmHg");
    if (text.isEmpty())
        return text;
    return QStringLiteral("現在:") + text;
}

EraDateParts eraDateParts(const QString& ymd) {
    EraDateParts parts;
    // The year starts with two blanks so that an invalid date still fills the year field; the era
    // year is appended behind them.
    parts.year = QStringLiteral("  ");
    const QString shortForm = formatEraShortOrMonth(ymd);
    if (shortForm.size() != 9)
        return parts;
    // An era letter other than R or H leaves gengo empty while year, month and day are still
    // filled.
    if (shortForm.at(0) == QLatin1Char('R'))
        parts.gengo = QStringLiteral("令和");
    else if (shortForm.at(0) == QLatin1Char('H'))
        parts.gengo = QStringLiteral("平成");
    parts.year += shortForm.mid(1, 2);
    parts.month = shortForm.mid(4, 2);
    parts.day = shortForm.mid(7, 2);
    return parts;
}

EraDateParts planEntryDate(const StoredPlan& plan) {
    // Unlike an invalid date in eraDateParts, the working copy and a blank PDATE empty all four
    // parts, the year included.
    if (plan.KDATE.trimmed() == QLatin1String("99999999") || isBlank(plan.PDATE))
        return EraDateParts{QString(), QString(), QString(), QString()};
    return eraDateParts(plan.PDATE.trimmed());
}

BirthdayParts planBirthday(const QString& birthday) {
    BirthdayParts parts;
    const QString shortForm = formatEraShortOrMonth(birthday);
    if (shortForm.size() != 9)
        return parts;
    parts.eraLetter = shortForm.at(0);
    parts.year = shortForm.mid(1, 2);
    parts.month = shortForm.mid(4, 2);
    parts.day = shortForm.mid(7, 2);
    return parts;
}

QString planAgeText(const StoredPlan& plan, bool useOverride) {
    // An AGE of 0 or below falls back to the age computed from BIRTHDAY.
    if (useOverride && plan.AGE > 0)
        return QString::number(plan.AGE);
    const int age = ageToday(plan.BIRTHDAY);
    // A negative result from ageToday gives empty text.
    return age < 0 ? QString() : QString::number(age);
}

QString fullWidthNumber(int number) {
    return convertWidthAndKana(QString::number(number), kStrConvWide);
}

QString countText(int number) {
    // A count of 0 leaves its box blank rather than printing "0".
    return number == 0 ? QString() : QString::number(number);
}

QString bloodDrawMonth(const StoredPlan& plan) {
    const QString shortForm = formatEraShortOrMonth(plan.SAIKETUDAY);
    return shortForm.size() == 9 ? shortForm.mid(4, 2) : QString();
}

QString bloodDrawDay(const StoredPlan& plan) {
    const QString shortForm = formatEraShortOrMonth(plan.SAIKETUDAY);
    return shortForm.size() == 9 ? shortForm.mid(7, 2) : QString();
}

QString planFileStem(const StoredPlan& plan) {
    // KDATE is appended untrimmed, unlike the number and the name.
    return shownChartNumber(plan.PATIENT_NO).trimmed() + QLatin1Char('_') + plan.PATIENT_NM.trimmed() +
           QLatin1Char('_') + plan.KDATE;
}

QString safeFileStem(const QString& stem) {
    QString result;
    result.reserve(stem.size());
    for (const QChar c : stem) {
        const bool separator = c == QLatin1Char('/') || c == QLatin1Char('\\');
        const bool control = c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
                             c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
        result.append(separator || control ? QLatin1Char('_') : c);
    }
    // ".." anywhere (and a name made only of dots) becomes "_".
    QString cleaned;
    // Worked example: "a..b" becomes "a_b" and "..." becomes "_"; a single dot is kept.
    for (qsizetype i = 0; i < result.size();) {
        if (result.at(i) == QLatin1Char('.') && i + 1 < result.size() &&
            result.at(i + 1) == QLatin1Char('.')) {
            while (i < result.size() && result.at(i) == QLatin1Char('.'))
                ++i;
            cleaned.append(QLatin1Char('_'));
            continue;
        }
        cleaned.append(result.at(i));
        ++i;
    }
    cleaned = cleaned.trimmed();
    if (cleaned.isEmpty() || cleaned == QLatin1String("."))
        cleaned = QStringLiteral("_");
    // File systems take 255 bytes per name; keep room for ".pdf" and the
    // temporary suffix of the writer, never splitting a character.
    constexpr qsizetype kMaxBytes = 200;
    // Chops one UTF-16 unit at a time until the UTF-8 form fits; if the chop leaves a lone high
    // surrogate, that is dropped too, so a pair is never split.
    while (cleaned.toUtf8().size() > kMaxBytes) {
        cleaned.chop(1);
        if (!cleaned.isEmpty() && cleaned.back().isHighSurrogate())
            cleaned.chop(1);
    }
    return cleaned;
}

QString planPdfFolder() {
    const QString folder = settings::readText(settings::param::pdfFolder).trimmed();
    // A setting of only blanks counts as unset and falls back to the program folder.
    return folder.isEmpty() ? ProgramFolder::path() : folder;
}

QString planPdfPath(const QString& stem) {
    // Only the stem is made safe; the folder from the setting is used as it stands.
    return QDir(planPdfFolder()).filePath(safeFileStem(stem) + QStringLiteral(".pdf"));
}

} // namespace tesmarin
