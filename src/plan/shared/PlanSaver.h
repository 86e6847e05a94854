#pragma once

// Saving a plan (the store side of Toroku), registering doctor names and
// choosing how the doctor field shows, without a window.

#include "core/AppSettings.h"
#include "core/Result.h"
#include "db/ClinicRecords.h"

#include <QString>
#include <QStringList>

namespace tesmarin {

class ClinicStores;

class PlanSaver {
public:
    explicit PlanSaver(ClinicStores& access) : m_access(access) {}

    // Stores the record the screen filled:
    // 1. RDATE/RTIME = now, COUNT = count;
    // 2. in one unit (saveNumberedPlan): marks the patient as having a plan,
    //    sets CNT to the patient's highest CNT + 1, replaces the row of
    //    (PATIENT_NO, KDATE), deletes the patient's working copy when the
    //    plan is dated and stores the main disease on the patient; a failing
    //    step leaves the database as it was, and a unit that meets another
    //    workstation's save is tried again;
    // 3. PARAM/PDF2 = "1" when the PDF box is ticked, else empty.
    // A failure carries the database's reason (it is in the log as well). A
    // settings file that cannot be written does not undo the save: it comes
    // back as a warning.
    Result Toroku(StoredPlan& record, int count, int mainDisease, bool pdfTicked);

    // Registers a name in the doctor table (kind 1 doctor, 2 staff) unless it
    // is empty or already there (also when another workstation adds it at
    // the same moment). A failure carries the reason.
    Result SaveDctr(const QString& name, int kind);

private:
    ClinicStores& m_access;
};

// Whether saving a plan of the patient under kdate would replace another
// stored plan: a row with that date exists and it is not the row the editor
// shows (storedKDate, empty when the editor shows no stored row).
bool replacesAnotherPlan(ClinicStores& access, const QString& patientNo, const QString& kdate,
                         const QString& storedKDate);
// The question asked before such a save.
QString replacePlanQuestion();

// Writes a setting the editors remember after a save; a settings file that
// cannot be written becomes a warning of the result instead of an error.
void rememberSetting(Result& result, const settings::TextSetting& key, const QString& value);
void rememberSetting(Result& result, const settings::FlagSetting& key, bool on);

// Shows the warnings of a result (one message), if any.
void showWarnings(const Result& result, const QString& title);

// A doctor row that the doctor lists offer: a doctor (KBN 1) whose name,
// trimmed, is not empty and does not contain "脈拍".
bool isOfferedDoctor(const DoctorRecord& row);

// The names offered in the doctor choice: doctor rows (KBN 1) whose name,
// trimmed, is not empty and does not contain "脈拍", in table order.
QStringList doctorChoiceNames(const DoctorRecords& rows);

// How the doctor field shows after DoctorSet: the choice list, the text box
// in front of it, or the text box alone.
struct DoctorChoice {
    QStringList names; // the list's entries
    bool listShown = false;
    bool textShown = false; // shown in front of the list (the list is then hidden)
    QString text;           // the text box
    QString listEditText;   // the list's edit text when the text box held a name
    int listIndex = -1;     // the entry chosen
};
DoctorChoice decideDoctorChoice(const DoctorRecords& rows, const QString& textBox);

} // namespace tesmarin
