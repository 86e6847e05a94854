// Registration of a patient by hand (NewPatientDialog) and its birthday rule.

#include "PatientTestSupport.h"
#include "core/Clock.h"
#include "db/ClinicStores.h"
#include "patients/PatientRegistration.h"
#include "patients/screens/NewPatientDialog.h"
#include "patients/screens/PatientGrid.h"
#include "patients/screens/PatientSelectionWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tesmarin;
using namespace tesmarin::test;

// Checks birthdayYmd against a table. The era index, year, month and day become yyyymmdd text.
// Each rejected case below (bad day, month 13, three-digit year, blank year, no era, non-digit
// year) yields an empty text.
TEST(birthdayYmd, EraNumberAndTwoDigitPartsMakeTheBirthday) {
    struct Case {
        int era;
        const char* yy;
        const char* mm;
        const char* dd;
        const char* expected;
    };
    // The rows show the era mapping by example: index 2 with year 35 gives 1960, index 3 with year
    // 2 gives 1990, and index 4 with year 6 gives 2024. So year 1 is each era's first year, and 明治
    // 1 is 1868.
    const Case cases[] = {
        {0, "1", "9", "8", "18680908"},       // 明治 is accepted
        {2, "35", "4", "5", "19600405"},      // one-digit month and day get a leading 0
        {3, " 2 ", " 02 ", "28", "19900228"}, // trimmed parts
        {3, "2", "2", "29", ""},              // 1990 is not a leap year
        {3, "4", "2", "29", "19920229"},
        {4, "6", "12", "31", "20241231"},
        {2, "35", "13", "1", ""}, // no 13th month
        {2, "355", "1", "1", ""}, // three digits
        {2, "", "1", "1", ""},
        {-1, "35", "1", "1", ""}, // no era chosen
        {2, "3a", "1", "1", ""},
    };
    for (const Case& c : cases) {
        // One loop runs every row, so the trace tags a failure with that case's inputs.
        SCOPED_TRACE(std::to_string(c.era) + " " + c.yy + " " + c.mm + " " + c.dd);
        EXPECT_EQ(birthdayYmd(c.era, QLatin1String(c.yy), QLatin1String(c.mm), QLatin1String(c.dd)),
                  QLatin1String(c.expected));
    }
}

namespace {

class Registration : public PatientDatabaseTest {
protected:
    // Every input is set directly with setText or setCurrentIndex, so no input method handling
    // runs. The kana box always gets a padded value, and the stored record later shows it trimmed.
    void fill(NewPatientDialog& dialog, const char* no, const char* name, int sex, int era, const char* yy,
              const char* mm, const char* dd) {
        child<QLineEdit>(dialog, "edtChartNo").setText(QString::fromUtf8(no));
        child<QLineEdit>(dialog, "edtName").setText(QString::fromUtf8(name));
        child<QLineEdit>(dialog, "edtKana").setText(QStringLiteral(" ヤマダ "));
        child<QComboBox>(dialog, "cmbSex").setCurrentIndex(sex);
        child<QComboBox>(dialog, "cmbEra").setCurrentIndex(era);
        child<QLineEdit>(dialog, "edtYear").setText(QLatin1String(yy));
        child<QLineEdit>(dialog, "edtMonth").setText(QLatin1String(mm));
        child<QLineEdit>(dialog, "edtDay").setText(QLatin1String(dd));
    }

    RecordingMessenger messages;
    // The RDATE 20240601 and RTIME 083015 checked on the stored patient come from this fixed time.
    FixedClock clock{QDateTime(QDate(2024, 6, 1), QTime(8, 30, 15))};
};

} // namespace

