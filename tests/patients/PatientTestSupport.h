#pragma once

// Helpers of the patient selection tests: an installed program folder with
// the shared access objects set up as the main menu does, patients, plans
// and master disease names written into the real databases, and a way to
// work a modal dialog that a button opens.

#include "DbTestSupport.h"
#include "db/ClinicRecords.h"
#include "db/Connections.h"
#include "db/SharedAccess.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace tesmarin::test {

class PatientDatabaseTest : public ::testing::Test {
protected:
    PatientDatabaseTest();
    ~PatientDatabaseTest() override;

    ClinicStores& clinic();
    MasterStore& master();

    void addPatient(const QString& no, const QString& name = QStringLiteral("患者"), int mainDisease = 0,
                    const QString& kana = QString(), int sex = 1,
                    const QString& birthday = QStringLiteral("19600415"));
    void addPlan(const QString& no, const QString& kdate, int count = 0,
                 const QString& rdate = QStringLiteral("20240401"));
    // A disease name of the master with its lifestyle-disease kind.
    void addDisease(const QString& code, int kind);
    PatientRecord patient(const QString& no);
    QStringList planDates(const QString& no);
    int patientCount();

    InstalledFolder folder;
    Connections dataModule;
    SharedAccess access{dataModule};
};

// The lines of a CP932 log file without their date and time.
QStringList logTextsOf(const QString& path);

// Runs act on the next modal dialog of type Dialog once it is shown (the
// dialog is opened by whatever the caller does next). Fails the test when no
// such dialog appears within a few seconds.
template <typename Dialog> void whenModal(std::function<void(Dialog&)> act) {
    auto* timer = new QTimer;
    auto* tries = new int(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
        auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            if (++*tries > 500) {
                ADD_FAILURE() << "the expected dialog did not appear";
                timer->stop();
                timer->deleteLater();
                delete tries;
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        delete tries;
        act(*dialog);
    });
    timer->start();
}

// A child widget by object name; fails the test when it is missing.
template <typename Widget> Widget& child(QWidget& parent, const char* name) {
    auto* widget = parent.findChild<Widget*>(QLatin1String(name));
    if (widget == nullptr)
        throw std::runtime_error(std::string("no child ") + name);
    return *widget;
}

// Text as an input method delivers it to the focused field: one committed
// string (full-width digits among them).
inline void commitText(QWidget& field, const QString& text) {
    field.setFocus();
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(&field, &commit);
}

} // namespace tesmarin::test
