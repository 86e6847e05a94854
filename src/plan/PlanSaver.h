#pragma once

// Saving a plan (the store side of Toroku), registering doctor names and
// choosing how the doctor field shows, without a window.

#include "db/ClinicRecords.h"

#include <QString>
#include <QStringList>

namespace tesmarin {

class TFBDataAccess;

class PlanSaver {
public:
    explicit PlanSaver(TFBDataAccess& access) : m_access(access) {}

    // Stores the record the screen filled:
    // 1. CNT = the patient's highest CNT + 1, RDATE/RTIME = now, COUNT = count;
    // 2. replaces the row of (PATIENT_NO, KDATE) in one unit, so a failed
    //    insert keeps the stored plan;
    // 3. only when that succeeded: marks the patient as having a plan, deletes
    //    the patient's working copy when the plan is dated, stores the main
    //    disease on the patient;
    // 4. PARAM/PDF2 = "1" when the PDF box is ticked, else empty.
    // False when the plan was not stored; lastError() then holds the
    // database's reason (it is in the log as well).
    bool Toroku(TTESMARIN& record, int count, int mainDisease, bool pdfTicked);
    QString lastError() const { return m_lastError; }

    // Registers a name in the doctor table (kind 1 doctor, 2 staff) unless it
    // is empty or already there.
    void SaveDctr(const QString& name, int kind);

private:
    TFBDataAccess& m_access;
    QString m_lastError;
};

// Whether saving a plan of the patient under kdate would replace another
// stored plan: a row with that date exists and it is not the row the editor
// shows (storedKDate, empty when the editor shows no stored row).
bool replacesAnotherPlan(TFBDataAccess& access, const QString& patientNo, const QString& kdate,
                         const QString& storedKDate);
// The question asked before such a save.
QString replacePlanQuestion();

// A doctor row that the doctor lists offer: a doctor (KBN 1) whose name,
// trimmed, is not empty and does not contain "脈拍".
bool isOfferedDoctor(const TDoctor& row);

// The names offered in the doctor choice: doctor rows (KBN 1) whose name,
// trimmed, is not empty and does not contain "脈拍", in table order.
QStringList doctorChoiceNames(const TDoctorList& rows);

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
DoctorChoice decideDoctorChoice(const TDoctorList& rows, const QString& textBox);

} // namespace tesmarin
