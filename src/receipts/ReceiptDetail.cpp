/*
 * Builds a ReceiptDetail from the comma-separated lines of one receipt, choosing by the record
 * kind in field 0. RE fills month, age and identity, and HO and the first two KO lines fill index
 * 0 (insurance) and 1–2 (public expense) of the point and day arrays. SY lines become diseases
 * whose names are built from modifiers, and CO, SI, IY and TO lines become procedures that share a
 * carried-over category. Later lines use the month from RE for master lookups, so lines read
 * before RE look up with an empty month.
 */
#include "receipts/ReceiptDetail.h"

#include "core/Clock.h"
#include "core/DateHelpers.h"
#include "core/TextHelpers.h"
#include "db/MasterRecords.h"
#include "db/MasterStore.h"
#include "receipts/ReceiptComments.h"
#include "receipts/ReceiptSummaryBuilder.h"

namespace tesmarin {

namespace {

QString field(const QStringList& fields, int index) {
    return fields.value(index).trimmed();
}

QString eraDate(const QString& text) {
    // A 7-character receipt date is converted to yyyymmdd first; text of any other length is
    // parsed as it stands.
    const QString ymd = text.size() == 7 ? receiptDateToYmd(text) : text;
    return formatEraShort(parseYmd(ymd));
}

QString outcomeText(const QString& outcome) {
    if (outcome == QLatin1String("2"))
        return QStringLiteral("治癒");
    if (outcome == QLatin1String("3"))
        return QStringLiteral("死亡");
    if (outcome == QLatin1String("4"))
        return QStringLiteral("中止");
    return QString();
}

void readReceiptRecord(const QStringList& fields, ReceiptDetail& detail) {
    detail.month = receiptMonth(field(fields, 3));
    detail.monthText = formatEraShortOrMonth(detail.month);
    QString birthday = field(fields, 6);
    if (birthday.size() == 7)
        birthday = receiptDateToYmd(birthday);
    const QString lastDay = lastDayOfMonth(detail.month);
    // The age is taken on the last day of the receipt month; it is empty when the birthday or the
    // month is not valid.
    detail.ageText = parseYmd(birthday).isValid() && !lastDay.isEmpty()
                         ? QString::number(ageOnYmd(birthday, lastDay)) + QStringLiteral("歳")
                         : QString();
    detail.chartNo = field(fields, 13);
    detail.name = field(fields, 4);
    detail.receiptType = field(fields, 2);
    // Field 37 is read only when the line has it, so shorter RE lines leave the condition empty.
    detail.condition =
        fields.size() > 37 && field(fields, 37) == QLatin1String("001") ? QStringLiteral("妊婦") : QString();
}

ReceiptDetailDisease diseaseOf(MasterStore& master, const QStringList& fields, int diseaseKind) {
    ReceiptDetailDisease disease;
    disease.code = field(fields, 1);
    disease.modifierCodes = field(fields, 4);
    DiseaseRecord row;
    const bool found = master.findDisease(disease.code, QStringLiteral("1"), row);
    // For disease code 0000999 the name is field 5 as written: no master name, no modifiers, no
    // field 7 suffix.
    if (disease.code == QLatin1String("0000999")) {
        disease.name = field(fields, 5);
    } else {
        QString before;
        QString after;
        const QString& modifiers = disease.modifierCodes;
        // Same order as the comment helper: modifiers not starting with "8" go before the master
        // name, those starting with "8" after; a trailing piece shorter than 4 is ignored.
        for (qsizetype at = 0; at + 4 <= modifiers.size(); at += 4) {
            const QString modifier = modifiers.mid(at, 4);
            (modifier.startsWith(QLatin1Char('8')) ? after : before) += master.diseaseName(modifier);
        }
        disease.name = before + (found ? row.BYOMEI : QString()) + after;
        if (!field(fields, 7).isEmpty())
            disease.name += QStringLiteral("（") + field(fields, 7) + QStringLiteral("）");
    }
    disease.startDate = eraDate(field(fields, 2));
    disease.outcome = outcomeText(field(fields, 3));
    disease.main = field(fields, 6) == QLatin1String("01");
    disease.ofKind = diseaseNameIsOfKind(disease.name, diseaseKind);
    // The special class is left empty for a name containing "疑い" or a code the master does not
    // have.
    disease.specialDiseaseClass =
        disease.name.contains(QStringLiteral("疑い")) || !found ? QString() : row.TKSKBN;
    return disease;
}

} // namespace

// The match is on a substring of the built name, so modifiers and suffixes count; a kind other
// than 1–3 never matches.
bool diseaseNameIsOfKind(const QString& name, int diseaseKind) {
    switch (diseaseKind) {
    case 1:
        return name.contains(QStringLiteral("糖尿病"));
    case 2:
        return name.contains(QStringLiteral("高血圧症"));
    case 3:
        return name.contains(QStringLiteral("脂質異常症")) ||
               name.contains(QStringLiteral("高コレステロール血症")) ||
               name.contains(QStringLiteral("高脂血症"));
    default:
        return false;
    }
}

ReceiptDetail ReceiptDetail::fromLines(MasterStore& master, const QStringList& lines, int diseaseKind) {
    ReceiptDetail detail;
    QString category;
    // publicExpenseLines numbers the KO lines; only the first two are stored, at index 1 and 2,
    // and a third one is counted but dropped.
    int publicExpenseLines = 0;
    // today is computed once and used only for the fallback procedure lookup.
    const QString today = formatYmd(Clock::today());
    for (const QString& line : lines) {
        QStringList fields;
        splitCommaLine(line, fields);
        const QString kind = field(fields, 0);
        if (kind == QLatin1String("RE")) {
            readReceiptRecord(fields, detail);
        } else if (kind == QLatin1String("HO")) {
            detail.insurer = field(fields, 1);
            detail.insurerSymbol = field(fields, 2);
            detail.insurerNumber = field(fields, 3);
            detail.claimedPoints[0] = field(fields, 5);
            detail.treatmentDays[0] = field(fields, 4);
        } else if (kind == QLatin1String("KO")) {
            ++publicExpenseLines;
            if (publicExpenseLines <= 2) {
                const int n = publicExpenseLines;
                detail.publicExpensePayer[n - 1] = field(fields, 1);
                detail.publicExpenseRecipient[n - 1] = field(fields, 2);
                detail.claimedPoints[n] = field(fields, 5);
                detail.treatmentDays[n] = field(fields, 4);
            }
        } else if (kind == QLatin1String("SY")) {
            detail.diseases.append(diseaseOf(master, fields, diseaseKind));
        } else if (kind == QLatin1String("CO") || kind == QLatin1String("SI") ||
                   kind == QLatin1String("IY") || kind == QLatin1String("TO")) {
            // The category carries over: an SI line with category "13" followed by an IY line with
            // an empty field 1 gives both "13".
            if (!field(fields, 1).isEmpty())
                category = field(fields, 1);
            ReceiptDetailProcedure procedure;
            if (kind == QLatin1String("CO")) {
                // A CO line with fewer than 5 fields adds no procedure, but its category was
                // already taken above.
                if (fields.size() <= 4)
                    continue;
                procedure.comment = true;
                procedure.name = commentText(master, field(fields, 3), field(fields, 4), detail.month);
                procedure.price = QStringLiteral("2");
            } else {
                ProcedureRecord row;
                const QString code = field(fields, 3);
                // The lookup first uses the receipt month, then the last day of the current month.
                // If neither finds the code, name, price and codes stay empty, but count and
                // points are still filled.
                if (master.findProcedure(code, lastDayOfMonth(detail.month), row) ||
                    master.findProcedure(code, lastDayOfMonth(today.left(6)), row)) {
                    procedure.name = row.NAME;
                    procedure.price = row.TNS;
                    procedure.code = row.SRYCD;
                    procedure.drugPriceCode = row.YAKAKJNCD;
                }
                procedure.count = field(fields, 6);
                procedure.points = field(fields, 5);
            }
            procedure.category = category;
            procedure.included = isIncludedCategory(category);
            detail.procedures.append(procedure);
        }
    }
    return detail;
}

} // namespace tesmarin
