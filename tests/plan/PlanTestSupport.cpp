/*
 * These helpers let the plan tests work on the clinic database directly and drive the plan screens
 * as a person would. PlanDatabase owns a program folder, its connections and the ClinicStores
 * built on them, and reads and writes patients, plans, doctors, phrases and settings through those
 * stores. Its write helpers use gtest ASSERTs, which end only the helper itself, so a failed write
 * marks the test failed and reports the connection's last error. basicPlan fills in the header
 * fields that a stored plan needs. The widget helpers show a window, type, tab away, click, and
 * use a polling timer to answer modal dialogs. For that timer to work, whenModalShows has to be
 * called before the code that opens the dialog.
 */
#include "PlanTestSupport.h"

#include "core/Settings.h"
#include "support/StoreRows.h"

#include <QAbstractButton>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace tesmarin::test {

// The members are built in declaration order, and clinic is built from dataModule, so in the
// header dataModule has to stay declared before clinic.
PlanDatabase::PlanDatabase() = default;

// The fixed older stamps let a test see when a save has rewritten the patient's RDATE and RTIME.
void PlanDatabase::addPatient(const QString& no, const QString& name, int sex, const QString& birthday,
                              int syubyo) {
    PatientRecord patient;
    patient.PATIENT_NO = no;
    patient.PATIENT_NM = name;
    patient.SEX = sex;
    patient.BIRTHDAY = birthday;
    patient.RDATE = QStringLiteral("20240101");
    patient.RTIME = QStringLiteral("090000");
    patient.SYUBYO = syubyo;
    // As an ASSERT inside a void helper, a failure returns only from addPatient, so the calling
    // test keeps running with its failure recorded.
    ASSERT_TRUE(clinic.patients.insert(patient)) << clinic.connection().lastError().toStdString();
}

std::optional<PatientRecord> PlanDatabase::patient(const QString& no) {
    PatientRecord patient;
    patient.PATIENT_NO = no;
    // find looks the record up by PATIENT_NO and fills in the other fields. When nothing matches,
    // the caller gets nullopt.
    if (!clinic.patients.find(patient))
        return std::nullopt;
    return patient;
}

std::optional<StoredPlan> PlanDatabase::plan(const QString& no, const QString& kdate) {
    StoredPlan plan;
    plan.PATIENT_NO = no;
    plan.KDATE = kdate;
    // A blank kdate such as "  " returns nullopt without querying the store, so no plan is ever
    // reported under an empty date.
    if (kdate.trimmed().isEmpty() || !clinic.plans.find(plan))
        return std::nullopt;
    return plan;
}

StoredPlanList PlanDatabase::plans(const QString& no) {
    StoredPlanList list;
    // listOfPatient fills the list for the patient. A patient with no plans gives an empty list.
    clinic.plans.listOfPatient(no, 1, list);
    return list;
}

void PlanDatabase::storePlan(const StoredPlan& plan) {
    // The stored row goes through test::replacePlan, not through PlanSaver, so serials and patient
    // updates follow whatever that helper does.
    ASSERT_TRUE(test::replacePlan(clinic.plans, plan)) << clinic.connection().lastError().toStdString();
}

void PlanDatabase::addDoctor(int code, const QString& name, int kind) {
    DoctorRecord doctor;
    doctor.DR_CD = code;
    doctor.DR_NM = name;
    doctor.KBN = kind;
    doctor.RDATE = QStringLiteral("20240101");
    doctor.RTIME = QStringLiteral("090000");
    ASSERT_TRUE(test::insertDoctor(clinic.doctors, doctor)) << clinic.connection().lastError().toStdString();
}

DoctorRecords PlanDatabase::doctors() {
    DoctorRecords list;
    clinic.doctors.listAll(list);
    return list;
}

Phrase2024Records PlanDatabase::phrases2024(int kind) {
    Phrase2024Records list;
    clinic.phrases.list2024(kind, list);
    return list;
}

void PlanDatabase::set(const settings::SettingKey& key, const QString& value) {
    settings::writeText(key, value);
}

QString PlanDatabase::setting(const settings::SettingKey& key) {
    return storedSetting(key);
}

void PlanDatabase::exec(const QString& sql) {
    // On failure the report gives the statement, a line break and the connection's last error, so
    // a failing setup line is easy to find.
    ASSERT_TRUE(clinic.connection().change(sql)) << sql.toStdString() << "\n"
                                                 << clinic.connection().lastError().toStdString();
}

