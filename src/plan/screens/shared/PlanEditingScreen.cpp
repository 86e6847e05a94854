#include "plan/screens/shared/PlanEditingScreen.h"

#include "core/Clock.h"
#include "core/DateHelpers.h"
#include "core/Errors.h"
#include "core/Messenger.h"
#include "db/ClinicStores.h"
#include "plan/screens/dialogs/DatePickerDialog.h"
#include "plan/shared/PlanRules.h"
#include "plan/shared/PlanSaver.h"

#include <QLabel>
#include <QLineEdit>

namespace tesmarin {

PlanEditingScreen::PlanEditingScreen(ClinicStores& access, QWidget* parent, TypedListText typedLists)
    : PlanScreen(access, parent, typedLists) {}

bool PlanEditingScreen::DspSet(const QString& pstPatient_No, const QString& pstKDate, int pinCnt, int pinBKbn,
                               int pinKbn) {
    OpenPlan(pstPatient_No, pstKDate, pinCnt, pinBKbn, pinKbn);
    exec();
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
    // The plan is saved all the same; the name is offered again next time.
    const Result added = PlanSaver(m_access).SaveDctr(name, kind);
    if (!added)
        messenger().show(warningTitle(), added.error(), MessageIcon::Warning);
}

void PlanEditingScreen::showToday() {
    showCreationDate(Clock::today());
}

void PlanEditingScreen::showCreationDate(const QDate& date) {
    edit(PlanField::CreationDate)->setText(formatEraLong(date));
    edit(PlanField::CreationDateStored)->setText(formatYmd(date));
}

void PlanEditingScreen::showStoredCreationDate(const QString& kdate, bool shown) {
    QString shownDate;
    if (shown) {
        try {
            shownDate = formatEraLongOfYmd(kdate);
        } catch (const ConversionError&) {
            shownDate.clear();
        }
    }
    edit(PlanField::CreationDate)->setText(shownDate);
    edit(PlanField::CreationDateStored)->setText(kdate);
}

void PlanEditingScreen::chooseCreationDate() {
    DatePickerDialog calendar(this);
    QDate date;
    calendar.DspSet(date);
    if (date.isValid())
        showCreationDate(date);
}

void PlanEditingScreen::clearMeasuredValues() {
    for (PlanField measured : doSetClearedFields())
        edit(measured)->clear();
}

bool PlanEditingScreen::replacingAgreed(const QString& patientNo, const QString& storedKDate) {
    return !replacesAnotherPlan(m_access, patientNo, edit(PlanField::CreationDateStored)->text().trimmed(),
                                storedKDate) ||
           messenger().ask(confirmTitle(), replacePlanQuestion());
}

void PlanEditingScreen::reportSaveFailure(const Result& saved) {
    QString text = QStringLiteral("登録できませんでした");
    if (!saved.error().trimmed().isEmpty())
        text += QStringLiteral("\n理由: ") + saved.error().trimmed();
    messenger().show(warningTitle(), text, MessageIcon::Warning);
}

bool PlanEditingScreen::readBackSaved(const QString& patientNo, StoredPlan& saved) {
    saved = StoredPlan();
    saved.PATIENT_NO = patientNo;
    saved.KDATE = edit(PlanField::CreationDateStored)->text().trimmed();
    return m_access.plans.find(saved);
}

PrintOutput PlanEditingScreen::printOutputOver(PrintOutput output) {
    if (output.dialogParent == nullptr)
        output.dialogParent = this;
    // A text that does not fit its box even in the smallest print is named
    // before anything is printed, so that it can be shortened first.
    if (!output.confirmCutText) {
        output.confirmCutText = [](const QStringList& labels, bool pdf) {
            return messenger().ask(warningTitle(), cutTextQuestion(labels, pdf));
        };
    }
    return output;
}

void PlanEditingScreen::showPlanOfOpening() {
    if (minKbn == 1) {
        tickOpeningDisease();
        NewData();
    } else if (readOpenedPlan()) {
        showStoredPlan();
    }
}

void PlanEditingScreen::tickOpeningDisease() {
    static constexpr PlanField diseases[] = {PlanField::Diabetes, PlanField::Hypertension,
                                             PlanField::Dyslipidaemia};
    if (minBKbn >= 1 && minBKbn <= 3)
        tick(diseases[minBKbn - 1]);
}

bool PlanEditingScreen::readOpenedPlan() {
    m_plan = StoredPlan();
    m_plan.PATIENT_NO = mstPatient_No;
    m_plan.KDATE = mstKDate;
    if (!m_access.plans.find(m_plan)) {
        m_plan = StoredPlan();
        return false;
    }
    m_storedKDate = m_plan.KDATE;
    return true;
}

bool PlanEditingScreen::saveAndReadBack(StoredPlan& saved) {
    Toroku();
    return !bErr && readBack(saved);
}

void PlanEditingScreen::prepareNextPlan() {
    clearMeasuredValues();
    showToday();
    ++minCnt;
    m_label31->setText(continuationLabel(minCnt));
    m_storedKDate.clear();
}

} // namespace tesmarin