TEST_F(Registration, ChecksTheInputAndStoresThePatient) {
    addPatient(QStringLiteral("500"), QStringLiteral("既存"));
    NewPatientDialog dialog(clinic());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("新規患者登録"));
    // Both boxes start with no choice. As the steps show, an unchosen era blocks registration,
    // while an unchosen sex is stored as SEX 0 (patient 502).
    EXPECT_EQ(child<QComboBox>(dialog, "cmbEra").currentIndex(), -1);
    EXPECT_EQ(child<QComboBox>(dialog, "cmbSex").currentIndex(), -1);

    struct Step {
        const char* no;
        const char* name;
        int sex;
        int era;
        const char* yy;
        const char* mm;
        const char* dd;
        const char* message;
    };
    // The steps reuse the same open dialog. Six inputs are refused as blank, out of range or
    // existing, then a 25-character number is refused for the 20-character limit, and three
    // registrations succeed.
    const Step steps[] = {
        {"", "山田　太郎", 0, 2, "35", "4", "5", "未入力箇所があります"},
        {"501", "", 0, 2, "35", "4", "5", "未入力箇所があります"},
        {"501", "山田　太郎", 0, -1, "35", "4", "5", "未入力箇所があります"},
        {"501", "山田　太郎", 0, 2, "35", "4", "", "未入力箇所があります"},
        {"501", "山田　太郎", 0, 2, "35", "14", "5", "日付の入力に誤りがあります。"},
        {"500", "山田　太郎", 0, 2, "35", "4", "5", "既に存在します"},
        // Longer than the chart-number column: refused, never cut.
        {"1234567890123456789012345", "山田　太郎", 0, 2, "35", "4", "5",
         "カルテ番号は20文字以内で入力してください。"},
        {"12345678901234567890", "二十桁", 0, 2, "35", "4", "5", "登録完了しました。"},
        {" 501 ", " 山田　太郎 ", 1, 2, "35", "4", "5", "登録完了しました。"},
        {"502", "明治　生", -1, 0, "1", "1", "1", "登録完了しました。"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.message);
        messages.clear();
        fill(dialog, step.no, step.name, step.sex, step.era, step.yy, step.mm, step.dd);
        child<QPushButton>(dialog, "btnRegister").click();
        EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(step.message)});
        // The dialog stays open even after a successful registration, ready for the next patient.
        EXPECT_TRUE(dialog.isVisible()); // the dialog stays open
    }

    // The padded " 501 " step was stored under 501 with its name trimmed. Sex index 1 became SEX
    // 2, and index -1 became 0 for patient 502, so the stored value is the index plus one.
    const PatientRecord stored = patient(QStringLiteral("501"));
    EXPECT_EQ(stored.PATIENT_NM, QStringLiteral("山田　太郎"));
    EXPECT_EQ(stored.PATIENT_KN, QStringLiteral("ヤマダ"));
    EXPECT_EQ(stored.SEX, 2);
    EXPECT_EQ(stored.BIRTHDAY, QStringLiteral("19600405"));
    EXPECT_EQ(stored.RDATE, QStringLiteral("20240601"));
    EXPECT_EQ(stored.RTIME, QStringLiteral("083015"));
    EXPECT_EQ(stored.SYUBYO, 0);
    const PatientRecord meiji = patient(QStringLiteral("502"));
    EXPECT_EQ(meiji.BIRTHDAY, QStringLiteral("18680101"));
    EXPECT_EQ(meiji.SEX, 0);
    // The refused step with the existing number 500 left the earlier patient as it was.
    EXPECT_EQ(patient(QStringLiteral("500")).PATIENT_NM, QStringLiteral("既存"));
    EXPECT_EQ(patient(QStringLiteral("12345678901234567890")).PATIENT_NM, QStringLiteral("二十桁"));
    // The four are 500, the twenty-digit number, 501 and 502. None of the seven refused steps
    // stored anything.
    EXPECT_EQ(patientCount(), 4);
    // The name boxes hold what their columns hold.
    EXPECT_EQ(child<QLineEdit>(dialog, "edtName").maxLength(), 100);
    EXPECT_EQ(child<QLineEdit>(dialog, "edtKana").maxLength(), 100);
}

// Chart numbers that differ only in digit width count as the same number. Typing either width of a
// stored number is refused, with the longer message when the stored one has the other width.
TEST_F(Registration, AChartNumberStoredInTheOtherWidthIsRefusedAsExisting) {
    // Stored in full width (an earlier registration) and in half width.
    addPatient(QStringLiteral("７００"), QStringLiteral("全角"));
    addPatient(QStringLiteral("800"), QStringLiteral("半角"));
    NewPatientDialog dialog(clinic());
    dialog.show();
    const QString otherWidth =
        QStringLiteral("既に存在します（全角と半角の違いだけのカルテ番号で登録されています）");
    struct Step {
        QString typed;
        QString message;
    };
    // "700" meets the stored ７００ of the other width. ８００ becomes 800 in the box and meets 800
    // itself, so only the plain message appears. 7000 matches neither.
    const Step steps[] = {
        {QStringLiteral("700"), otherWidth},
        // The box keeps full-width digits in half width: "７００" is 700.
        {QStringLiteral("７００"), otherWidth},
        {QStringLiteral("８００"), QStringLiteral("既に存在します")},
        {QStringLiteral("7000"), QStringLiteral("登録完了しました。")},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.typed.toStdString());
        messages.clear();
        // fill leaves the chart-number box empty, and its text then arrives as a committed
        // input-method string. That is the path on which full-width digits become half width.
        fill(dialog, "", "山田　太郎", 0, 2, "35", "4", "5");
        commitText(child<QLineEdit>(dialog, "edtChartNo"), step.typed);
        child<QPushButton>(dialog, "btnRegister").click();
        EXPECT_EQ(messages.texts(), QStringList{step.message});
    }
    // Only 7000 was added to the two stored patients.
    EXPECT_EQ(patientCount(), 3);
    // The logic refuses either width whatever the box did.
    NewPatientInput input;
    input.chartNo = QStringLiteral("８００");
    input.name = QStringLiteral("山田　太郎");
    input.eraIndex = 2;
    input.year = QStringLiteral("35");
    input.month = QStringLiteral("4");
    input.day = QStringLiteral("5");
    EXPECT_EQ(registerPatient(clinic(), input), RegistrationResult::ExistsInOtherWidth);
}

