/*
 * Drives the opening and saving of one plan. OpenPlan records the key of the plan (patient,
 * creation date, count, disease and kind) and then shows it, and DspSet then runs the dialog
 * modally. readOpenedPlan loads the record for that patient and date into m_plan and remembers the
 * creation date as it was stored. After a save, prepareNextPlan turns the screen into the next
 * plan of the series by emptying the measured values, showing today's date and counting one
 * further.
 */
#include "plan/shared/PlanEditingScreen.h"

#include "core/Clock.h"
#include "db/FBDataAccess.h"
#include "plan/shared/PlanRules.h"
#include "plan/shared/PlanSaver.h"

#include <QLabel>

namespace tesmarin {

PlanEditingScreen::PlanEditingScreen(TFBDataAccess& access, QWidget* parent, TypedListText typedLists)
    : PlanScreen(access, parent, typedLists) {}

bool PlanEditingScreen::DspSet(const QString& pstPatient_No, const QString& pstKDate, int pinCnt, int pinBKbn,
                               int pinKbn) {
    OpenPlan(pstPatient_No, pstKDate, pinCnt, pinBKbn, pinKbn);
    exec();
    // Returns true whatever the dialog's result is.
    return true;
}

void PlanEditingScreen::OpenPlan(const QString& pstPatient_No, const QString& pstKDate, int pinCnt,
                                 int pinBKbn, int pinKbn) {
    mstPatient_No = pstPatient_No;
    mstKDate = pstKDate;
    minKbn = pinKbn;
    minBKbn = pinBKbn;
    minCnt = pinCnt;
    showOpenedPlan();
}

void PlanEditingScreen::SaveDctr(const QString& name, int kind) {
    PlanSaver(m_access).SaveDctr(name, kind);
}

void PlanEditingScreen::showToday() {
    showCreationDate(Clock::today());
}

void PlanEditingScreen::tickOpeningDisease() {
    static const char* const diseases[] = {"CheckBox1", "CheckBox2", "CheckBox3"};
    // Disease kinds 1 to 3 each tick one of three boxes, and any other value ticks none.
    if (minBKbn >= 1 && minBKbn <= 3)
        tick(diseases[minBKbn - 1]);
}

bool PlanEditingScreen::readOpenedPlan() {
    m_plan = TTESMARIN();
    m_plan.PATIENT_NO = mstPatient_No;
    m_plan.KDATE = mstKDate;
    if (!m_access.IFGetTesmarin(m_plan)) {
        // On a failed read the partly filled record is reset, so no key remains in it.
        m_plan = TTESMARIN();
        return false;
    }
    m_storedKDate = m_plan.KDATE;
    return true;
}

bool PlanEditingScreen::saveAndReadBack(TTESMARIN& saved) {
    Toroku();
    // readBack runs only when Toroku left bErr unset.
    return !bErr && readBack(saved);
}

void PlanEditingScreen::prepareNextPlan() {
    clearMeasuredValues();
    showToday();
    ++minCnt;
    m_label31->setText(continuationLabel(minCnt));
    // Drops the creation date that readOpenedPlan stored, because the screen now shows today's
    // date for the next plan.
    m_storedKDate.clear();
}

} // namespace tesmarin
