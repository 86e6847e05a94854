/*
 * Stores a finished plan and what goes with it, and decides how the doctor field shows, without
 * any window. PlanSaver::Toroku numbers and stamps the record, saves it and, only after a
 * successful save, updates the patient and removes the working copy. SaveDctr adds a new doctor or
 * staff name. The free functions decide whether a save would replace another plan and which names
 * and controls the doctor field offers.
 */
#include "plan/PlanSaver.h"

#include "core/Clock.h"
#include "core/Settings.h"
#include "db/FBDataAccess.h"
#include "plan/PlanRules.h"

namespace tesmarin {

bool PlanSaver::Toroku(TTESMARIN& record, int count, int mainDisease, bool pdfTicked) {
    m_lastError.clear();
    const QDateTime now = Clock::now();
    // The new CNT is one above the patient's highest stored CNT, read before the save; RDATE and
    // RTIME come from one reading of the clock, so they match.
    record.CNT = m_access.IFGetMaxTesmarin(record.PATIENT_NO) + 1;
    record.RDATE = now.toString(QStringLiteral("yyyyMMdd"));
    record.RTIME = now.toString(QStringLiteral("HHmmss"));
    record.COUNT = count;

    const bool saved = m_access.IFSaveTesmarin(record);
    if (saved) {
        m_access.IFUpdPatient(record.PATIENT_NO);
        // The working-copy row is deleted only when the saved plan is not itself dated as the
        // working copy, so saving a working copy never deletes itself.
        if (record.KDATE != workingCopyDate()) {
            TTESMARIN workingCopy;
            workingCopy.PATIENT_NO = record.PATIENT_NO;
            workingCopy.KDATE = workingCopyDate();
            m_access.IFDelTesmarin(workingCopy);
        }
        m_access.IFUpdPatient2(record.PATIENT_NO, mainDisease);
    } else {
        // m_lastError is cleared at the start of each call and is set only here, so after a
        // successful save it is empty.
        m_lastError = m_access.connection().lastError();
    }

    // The PDF setting is written whether or not the plan was stored.
    IFWriteIniStr(QStringLiteral("PARAM"), QStringLiteral("PDF2"),
                  pdfTicked ? QStringLiteral("1") : QString());
    return saved;
}

bool replacesAnotherPlan(TFBDataAccess& access, const QString& patientNo, const QString& kdate,
                         const QString& storedKDate) {
    // Saving under the date of the row the editor already shows is an overwrite of that row, so no
    // question is needed.
    if (kdate == storedKDate)
        return false;
    TTESMARIN other;
    other.PATIENT_NO = patientNo;
    other.KDATE = kdate;
    return access.IFGetTesmarin(other);
}

QString replacePlanQuestion() {
    return QStringLiteral("同じ作成日の計画書があります。置き換えますか？");
}

// Names are trimmed before checking and storing. The new DR_CD is one above the highest stored
// code.
void PlanSaver::SaveDctr(const QString& name, int kind) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || m_access.IFChkDoctor(trimmed))
        return;
    const QDateTime now = Clock::now();
    TDoctor doctor;
    doctor.DR_CD = m_access.IFGetMaxDoctor() + 1;
    doctor.DR_NM = trimmed;
    doctor.KBN = kind;
    doctor.RDATE = now.toString(QStringLiteral("yyyyMMdd"));
    doctor.RTIME = now.toString(QStringLiteral("HHmmss"));
    m_access.IFInsDoctor(doctor);
}

bool isOfferedDoctor(const TDoctor& row) {
    const QString name = row.DR_NM.trimmed();
    return row.KBN == 1 && !name.isEmpty() && !name.contains(QStringLiteral("脈拍"));
}

QStringList doctorChoiceNames(const TDoctorList& rows) {
    QStringList names;
    for (const TDoctor& row : rows) {
        if (isOfferedDoctor(row))
            names.append(row.DR_NM.trimmed());
    }
    return names;
}

// A filled text box is shown and copied into the list's edit text. With a blank box, one offered
// name fills the box and shows it in front; two or more choose the first entry in the list. With
// no offered names, for example when every row is staff, the text box is shown empty and the list
// is hidden.
DoctorChoice decideDoctorChoice(const TDoctorList& rows, const QString& textBox) {
    DoctorChoice choice;
    choice.names = doctorChoiceNames(rows);
    choice.listShown = !rows.isEmpty();
    choice.text = textBox;
    if (!textBox.trimmed().isEmpty()) {
        choice.listEditText = textBox;
    } else {
        if (!choice.names.isEmpty())
            choice.listIndex = 0;
        if (choice.names.size() < 2) {
            choice.text = choice.names.value(0);
            choice.textShown = true;
        }
    }
    if (!choice.listShown && !choice.textShown)
        choice.textShown = true;
    if (choice.textShown)
        choice.listShown = false;
    return choice;
}

} // namespace tesmarin
