/*
 * Keeps what an editor was opened with and runs the steps both editors share. openPlan stores its
 * arguments and then calls the form's showOpenedPlan, which can use showPlanOfOpening to tick the
 * opening disease for a new plan or to read the stored row into m_plan. The creation date is held
 * twice: once shown in era form, and once carried as formatYmd text under CreationDateStored.
 * Saving, the replacement question and reading back all key on the carried text together with the
 * patient number. prepareNextPlan turns the screen into a follow-on plan that has no row yet.
 */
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

bool PlanEditingScreen::editPlan(const QString& patientNo, const QString& kdate, int count, int disease,
                                 int openKind) {
    openPlan(patientNo, kdate, count, disease, openKind);
    exec();
    // This returns true whatever happened inside the modal loop.
    return true;
}

void PlanEditingScreen::openPlan(const QString& patientNo, const QString& kdate, int count, int disease,
                                 int openKind) {
    m_patientNo = patientNo;
    m_kdate = kdate;
    m_openKind = openKind;
    m_openingDisease = disease;
    m_count = count;
    // The members must be set first, because showOpenedPlan and the steps it calls read them.
    showOpenedPlan();
}

void PlanEditingScreen::addDoctorName(const QString& name, int kind) {
    // The plan is saved all the same; the name is offered again next time.
    const Result added = PlanSaver(m_access).addDoctorName(name, kind);
    if (!added)
        messenger().show(warningTitle(), added.error(), MessageIcon::Warning);
}

void PlanEditingScreen::showToday() {
    showCreationDate(Clock::today());
}

void PlanEditingScreen::showCreationDate(const QDate& date) {
    edit(PlanField::CreationDate)->setText(formatEraLong(date));
    carryText(PlanField::CreationDateStored, formatYmd(date));
}

void PlanEditingScreen::showStoredCreationDate(const QString& kdate, bool shown) {
    QString shownDate;
    if (shown) {
        try {
            // A stored date that does not convert leaves the shown date empty, while the stored
            // text is still carried unchanged.
            shownDate = formatEraLongOfYmd(kdate);
        } catch (const ConversionError&) {
            shownDate.clear();
        }
    }
    edit(PlanField::CreationDate)->setText(shownDate);
    carryText(PlanField::CreationDateStored, kdate);
}

void PlanEditingScreen::chooseCreationDate() {
    DatePickerDialog calendar(this);
    QDate date;
    // The date stays invalid when nothing is chosen, which leaves both the shown and the carried
    // date as they were.
    calendar.ask(date);
    if (date.isValid())
        showCreationDate(date);
}

void PlanEditingScreen::clearMeasuredValues() {
    for (PlanField measured : doSetClearedFields())
        clearField(measured);
}

bool PlanEditingScreen::replacingAgreed(const QString& patientNo, const QString& storedKDate) {
    // The question is asked only when another plan of the patient clashes with the carried date.
    // With no clash the save goes ahead silently.
    return !replacesAnotherPlan(m_access, patientNo, carriedText(PlanField::CreationDateStored).trimmed(),
                                storedKDate) ||
           messenger().ask(confirmTitle(), replacePlanQuestion());
}

void PlanEditingScreen::reportSaveFailure(const Result& saved) {
    QString text = QStringLiteral("登録できませんでした");
    // The reason line is added only when the error has non-blank text.
    if (!saved.error().trimmed().isEmpty())
        text += QStringLiteral("\n理由: ") + saved.error().trimmed();
    messenger().show(warningTitle(), text, MessageIcon::Warning);
}

bool PlanEditingScreen::readBackSaved(const QString& patientNo, StoredPlan& saved) {
    // The plan is reset first so that no value of an earlier read remains. The key is the patient
    // number and the trimmed carried date.
    saved = StoredPlan();
    saved.PATIENT_NO = patientNo;
    saved.KDATE = carriedText(PlanField::CreationDateStored).trimmed();
    return m_access.plans.find(saved);
}

PrintOutput PlanEditingScreen::printOutputOver(PrintOutput output) {
    // Only the parts the caller left unset are filled, so a given parent or question is kept.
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
    // Any openKind other than 1 is treated as a stored plan.
    if (m_openKind == 1) {
        tickOpeningDisease();
        showNewPlan();
    } else if (readOpenedPlan()) {
        showStoredPlan();
    }
}

void PlanEditingScreen::tickOpeningDisease() {
    static constexpr PlanField diseases[] = {PlanField::Diabetes, PlanField::Hypertension,
                                             PlanField::Dyslipidaemia};
    // Values outside 1 to 3 tick nothing. For example, 2 ticks Hypertension.
    if (m_openingDisease >= 1 && m_openingDisease <= 3)
        tick(diseases[m_openingDisease - 1]);
}

bool PlanEditingScreen::readOpenedPlan() {
    m_plan = StoredPlan();
    m_plan.PATIENT_NO = m_patientNo;
    m_plan.KDATE = m_kdate;
    if (!m_access.plans.find(m_plan)) {
        // m_plan is cleared again so a failed lookup leaves no half-filled key. m_storedKDate
        // keeps its previous value.
        m_plan = StoredPlan();
        return false;
    }
    m_storedKDate = m_plan.KDATE;
    return true;
}

bool PlanEditingScreen::saveAndReadBack(StoredPlan& saved) {
    savePlan();
    // The read-back is skipped when savePlan set m_saveFailed.
    return !m_saveFailed && readBack(saved);
}

void PlanEditingScreen::prepareNextPlan() {
    clearMeasuredValues();
    showToday();
    ++m_count;
    m_planStateLabel->setText(continuationLabel(m_count));
    // The next plan has no stored row, so the replacement check afterwards compares against an
    // empty stored date.
    m_storedKDate.clear();
}

} // namespace tesmarin