// The age label changes when the day box loses focus. Born 1960-06-02 and measured on 2024-06-01,
// the patient is 63 because the birthday has not yet come. An impossible 31 June shows the date
// warning instead.
TEST_F(Registration, LeavingTheDayBoxShowsTheAgeOrTheDateWarning) {
    NewPatientDialog dialog(clinic());
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    fill(dialog, "1", "a", 0, 2, "35", "6", "2");
    auto& day = child<QLineEdit>(dialog, "edtDay");
    auto& label = child<QLabel>(dialog, "lblAge");
    EXPECT_EQ(label.text(), QStringLiteral("日生（　　　　才）"));

    // Focus goes first to the day box and then to another field, so the day box sees a focus-out.
    day.setFocus(Qt::OtherFocusReason);
    child<QLineEdit>(dialog, "edtName").setFocus(Qt::TabFocusReason);
    EXPECT_EQ(label.text(), QStringLiteral("日生（　63才） "));
    EXPECT_TRUE(messages.entries().isEmpty());

    day.setText(QStringLiteral("31"));
    day.setFocus(Qt::OtherFocusReason);
    child<QLineEdit>(dialog, "edtName").setFocus(Qt::TabFocusReason);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("日付の入力に誤りがあります。")});
}

// whenModal is armed before registerNewPatient opens the dialog. The callback registers and closes
// it, and the window then rebuilds its list, now counting one patient.
TEST_F(Registration, NewFromTheSelectionScreenRegistersAndTheListShowsThePatient) {
    PatientSelectionWindow screen(access);
    screen.show();
    EXPECT_EQ(screen.countText(), QStringLiteral("0"));
    whenModal<NewPatientDialog>([this](NewPatientDialog& dialog) {
        fill(dialog, "777", "新規　患者", 0, 3, "5", "5", "5");
        child<QPushButton>(dialog, "btnRegister").click();
        child<QPushButton>(dialog, "btnClose").click();
    });
    screen.registerNewPatient();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("登録完了しました。")});
    EXPECT_EQ(screen.countText(), QStringLiteral("1"));
    EXPECT_EQ(screen.patientModel().cellText(0, 3), QStringLiteral("新規　患者"));
    // Era index 3 with year 5 is 1993, shown in the list as H05.05.05.
    EXPECT_EQ(screen.patientModel().cellText(0, 4), QStringLiteral("H05.05.05"));
}

// Enter with the register button focused stores the patient and Escape closes the dialog.
// Full-width digits committed by an input method end up half width in the stored record.
TEST_F(Registration, EnterStoresLikeTheFocusedButtonAndFullWidthDigitsAreKept) {
    NewPatientDialog dialog(clinic());
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    EXPECT_TRUE(child<QPushButton>(dialog, "btnRegister").isDefault());
    // Full-width digits as an input method types them.
    fill(dialog, "", "全角　数字", 0, 2, "", "", "");
    // Each part goes through commitText, so ３５, １２ and ０５ reach the stored birthday as 19601205
    // with era index 2.
    commitText(child<QLineEdit>(dialog, "edtChartNo"), QStringLiteral("６０１"));
    commitText(child<QLineEdit>(dialog, "edtYear"), QStringLiteral("３５"));
    commitText(child<QLineEdit>(dialog, "edtMonth"), QStringLiteral("１２"));
    commitText(child<QLineEdit>(dialog, "edtDay"), QStringLiteral("０５"));
    EXPECT_EQ(child<QLineEdit>(dialog, "edtChartNo").text(), QStringLiteral("601"));
    // Enter with "新規登録" focused stores the patient.
    child<QPushButton>(dialog, "btnRegister").setFocus();
    QTest::keyClick(&child<QPushButton>(dialog, "btnRegister"), Qt::Key_Return);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("登録完了しました。")});
    const PatientRecord stored = patient(QStringLiteral("601"));
    EXPECT_EQ(stored.PATIENT_NM, QStringLiteral("全角　数字"));
    EXPECT_EQ(stored.BIRTHDAY, QStringLiteral("19601205"));

    // Escape presses "閉じる".
    QTest::keyClick(&child<QLineEdit>(dialog, "edtName"), Qt::Key_Escape);
    // Escape sent to a line edit still closes the dialog.
    EXPECT_FALSE(dialog.isVisible());
}
