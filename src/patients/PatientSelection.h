#pragma once

#include "core/Result.h"
#include "db/ClinicRecords.h"

#include <QList>
#include <QString>
#include <functional>

namespace tesmarin {

class ClinicStores;
// The logic behind the patient selection screen (PatientSelectionWindow): building the
// patient and plan lists, deleting and renumbering, the walk of the bulk print
// (the printing itself is in PatientPrinting.h).
// The screen keeps the operation names and calls these.

// Columns of the patient grid (column 0 is empty and hidden).
enum PatientColumn : int {
    kColMark = 1,         // "印刷": "*" or blank
    kColDisplayNo = 2,    // "カルテ番号": the chart number as displayed
    kColName = 3,         // "患者氏名"
    kColBirthdayText = 4, // "生年月日": R06.04.01
    kColSexText = 5,      // "性別": 男 / 女 / blank
    kColDiseaseText = 6,  // "主病"
    kColDisease = 7,      // hidden: SYUBYO as a number
    kColBirthday = 8,     // hidden: BIRTHDAY as stored
    kColChartNo = 9,      // hidden: PATIENT_NO as stored, trimmed
    kColSex = 10,         // hidden: SEX as a number
    kPatientColumnCount = 11,
};

// Search kinds of the selector: 0 カルテ番号, 1 漢字氏名, 2 ５０音順.
enum SearchKind : int {
    kSearchChartNumber = 0,
    kSearchName = 1,
    kSearchKana = 2,
};

// One row of the patient grid.
struct PatientRow {
    bool marked = false;
    QString displayNo;
    QString name;
    QString birthdayText;
    QString sexText;
    QString diseaseText;
    int disease = 0;
    QString birthday;
    QString chartNo;
    int sex = 0;

    // The cell text of a column as the grid holds it ("*" in column 1 of a
    // marked row; numbers as text in the hidden columns).
    QString cell(int column) const;
};
using PatientRows = QList<PatientRow>;

// What fillList reads and how.
struct PatientListRequest {
    int kind = kSearchChartNumber;
    QString text;                            // the search box; trimmed here
    QString matchMode = QStringLiteral("2"); // "1" 前方一致, "2" 部分一致
    bool plannedOnly = false;                // "計画書登録済のみ"
};

// Sorts as the grid lists: kind 0 by SortKbn, ties by chart number as text
// without regard to case; kind 1 by name, kind 2 by kana name (both without
// regard to case), ties by SortKbn.
void sortPatients(PatientRecords& patients, int kind);

// fillList without the grid: reads, sorts, filters and converts the
// patients. Display cuts (PARAM/STARTPOS, PARAM/ENDPOS) are read once.
// A patient with a main disease starts marked.
PatientRows buildPatientRows(ClinicStores& clinic, const PatientListRequest& request);

// One row of the plan grid.
struct PlanRow {
    QString dateText; // 令和06年04月01日 (the registration date for the working copy)
    QString chartNo;
    QString kdate; // as stored
    int count = 0; // COUNT, or the position from the oldest when COUNT is 0
};

struct PlanListing {
    QList<PlanRow> rows; // newest first
    // The latest creation date among the plans other than the working copy;
    // empty when there is none.
    QString latestDate;
};

// fillPlanList without the grid.
PlanListing buildPlanRows(ClinicStores& clinic, const QString& chartNo);

// What opening the plan editor from a patient row passes.
struct PlanEditorCall {
    QString chartNo;
    QString kdate; // empty for a new plan
    int count = 0;
    int mainDisease = 0;
    int mode = 1; // 1 new, 2 stored
};

// The editor of the revision in Data/VERSION (1 = 2022, 2 = 2024, 3 = 2026;
// 1 when unset or not a number).
int configuredRevision();

// Double-click on a patient row: mode 1 and no date when the patient has no
// plan; otherwise mode 2 with the KDATE of plans.latestDateAndCount (the working
// copy first). The count is the number of plans listed (2022 editor) or the
// COUNT of that plan (2024 and 2026 editors).
PlanEditorCall planEditorCallForPatient(ClinicStores& clinic, const PatientRow& row, int revision,
                                        int plansListed);

// deletePlan: deletes the plan with the key. A failure carries the message
// for the user with the database's reason.
Result deletePlan(ClinicStores& clinic, const QString& chartNo, const QString& kdate);

// deletePatient: deletes the patient row only (the plans stay).
Result deletePatient(ClinicStores& clinic, const QString& chartNo);

// changeChartNumber: moves the patient and all of the patient's plans to the new
// number in one unit (both rows stamped with now), so a failure leaves both
// under the old number. Refused, with nothing changed, when a patient with
// the new number exists or the database refuses; the failure carries the
// message for the user.
Result changeChartNumber(ClinicStores& clinic, const QString& oldNo, const QString& newNo);

// The blank sheet of one patient for "一括印刷" (kind 1 first sheet, 2
// continuation); printBlankSheet (PatientPrinting.h) prints it.
StoredPlan blankSheetPlan(const PatientRow& row, int kind);

// The walk of "一括印刷" over the rows: marked rows are printed in order and
// their marks cleared; before a row, when 50 sheets have been printed in
// this run, the walk stops (stoppedAtLimit: the caller shows
// bulkPrintLimitMessage). print returns whether the sheet was printed: a
// sheet that was not (its PDF could not be written, the printer failed)
// keeps its mark and is counted as failed. changed is told about each
// cleared mark. stopRequested, asked before each sheet, ends the walk there
// (cancelled): the sheets printed so far keep their marks cleared and are
// counted, the rest keep their marks. The walk shows nothing itself, so it
// can run beside the window.
struct BulkPrintOutcome {
    int printed = 0;
    int failed = 0;
    bool stoppedAtLimit = false;
    bool cancelled = false;
};
constexpr int bulkPrintLimit = 50;
BulkPrintOutcome runBulkPrint(PatientRows& rows, const std::function<bool(const PatientRow&)>& print,
                              const std::function<void(int row)>& changed,
                              const std::function<bool()>& stopRequested = {});
// The number of sheets a walk over the rows would print: the marked rows
// with a chart number, at most bulkPrintLimit.
int bulkPrintSheetCount(const PatientRows& rows);
// The rows with a sheet to print (marked, with a chart number), in order,
// however many.
QList<int> bulkPrintMarkedRows(const PatientRows& rows);
// The last question before the walk: the sheets this run prints (sheets),
// the marked rows in all (marked; those beyond bulkPrintLimit wait for the
// next run) and how many of this run's rows lie outside the visible part of
// the list (outsideView), then "本当に印刷してもよろしいでしょうか？".
QString bulkPrintConfirmation(int sheets, int marked, int outsideView);
// The word when no row is marked for a sheet.
QString bulkPrintNothingMarkedMessage();
// The warning of a walk that stopped at bulkPrintLimit.
QString bulkPrintLimitMessage();
// The closing word of a walk stopped with "キャンセル" (or "中止" in the
// preview) after printed sheets (pdf: the sheets were written as PDF files;
// previewed: they were shown one by one in the preview).
QString bulkPrintCancelledMessage(int printed, bool pdf, bool previewed = false);

} // namespace tesmarin