StoredPlan basicPlan(const QString& no, const QString& kdate, int count) {
    StoredPlan plan;
    plan.PATIENT_NO = no;
    plan.KDATE = kdate;
    // For the kdate "99999999" PDATE is left empty. For any other kdate PDATE is the same as
    // kdate.
    plan.PDATE = kdate == QLatin1String("99999999") ? QString() : kdate;
    // CNT, RDATE and RTIME hold fixed values that a save is expected to replace, so tests can tell
    // the saver's values apart from these.
    plan.CNT = 1;
    plan.COUNT = count;
    plan.PATIENT_NM = QStringLiteral("山田　花子");
    plan.SEX = 2;
    plan.BIRTHDAY = QStringLiteral("19600315");
    plan.SYUBYO1 = 1;
    plan.RDATE = QStringLiteral("20240401");
    plan.RTIME = QStringLiteral("090000");
    return plan;
}

void showActive(QWidget* screen) {
    screen->show();
    QApplication::setActiveWindow(screen);
    // Both setActiveWindow and activateWindow are called, and the code then waits up to 5000 ms. A
    // failure is only an EXPECT, so the test goes on.
    screen->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(screen, 5000));
}

void typeText(QWidget* field, const QString& text) {
    // Latin letters and digits come as key presses; Japanese text comes as a
    // person's input method delivers it: a committed string.
    qsizetype i = 0;
    // The text is split into runs of characters that are either all below 0x80 or all at or above
    // it. For example, "AB" + "あい" + "12" becomes key clicks for "AB", one commit event for "あい",
    // and key clicks for "12".
    while (i < text.size()) {
        qsizetype end = i;
        // The test is on UTF-16 code units. Both halves of a surrogate pair are at or above 0x80,
        // so a pair never splits across runs.
        const bool ascii = text.at(i).unicode() < 0x80;
        while (end < text.size() && (text.at(end).unicode() < 0x80) == ascii)
            ++end;
        const QString run = text.mid(i, end - i);
        if (ascii) {
            QTest::keyClicks(field, run);
        } else {
            // Each non-ASCII run arrives in a single commit event, as a finished input-method
            // string and not as separate keys.
            QInputMethodEvent commit;
            commit.setCommitString(run);
            QApplication::sendEvent(field, &commit);
        }
        i = end;
    }
}

void typeInto(QWidget* field, const QString& text) {
    ASSERT_NE(field, nullptr);
    // Focus is given with a mouse reason, as if the field had been clicked.
    field->setFocus(Qt::MouseFocusReason);
    // Only a QLineEdit has its text selected first, so typing replaces it. Other widgets take the
    // text at their cursor.
    if (auto* line = qobject_cast<QLineEdit*>(field))
        line->selectAll();
    typeText(field, text);
}

void leave(QWidget* field) {
    ASSERT_NE(field, nullptr);
    // The Tab key is sent to the field passed in, which is expected to be the one that has focus.
    QTest::keyClick(field, Qt::Key_Tab);
}

void click(QWidget* button) {
    ASSERT_NE(button, nullptr);
    // A visible widget gets a real left click. A hidden QAbstractButton is clicked through its
    // API. A hidden widget of any other kind gets nothing.
    if (button->isVisible())
        QTest::mouseClick(button, Qt::LeftButton);
    else if (auto* abstract = qobject_cast<QAbstractButton*>(button))
        abstract->click();
}

void whenModalShows(const std::function<bool(QWidget*)>& matches,
                    const std::function<void(QWidget*)>& action) {
    // The timer has no parent and deletes itself with deleteLater once it matches or times out.
    // The elapsed-time clock is shared through a shared_ptr so the lambda's copies all read the
    // same start.
    auto* timer = new QTimer;
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    // Every 10 ms the timer checks the active modal widget. This runs while the code under test
    // waits inside its own modal loop.
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, started, matches, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && matches(modal)) {
            // The timer stops before action runs, so an action that spins its own event loop
            // cannot make the timer fire again and run the action twice.
            timer->stop();
            timer->deleteLater();
            action(modal);
            return;
        }
        // After 20000 ms the test fails and whatever modal is open is closed, so the code waiting
        // on it can return instead of blocking the run.
        if (started->elapsed() > 20000) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the expected dialog did not show";
            if (modal != nullptr)
                modal->close();
        }
    });
    timer->start();
}

} // namespace tesmarin::test
