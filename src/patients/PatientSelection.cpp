/*
 * Builds the patient and plan lists of the selection screen and carries out its deletes,
 * renumbering and bulk print walk. buildPatientRows reads only the listed columns through
 * listedPatients, sorts them with sortPatients, filters them by the planned set and converts each
 * record to a PatientRow, whose cell gives the grid text. changeChartNumber checks for a clash in
 * both widths before updating the patient and plan tables in one transaction. runBulkPrint walks
 * the marked rows through caller-supplied callbacks, while the counting and message functions feed
 * the dialogs around it.
 */
#include "patients/PatientSelection.h"

#include "core/AppSettings.h"
#include "core/Clock.h"
#include "core/DateHelpers.h"
#include "core/DiseaseKind.h"
#include "core/Errors.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "db/ClinicStores.h"
#include "db/DbError.h"
#include "db/RowReader.h"
#include "patients/PatientRegistration.h"
#include "plan/shared/PlanOpening.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <utility>

namespace tesmarin {

namespace {

// This is the KDATE of a plan's working copy: the list shows its RDATE instead and leaves it out
// of latestDate.
const QString workingCopyDate = QStringLiteral("99999999");

// A stored date that is not a real date is shown as it is stored rather than
// stopping the list.
QString longEraText(const QString& ymd) {
    try {
        return formatEraLongOrMonth(ymd);
    } catch (const ConversionError&) {
        return ymd;
    }
}

// Only spaces are removed, and only at the end; leading blanks and other whitespace stay, unlike
// with trimmed().
QString withoutTrailingBlanks(QString text) {
    while (!text.isEmpty() && text.back() == QLatin1Char(' '))
        text.chop(1);
    return text;
}

} // namespace

QString PatientRow::cell(int column) const {
    switch (column) {
    case kColMark:
        return marked ? QStringLiteral("*") : QString();
    case kColDisplayNo:
        return displayNo;
    case kColName:
        return name;
    case kColBirthdayText:
        return birthdayText;
    case kColSexText:
        return sexText;
    case kColDiseaseText:
        return diseaseText;
    case kColDisease:
        // The hidden number columns are empty for a row without a chart number, rather than
        // showing 0.
        return chartNo.isEmpty() ? QString() : QString::number(disease);
    case kColBirthday:
        return birthday;
    case kColChartNo:
        return chartNo;
    case kColSex:
        return chartNo.isEmpty() ? QString() : QString::number(sex);
    default:
        return QString();
    }
}

void sortPatients(PatientRecords& patients, int kind) {
    // SortKbn is the numeric value of the chart number (0 when it is not a number), so "9" sorts
    // before "10"; equal values fall back to text order.
    const auto byNumber = [](const PatientRecord& a, const PatientRecord& b) {
        if (a.SortKbn != b.SortKbn)
            return a.SortKbn < b.SortKbn;
        return QString::compare(a.PATIENT_NO, b.PATIENT_NO, Qt::CaseInsensitive) < 0;
    };
    const auto byText = [](QString PatientRecord::*field) {
        return [field](const PatientRecord& a, const PatientRecord& b) {
            const int order = QString::compare(a.*field, b.*field, Qt::CaseInsensitive);
            if (order != 0)
                return order < 0;
            return a.SortKbn < b.SortKbn;
        };
    };
    // The query usually returns the rows in this order already; checking
    // that costs one comparison per row, moving every record costs far more.
    const auto sortBy = [&patients](const auto& before) {
        // When a sort is needed, stable_sort keeps the query's PATIENT_NO order among rows the
        // comparator treats as equal.
        if (!std::is_sorted(patients.cbegin(), patients.cend(), before))
            std::stable_sort(patients.begin(), patients.end(), before);
    };
    if (kind == kSearchName)
        sortBy(byText(&PatientRecord::PATIENT_NM));
    else if (kind == kSearchKana)
        sortBy(byText(&PatientRecord::PATIENT_KN));
    else
        sortBy(byNumber);
}

namespace {

// The patients of the list, with the columns it shows and sorts by (the
// selection of patients.listAll ... patients.listByKanaName, in the same order): the list
// has no use for the address and telephone columns, and reading them would
// cost as much as the rows it shows.
PatientRecords listedPatients(ClinicStores& clinic, const PatientListRequest& request) {
    const QString text = request.text.trimmed();
    QString condition;
    QString pattern;
    QString otherWidthPattern;
    // An empty search adds no condition and lists every patient.
    if (text.isEmpty()) {
    } else if (request.kind == kSearchName) {
        condition = QStringLiteral(" where \"PATIENT_NM\" like :sData1");
        pattern = QLatin1Char('%') + text + QLatin1Char('%');
    } else if (request.kind == kSearchKana) {
        condition = QStringLiteral(" where \"PATIENT_KN\" like :sData1");
        pattern = QLatin1Char('%') + text + QLatin1Char('%');
    } else {
        // A chart number typed with the input method on ("１２３") finds what
        // the same number typed in half width finds: the number in either
        // width, as stored.
        const QStringList widths = chartNumberWidths(text);
        const auto matching = [&request](const QString& number) {
            // Match mode "1" is a prefix match and "2" a substring match; any other value matches
            // the number through like with no wildcard added.
            return request.matchMode == QLatin1String("1")   ? number + QLatin1Char('%')
                   : request.matchMode == QLatin1String("2") ? QLatin1Char('%') + number + QLatin1Char('%')
                                                             : number;
        };
        // Both placeholders are always bound here. When the number has one width, first and last
        // are the same string and both patterns match the same rows.
        condition = QStringLiteral(" where \"PATIENT_NO\" like :sData1 or \"PATIENT_NO\" like :sData2");
        pattern = matching(widths.first());
        otherWidthPattern = matching(widths.last());
    }
    // The parameter list follows the condition: none without one, sData1 for a name or kana
    // search, and both for a chart number.
    QSqlQuery query = clinic.connection().select(
        QStringLiteral("select \"PATIENT_NO\", \"PATIENT_NM\", \"PATIENT_KN\", \"SEX\", \"BIRTHDAY\", "
                       "\"SYUBYO\" from \"PATIENT\"") +
            condition + QStringLiteral(" order by \"PATIENT_NO\""),
        condition.isEmpty() ? SqlParams{}
        : otherWidthPattern.isEmpty()
            ? SqlParams{{QStringLiteral("sData1"), pattern}}
            : SqlParams{{QStringLiteral("sData1"), pattern}, {QStringLiteral("sData2"), otherWidthPattern}});
    const RowReader row(query);
    PatientRecords patients;
    while (query.next()) {
        // Read as every patient record is read (no trailing blanks; a NULL
        // leaves the field empty).
        PatientRecord& patient = patients.emplace_back();
        row.read("PATIENT_NO", patient.PATIENT_NO);
        row.read("PATIENT_NM", patient.PATIENT_NM);
        row.read("PATIENT_KN", patient.PATIENT_KN);
        row.read("SEX", patient.SEX);
        row.read("BIRTHDAY", patient.BIRTHDAY);
        row.read("SYUBYO", patient.SYUBYO);
        bool number = false;
        // Base 10 reads "0123" as 123, and "A12" fails and gives 0, so every non-numeric number
        // shares key 0 and sorts by text among the others.
        const int sortKey = patient.PATIENT_NO.toInt(&number, 10);
        patient.SortKbn = number ? sortKey : 0;
    }
    return patients;
}

} // namespace

PatientRows buildPatientRows(ClinicStores& clinic, const PatientListRequest& request) {
    PatientRecords patients = listedPatients(clinic, request);
    sortPatients(patients, request.kind);

    // "計画書登録済のみ": the chart numbers that have a plan row, read once
    // instead of one query per patient (the engine compares without
    // trailing blanks, so the set does too).
    QSet<QString> planned;
    if (request.plannedOnly) {
        QStringList numbers;
        clinic.plans.listChartNumbers(0, numbers);
        for (const QString& number : numbers)
            planned.insert(withoutTrailingBlanks(number));
    }

    const int startPos = settings::readInt(settings::param::chartShownFrom);
    const int endPos = settings::readInt(settings::param::chartShownTo);
    // Many patients share a birthday: each date is written out once.
    QHash<QString, QString> birthdayTexts;
    PatientRows rows;
    rows.reserve(patients.size());
    for (const PatientRecord& patient : std::as_const(patients)) {
        if (request.plannedOnly && !planned.contains(withoutTrailingBlanks(patient.PATIENT_NO)))
            continue;
        PatientRow row;
        row.marked = patient.SYUBYO > 0;
        // displayNo is the cut form used only for showing; chartNo keeps the full trimmed number
        // that the other operations receive.
        row.displayNo = cutChartNumber(patient.PATIENT_NO, startPos, endPos);
        row.name = patient.PATIENT_NM;
        // Formats a date only on its first appearance; insert returns the iterator used below.
        auto birthday = birthdayTexts.constFind(patient.BIRTHDAY);
        if (birthday == birthdayTexts.cend())
            birthday = birthdayTexts.insert(patient.BIRTHDAY, formatEraShortOrMonth(patient.BIRTHDAY));
        row.birthdayText = birthday.value();
        // Only SEX 1 and 2 get text; 0 or any other value shows blank.
        row.sexText = patient.SEX == 1   ? QStringLiteral("男")
                      : patient.SEX == 2 ? QStringLiteral("女")
                                         : QString();
        row.diseaseText = diseaseKindName(patient.SYUBYO);
        row.disease = patient.SYUBYO;
        row.birthday = patient.BIRTHDAY;
        row.chartNo = patient.PATIENT_NO.trimmed();
        row.sex = patient.SEX;
        rows.append(std::move(row));
    }
    return rows;
}

PlanListing buildPlanRows(ClinicStores& clinic, const QString& chartNo) {
    StoredPlanList plans;
    clinic.plans.listOfPatient(chartNo, 2, plans);
    PlanListing listing;
    const int total = int(plans.size());
    for (int i = 0; i < total; ++i) {
        const StoredPlan& plan = plans.at(i);
        PlanRow row;
        const bool workingCopy = plan.KDATE == workingCopyDate;
        row.dateText = longEraText(workingCopy ? plan.RDATE : plan.KDATE);
        row.chartNo = plan.PATIENT_NO;
        row.kdate = plan.KDATE;
        // When COUNT is 0 the count is the total minus the index: with 3 plans, the first listed
        // gets 3 and the last gets 1.
        row.count = plan.COUNT != 0 ? plan.COUNT : total - i;
        listing.rows.append(row);
        // The latest date is the largest KDATE by string comparison, skipping the working copy. It
        // stays empty when there are no plans or only a working copy.
        if (!workingCopy && plan.KDATE > listing.latestDate)
            listing.latestDate = plan.KDATE;
    }
    return listing;
}

int configuredRevision() {
    const int revision = settings::readInt(settings::data::formRevision);
    // Any value outside 1..3 falls back to 1; for example, 4 gives 1.
    return revision >= 1 && revision <= 3 ? revision : 1;
}

PlanEditorCall planEditorCallForPatient(ClinicStores& clinic, const PatientRow& row, int revision,
                                        int plansListed) {
    PlanEditorCall call;
    call.chartNo = row.chartNo;
    call.mainDisease = row.disease;
    // The date, mode and count all come from openingOfNewestPlan; the row supplies only the chart
    // number and main disease.
    const NewestPlanOpening newest = openingOfNewestPlan(clinic, row.chartNo, revision, plansListed);
    call.kdate = newest.kdate;
    call.mode = newest.mode;
    call.count = newest.count;
    return call;
}

namespace {
Result refused(const QString& what, const QString& reason) {
    return Result::failure(what + QStringLiteral("\n理由: ") + reason);
}
} // namespace

// The key is chart number plus KDATE, and a failed remove reports the connection's last error as
// the reason.
Result deletePlan(ClinicStores& clinic, const QString& chartNo, const QString& kdate) {
    StoredPlan plan;
    plan.PATIENT_NO = chartNo;
    plan.KDATE = kdate;
    if (!clinic.plans.remove(plan))
        return refused(QStringLiteral("削除できませんでした。"), clinic.connection().lastError());
    return {};
}

Result deletePatient(ClinicStores& clinic, const QString& chartNo) {
    PatientRecord patient;
    patient.PATIENT_NO = chartNo;
    if (!clinic.patients.remove(patient))
        return refused(QStringLiteral("削除できませんでした。"), clinic.connection().lastError());
    return {};
}

Result changeChartNumber(ClinicStores& clinic, const QString& oldNo, const QString& newNo) {
    // The new number in the other width counts as existing too ("１２３"
    // stored, "123" typed), unless it is the patient's own number: moving a
    // number to half width is a change a clinic makes.
    try {
        // The candidates are the number as typed followed by its half- and full-width forms, so
        // the typed form is checked even when it differs from both widths.
        for (const QString& number : QStringList{newNo} + chartNumberWidths(newNo)) {
            PatientRecord existing;
            existing.PATIENT_NO = number;
            // A width form equal to the old number is skipped, while the typed number is always
            // checked. For example, old "１２３" and new "123" give candidates "123", "123" and
            // "１２３", and only "１２３" is skipped, so the change is allowed.
            if (!number.isEmpty() && (number == newNo || number != oldNo) && clinic.patients.find(existing))
                return Result::failure(
                    QStringLiteral("カルテ番号") + number +
                    QStringLiteral("既に存在します。再度ご確認の上、カルテ番号入力願います"));
        }
    } catch (const DbError& error) {
        // A DbError thrown during the checks becomes a refusal with its message; nothing has been
        // changed at that point.
        return refused(QStringLiteral("カルテ番号を変更できませんでした。"), error.message());
    }
    const QDateTime now = Clock::now();
    // Both statements share one parameter set, so the patient and its plans get the same new
    // number and the same stamp.
    const SqlParams params = {
        {QStringLiteral("sData1"), oldNo},
        {QStringLiteral("sData2"), newNo},
        {QStringLiteral("sData3"), stampDate(now)},
        {QStringLiteral("sData4"), stampTime(now)},
    };
    // The statements of patients.changeChartNumber and plans.changeChartNumber, as one unit.
    SqlConnection& connection = clinic.connection();
    // The lambda returns true once both updates have run, so done is false only through
    // inTransaction itself, and then the connection's lastError is the reason.
    const bool done = connection.inTransaction([&] {
        connection.changeUncommitted(
            QStringLiteral("update \"PATIENT\" set \"PATIENT_NO\"=:sData2, "
                           "\"RDATE\"=:sData3, \"RTIME\"=:sData4 where \"PATIENT_NO\"=:sData1"),
            params);
        connection.changeUncommitted(
            QStringLiteral("update \"TESMARIN\" set \"PATIENT_NO\"=:sData2, "
                           "\"RDATE\"=:sData3, \"RTIME\"=:sData4 where \"PATIENT_NO\"=:sData1"),
            params);
        return true;
    });
    if (!done)
        return refused(QStringLiteral("カルテ番号を変更できませんでした。"), connection.lastError());
    return {};
}

StoredPlan blankSheetPlan(const PatientRow& row, int kind) {
    StoredPlan plan;
    plan.PATIENT_NO = row.chartNo;
    // The sheet date is today in long era form, and CNT carries the sheet kind.
    plan.KDATE = formatEraLong(Clock::today());
    plan.CNT = kind;
    plan.PATIENT_NM = row.name;
    // Any sex text other than 女, including blank, is stored as 1.
    plan.SEX = row.sexText == QStringLiteral("女") ? 2 : 1;
    plan.BIRTHDAY = row.birthday;
    // Exactly one of SYUBYO1..3 is set for disease 1, 2 or 3; any other value leaves all three at
    // 0.
    plan.SYUBYO1 = row.disease == 1 ? 1 : 0;
    plan.SYUBYO2 = row.disease == 2 ? 1 : 0;
    plan.SYUBYO3 = row.disease == 3 ? 1 : 0;
    return plan;
}

BulkPrintOutcome runBulkPrint(PatientRows& rows, const std::function<bool(const PatientRow&)>& print,
                              const std::function<void(int row)>& changed,
                              const std::function<bool()>& stopRequested) {
    BulkPrintOutcome outcome;
    for (int i = 0; i < rows.size(); ++i) {
        // The limit is checked at the top of every iteration, for marked and unmarked rows alike.
        // After the 50th sheet, any further row, even an unmarked one, sets stoppedAtLimit; if the
        // 50th sheet was on the last row, the loop simply ends.
        if (outcome.printed >= bulkPrintLimit) {
            outcome.stoppedAtLimit = true;
            break;
        }
        PatientRow& row = rows[i];
        if (!row.marked || row.chartNo.isEmpty())
            continue;
        // The stop question comes only before a printable row, so skipped rows never ask it, and a
        // null stopRequested never cancels.
        if (stopRequested && stopRequested()) {
            outcome.cancelled = true;
            break;
        }
        // A sheet that could not be written keeps its mark, so the next run
        // takes it again.
        if (!print(row)) {
            ++outcome.failed;
            continue;
        }
        ++outcome.printed;
        // The mark is cleared on the caller's rows only after a successful print, and changed
        // receives the row index so that row can be redrawn.
        row.marked = false;
        if (changed)
            changed(i);
    }
    return outcome;
}

QList<int> bulkPrintMarkedRows(const PatientRows& rows) {
    QList<int> marked;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).marked && !rows.at(i).chartNo.isEmpty())
            marked.append(i);
    }
    return marked;
}

int bulkPrintSheetCount(const PatientRows& rows) {
    return std::min(int(bulkPrintMarkedRows(rows).size()), bulkPrintLimit);
}

QString bulkPrintConfirmation(int sheets, int marked, int outsideView) {
    QString text = QStringLiteral("%1枚の計画書を印刷します。").arg(sheets);
    // The remainder note appears only when marked exceeds sheets, for example 73 marked rows with
    // 50 sheets.
    if (marked > sheets)
        text +=
            QStringLiteral("\n（印の付いた%1件のうち、上から%2件です。残りは次回の「一括印刷」で印刷します）")
                .arg(marked)
                .arg(sheets);
    if (outsideView > 0)
        text += QStringLiteral("\nそのうち%1件は一覧の表示されていない行（スクロールした先）にあります。")
                    .arg(outsideView);
    return text + QStringLiteral("\n本当に印刷してもよろしいでしょうか？");
}

QString bulkPrintNothingMarkedMessage() {
    return QStringLiteral("印刷する患者がありません。\n一覧の「印刷」欄に印を付けてください。");
}

QString bulkPrintLimitMessage() {
    return QStringLiteral(
        "５０件印刷しました。一旦、本ソフトを終了させて再度「一括印刷」をクリックしてください。");
}

QString bulkPrintCancelledMessage(int printed, bool pdf, bool previewed) {
    // The preview text replaces the whole message, and pdf is then ignored.
    if (previewed)
        return QStringLiteral("「中止」を押したため、残りの計画書は表示していません。\n"
                              "プレビューした計画書: %1枚（印刷の印を外しました）\n"
                              "まだの患者は印刷の印をそのまま残しています。")
            .arg(printed);
    const QString done =
        pdf ? QStringLiteral("PDFを作成した計画書: %1枚") : QStringLiteral("印刷した計画書: %1枚");
    return QStringLiteral("キャンセルしたため、一括印刷を途中で中止しました。\n") + done.arg(printed) +
           QStringLiteral("（印刷の印を外しました）\nまだの患者は印刷の印をそのまま残しています。");
}

} // namespace tesmarin
