// The patient selection screen (PatientSelectionWindow) on the offscreen platform, with
// real databases; messages and questions go through the recording seam.

#include "PatientTestSupport.h"
#include "PdfTools.h"
#include "core/AppSettings.h"
#include "core/Clock.h"
#include "core/Settings.h"
#include "db/ClinicStores.h"
#include "db/Connections.h"
#include "db/FirebirdDatabase.h"
#include "db/SqlConnection.h"
#include "patients/screens/PatientChangeDialogs.h"
#include "patients/screens/PatientGrid.h"
#include "patients/screens/PatientSelectionWindow.h"
#include "print/screens/PrintJob.h"
#include "ui/FileDialog.h"
#include "ui/LongWorkRunner.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <memory>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

// Fixture for the selection window. open() builds a window on the shared access and on services,
// whose hooks (plan editor, printer output) a test may replace before opening. messages records
// every message and hands out the answers queued for questions.
class SelectionScreen : public PatientDatabaseTest {
protected:
    std::unique_ptr<PatientSelectionWindow> open() {
        // Returned as a unique_ptr so a test can hold more than one window, as the planned-only
        // part of a later test does. Each window is destroyed at the end of its scope.
        auto screen = std::make_unique<PatientSelectionWindow>(access, services);
        screen->show();
        return screen;
    }

    // Reads one model column row by row, including the single blank row of an empty list. That is
    // why one test drops empty cells before comparing.
    QStringList column(PatientSelectionWindow& screen, int col) {
        QStringList cells;
        for (int row = 0; row < screen.patientModel().rowCount(); ++row)
            cells.append(screen.patientModel().cellText(row, col));
        return cells;
    }

    int rowOf(PatientSelectionWindow& screen, const QString& chartNo) {
        // Gives -1 when the number is not in the full chart-number column; the cut display column
        // is not searched.
        return int(column(screen, kColChartNo).indexOf(chartNo));
    }

    // Clicks a cell of the patient grid with the mouse.
    void clickCell(PatientSelectionWindow& screen, int row, int col) {
        PatientGridView& grid = screen.patientGrid();
        // Clicks the centre of the cell's visual rectangle on the viewport, so the cell must be on
        // screen. The click goes through the grid's own mouse handling, which the mark toggle test
        // depends on.
        const QRect rect = grid.visualRect(grid.model()->index(row, col));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, rect.center());
    }

    // はい to the three questions of "一括印刷".
    void answerBulkPrintQuestions() {
        // Three questions come before a run: the print-order question, the first-or-continuing
        // sheet question (はい picks 初回用) and the final count confirmation.
        for (int i = 0; i < 3; ++i)
            messages.queueAnswer(true);
    }
    // The screen ready for "一括印刷": "PDF出力" as given, the questions
    // answered.
    std::unique_ptr<PatientSelectionWindow> openForBulkPrint(bool pdf) {
        auto screen = open();
        // With chkPdf checked, the sheets go to files in the PDF folder instead of the printer.
        child<QCheckBox>(*screen, "chkPdf").setChecked(pdf);
        answerBulkPrintQuestions();
        return screen;
    }
    // Printing in the given mode (PARAM/PRINT) goes to printer, which
    // writes its pages into a PDF file at path.
    void printWith(QPrinter& printer, const QString& path, const QString& mode) {
        // The printer writes a PDF at path, so its output can be read back, or fails to open when
        // the folder is missing. As the tests use it, mode "1" prints directly, "2" previews, and
        // "0" and "3" output nothing.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        services.printOutput.printer = &printer;
        settings::writeText(settings::param::printMode, mode);
    }

    RecordingMessenger messages;
    PatientScreenServices services;
};

} // namespace

// An empty database still gives one blank row with no patient behind it, since patientAt returns
// nullptr, and the count box reads 0.
TEST_F(SelectionScreen, EmptyDatabaseShowsOneBlankRowAndCountZeroInTheGridLayout) {
    auto screen = open();
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("患者選択"));
    PatientGridModel& model = screen->patientModel();
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.patientAt(0), nullptr);
    for (int col = 0; col < kPatientColumnCount; ++col)
        EXPECT_EQ(model.cellText(0, col), QString());
    EXPECT_EQ(screen->countText(), QStringLiteral("0"));

    // Titles, widths, hidden columns and row height of the grid.
    const QStringList titles = {QString(),
                                QStringLiteral("印刷"),
                                QStringLiteral("カルテ番号"),
                                QStringLiteral("患者氏名"),
                                QStringLiteral("生年月日"),
                                QStringLiteral("性別"),
                                QStringLiteral("主病")};
    PatientGridView& grid = screen->patientGrid();
    // Column 0 and every column from kColDisease on are hidden. The shown columns 1 to
    // kColDiseaseText carry the titles and fixed widths below.
    for (int col = 0; col < kPatientColumnCount; ++col) {
        const bool hidden = col == 0 || col >= kColDisease;
        EXPECT_EQ(grid.isColumnHidden(col), hidden) << col;
        if (col < titles.size()) {
            EXPECT_EQ(model.headerData(col, Qt::Horizontal, Qt::DisplayRole).toString(), titles.at(col));
        }
    }
    const int widths[] = {0, 35, 80, 150, 90, 35, 110};
    for (int col = 1; col <= kColDiseaseText; ++col)
        EXPECT_EQ(grid.columnWidth(col), widths[col]) << col;
    EXPECT_EQ(grid.rowHeight(0), 20);

    // The plan grid starts with one row and shows only its date column. Columns 2 to 4 hold the
    // chart number, KDATE and count, as the plan grid test reads them.
    QTableWidget& plans = screen->planGrid();
    EXPECT_EQ(plans.rowCount(), 1);
    EXPECT_EQ(plans.horizontalHeaderItem(1)->text(), QStringLiteral("作成日"));
    EXPECT_EQ(plans.columnWidth(1), 160);
    for (int col : {0, 2, 3, 4})
        EXPECT_TRUE(plans.isColumnHidden(col)) << col;
}

// The count box follows the grid: when the list cannot be read again (the
// screen's connection was cut by the server), the grid is empty and so is
// the count, instead of the number of the list that is gone.
TEST_F(SelectionScreen, CountFollowsTheGridWhenTheListCannotBeRead) {
    addPatient(QStringLiteral("1"), QStringLiteral("山田　太郎"), 1, QStringLiteral("ヤマダタロウ"), 1,
               QStringLiteral("19600415"));
    addPatient(QStringLiteral("2"), QStringLiteral("佐藤　花子"), 2, QString(), 2,
               QStringLiteral("19700101"));
    auto screen = open();
    ASSERT_EQ(screen->countText(), QStringLiteral("2"));

    // Another connection ends every other attachment of the database, as a
    // server that drops its clients does.
    const FirebirdCredentials credentials = firebirdCredentialsFromSettings();
    // This second connection exists only to run the delete below, and its own error log is off.
    SqlConnection admin(QStringLiteral("QIBASE"), QStringLiteral("cut"));
    admin.setErrorLog(ErrorLog::off());
    ASSERT_TRUE(admin.open(folder.clinicPath(), credentials.user, credentials.password,
                           firebirdConnectOptions(credentials.role)))
        << admin.openError().toStdString();
    // Deleting rows of Firebird's monitoring table MON$ATTACHMENTS ends those attachments, the
    // screen's among them. The CURRENT_CONNECTION condition keeps this one alive to run the
    // statement.
    ASSERT_TRUE(admin.change(
        QStringLiteral("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> CURRENT_CONNECTION")))
        << admin.lastError().toStdString();

    bool failed = false;
    // fillList lets the failure out as an exception. What is checked afterwards is that the grid
    // holds no patient and the count box is empty.
    try {
        screen->fillList(kSearchChartNumber);
    } catch (const std::exception&) {
        failed = true;
    }
    EXPECT_TRUE(failed) << "the cut connection went unnoticed";
    EXPECT_EQ(screen->countText(), QString());
    EXPECT_EQ(screen->patientModel().patientAt(0), nullptr);

    // The next search reads the list again and counts it.
    screen->fillList(kSearchChartNumber);
    // A second fillList reads the two patients again, so a failed read leaves the screen able to
    // search once more.
    EXPECT_EQ(screen->countText(), QStringLiteral("2"));
}

// Patients 1 to 3 have main diseases 1 to 3 and start marked '*'; patient 4 with main disease 0
// does not. Birthdays show in era form: 19600415 as S35.04.15 and 20190501 as R01.05.01. An empty
// birthday and sex 0 give blank cells.
TEST_F(SelectionScreen, RowsShowThePatientAndStartMarkedWhenTheyHaveAMainDisease) {
    addPatient(QStringLiteral("1"), QStringLiteral("山田　太郎"), 1, QStringLiteral("ヤマダタロウ"), 1,
               QStringLiteral("19600415"));
    addPatient(QStringLiteral("2"), QStringLiteral("佐藤　花子"), 2, QString(), 2,
               QStringLiteral("20190501"));
    addPatient(QStringLiteral("3"), QStringLiteral("鈴木　一"), 3, QString(), 0, QString());
    addPatient(QStringLiteral("4"), QStringLiteral("田中　二郎"), 0, QString(), 1,
               QStringLiteral("19450815"));
    auto screen = open();

    const PatientGridModel& model = screen->patientModel();
    ASSERT_EQ(model.rowCount(), 4);
    // Each expected row covers every column, hidden ones too. After the disease text come the
    // disease code, the raw birthday, a repeat of the chart number, and the sex code.
    const QStringList expected[] = {
        {QString(), QStringLiteral("*"), QStringLiteral("1"), QStringLiteral("山田　太郎"),
         QStringLiteral("S35.04.15"), QStringLiteral("男"), QStringLiteral("糖尿病"), QStringLiteral("1"),
         QStringLiteral("19600415"), QStringLiteral("1"), QStringLiteral("1")},
        {QString(), QStringLiteral("*"), QStringLiteral("2"), QStringLiteral("佐藤　花子"),
         QStringLiteral("R01.05.01"), QStringLiteral("女"), QStringLiteral("高血圧症"), QStringLiteral("2"),
         QStringLiteral("20190501"), QStringLiteral("2"), QStringLiteral("2")},
        {QString(), QStringLiteral("*"), QStringLiteral("3"), QStringLiteral("鈴木　一"), QString(),
         QString(), QStringLiteral("脂質異常症"), QStringLiteral("3"), QString(), QStringLiteral("3"),
         QStringLiteral("0")},
        {QString(), QString(), QStringLiteral("4"), QStringLiteral("田中　二郎"), QStringLiteral("S20.08.15"),
         QStringLiteral("男"), QString(), QStringLiteral("0"), QStringLiteral("19450815"),
         QStringLiteral("4"), QStringLiteral("1")},
    };
    for (int row = 0; row < 4; ++row) {
        QStringList cells;
        for (int col = 0; col < kPatientColumnCount; ++col)
            cells.append(model.cellText(row, col));
        // After the text cells, the mark column is checked again through CheckStateRole, because
        // it is drawn as a check box.
        EXPECT_EQ(cells, expected[row]) << row;
        // The mark is drawn as a check box.
        EXPECT_EQ(model.data(model.index(row, kColMark), Qt::CheckStateRole).toInt(),
                  row < 3 ? Qt::Checked : Qt::Unchecked);
    }
    EXPECT_EQ(screen->countText(), QStringLiteral("4"));
}

// Numbers sort by value, and equal values such as 007 and 7 sort as text. A1, which has no numeric
// value, comes first.
TEST_F(SelectionScreen, ChartNumbersSortByTheirValueThenAsText) {
    for (const char* no : {"10", "9", "A1", "007", "7"})
        addPatient(QLatin1String(no));
    auto screen = open();
    EXPECT_EQ(column(*screen, kColDisplayNo),
              (QStringList{QStringLiteral("A1"), QStringLiteral("007"), QStringLiteral("7"),
                           QStringLiteral("9"), QStringLiteral("10")}));
}

TEST_F(SelectionScreen, NameAndKanaSearchesSortByTheirTextThenByNumber) {
    addPatient(QStringLiteral("3"), QStringLiteral("佐藤　花子"), 0, QStringLiteral("サトウハナコ"));
    addPatient(QStringLiteral("2"), QStringLiteral("佐藤　一"), 0, QStringLiteral("サトウハジメ"));
    addPatient(QStringLiteral("1"), QStringLiteral("山田　佐藤"), 0, QStringLiteral("ヤマダサトウ"));
    addPatient(QStringLiteral("4"), QStringLiteral("佐藤　花子"), 0, QStringLiteral("サトウハナコ"));
    addPatient(QStringLiteral("5"), QStringLiteral("鈴木"), 0, QStringLiteral("スズキ"));
    auto screen = open();
    auto& kind = child<QComboBox>(*screen, "cmbSearchKind");
    auto& box = child<QLineEdit>(*screen, "edtSearch");

    kind.setCurrentIndex(kSearchName);
    box.setText(QStringLiteral("佐藤"));
    screen->searchPatients();
    EXPECT_EQ(column(*screen, kColChartNo), (QStringList{QStringLiteral("2"), QStringLiteral("3"),
                                                         QStringLiteral("4"), QStringLiteral("1")}));
    EXPECT_EQ(box.text(), QString()); // the search clears the box
    EXPECT_EQ(screen->countText(), QStringLiteral("4"));

    kind.setCurrentIndex(kSearchKana);
    box.setText(QStringLiteral("サトウ"));
    screen->searchPatients();
    EXPECT_EQ(column(*screen, kColChartNo), (QStringList{QStringLiteral("2"), QStringLiteral("3"),
                                                         QStringLiteral("4"), QStringLiteral("1")}));

    // A name search without text asks for one and changes nothing.
    kind.setCurrentIndex(kSearchName);
    // With the name kind and an empty box, the screen shows a prompt and keeps the previous list
    // and its count of 4.
    screen->searchPatients();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("何か文字を入れてください。")});
    EXPECT_EQ(screen->countText(), QStringLiteral("4"));
}

// Mode "1" matches from the start, so "12" finds only 123. Mode "2" matches anywhere and finds 012
// and 123. Any other value searches like "2" and is written back as "2" when the window closes.
TEST_F(SelectionScreen, ChartNumberSearchFollowsTheMatchModeAndWritesItBackOnClosing) {
    for (const char* no : {"123", "012", "9"})
        addPatient(QLatin1String(no));
    struct Case {
        const char* knsk;
        QStringList found;
    };
    const Case cases[] = {
        {"1", {QStringLiteral("123")}},
        {"2", {QStringLiteral("012"), QStringLiteral("123")}},
        {"x", {QStringLiteral("012"), QStringLiteral("123")}}, // not a number: 部分一致
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.knsk);
        settings::writeText(settings::param::chartSearchMode, QLatin1String(c.knsk));
        // Each case writes the mode, opens its own window, and closes it so the mode is written
        // back before the stored setting is read.
        auto screen = open();
        // No kind chosen yet: the search takes カルテ番号.
        child<QLineEdit>(*screen, "edtSearch").setText(QStringLiteral("12"));
        screen->searchPatients();
        EXPECT_EQ(child<QComboBox>(*screen, "cmbSearchKind").currentIndex(), kSearchChartNumber);
        EXPECT_EQ(column(*screen, kColChartNo), c.found);
        screen->close();
        EXPECT_EQ(test::storedSetting(settings::param::chartSearchMode),
                  QLatin1String(c.knsk) == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("2"));
    }
}

// Typed and stored numbers are compared with full-width digits and letters folded to half width.
// 123, １２３ and the mixed １2３ find the same three patients, ５１ from the start finds ５１２３, Ａ１ finds
// A12, and ７７ finds nothing.
TEST_F(SelectionScreen, AChartNumberTypedInFullWidthFindsWhatTheHalfWidthNumberFinds) {
    // One number stored in full width, as an old registration may have kept it.
    for (const QString& no : {QStringLiteral("123"), QStringLiteral("1234"), QStringLiteral("５１２３"),
                              QStringLiteral("99"), QStringLiteral("A12")})
        addPatient(no);
    struct Case {
        const char* knsk;
        QString typed;
        QStringList found;
    };
    const QStringList partly = {QStringLiteral("123"), QStringLiteral("1234"), QStringLiteral("５１２３")};
    const QStringList fromStart = {QStringLiteral("123"), QStringLiteral("1234")};
    const Case cases[] = {
        {"2", QStringLiteral("123"), partly},
        {"2", QStringLiteral("１２３"), partly},
        {"2", QStringLiteral("１2３"), partly},
        {"1", QStringLiteral("１２３"), fromStart},
        {"1", QStringLiteral("５１"), {QStringLiteral("５１２３")}},
        {"2", QStringLiteral("Ａ１"), {QStringLiteral("A12")}},
        {"2", QStringLiteral("７７"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + " " + c.knsk);
        settings::writeText(settings::param::chartSearchMode, QLatin1String(c.knsk));
        auto screen = open();
        child<QLineEdit>(*screen, "edtSearch").setText(c.typed);
        screen->searchPatients();
        // Empty cells are dropped, since an empty result still has its blank row, and both lists
        // are sorted, so only the set found is compared.
        QStringList found = column(*screen, kColChartNo);
        found.removeAll(QString());
        std::sort(found.begin(), found.end());
        QStringList expected = c.found;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected);
        EXPECT_EQ(screen->countText(), QString::number(c.found.size()));
        screen->close();
    }
}

// Only patients 1 and 3 have plans. Patient 3 has two, one with KDATE 99999999, yet is listed and
// counted once. The second click brings back all four.
TEST_F(SelectionScreen, PlannedOnlyListsPatientsWithAPlanAndCountsThem) {
    for (const char* no : {"1", "2", "3", "4"})
        addPatient(QLatin1String(no));
    addPlan(QStringLiteral("1"), QStringLiteral("20240401"));
    addPlan(QStringLiteral("3"), QStringLiteral("99999999"));
    addPlan(QStringLiteral("3"), QStringLiteral("20240501"));
    auto screen = open();
    auto& plannedOnly = child<QCheckBox>(*screen, "chkPlannedOnly");

    QTest::mouseClick(&plannedOnly, Qt::LeftButton);
    ASSERT_TRUE(plannedOnly.isChecked());
    EXPECT_EQ(column(*screen, kColChartNo), (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    EXPECT_EQ(screen->countText(), QStringLiteral("2"));

    QTest::mouseClick(&plannedOnly, Qt::LeftButton);
    EXPECT_EQ(screen->countText(), QStringLiteral("4"));
}

// Characters are counted from 1, so positions 3 to 6 of 0123456789 show as 2345. The full
// chart-number column keeps the whole number.
TEST_F(SelectionScreen, DisplayCutShowsCharactersThreeToSix) {
    addPatient(QStringLiteral("0123456789"));
    settings::writeText(settings::param::chartShownFrom, QStringLiteral("3"));
    settings::writeText(settings::param::chartShownTo, QStringLiteral("6"));
    auto screen = open();
    EXPECT_EQ(screen->patientModel().cellText(0, kColDisplayNo), QStringLiteral("2345"));
    EXPECT_EQ(screen->patientModel().cellText(0, kColChartNo), QStringLiteral("0123456789"));
}

// Plans are listed newest first. The KDATE 99999999 plan is dated by its RDATE 20240620, so it
// comes first. The count column shows COUNT when it is set, else the plan's position from the
// oldest: 1 for April, 2 for May, 4 for the 99999999 plan.
TEST_F(SelectionScreen, PlanGridListsNewestFirstWithTheCountRule) {
    addPatient(QStringLiteral("55"));
    addPlan(QStringLiteral("55"), QStringLiteral("20240401"), 0);
    addPlan(QStringLiteral("55"), QStringLiteral("20240501"), 0);
    addPlan(QStringLiteral("55"), QStringLiteral("20240601"), 5);
    addPlan(QStringLiteral("55"), QStringLiteral("99999999"), 0, QStringLiteral("20240620"));
    auto screen = open();

    // A click on the patient row fills the plan grid for that patient.
    clickCell(*screen, 0, kColName);

    QTableWidget& plans = screen->planGrid();
    ASSERT_EQ(plans.rowCount(), 4);
    const QStringList dates = {QStringLiteral("令和06年06月20日"), QStringLiteral("令和06年06月01日"),
                               QStringLiteral("令和06年05月01日"), QStringLiteral("令和06年04月01日")};
    const QStringList kdates = {QStringLiteral("99999999"), QStringLiteral("20240601"),
                                QStringLiteral("20240501"), QStringLiteral("20240401")};
    const QStringList counts = {QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("2"),
                                QStringLiteral("1")};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(plans.item(row, 1)->text(), dates.at(row));
        EXPECT_EQ(plans.item(row, 2)->text(), QStringLiteral("55"));
        EXPECT_EQ(plans.item(row, 3)->text(), kdates.at(row));
        EXPECT_EQ(plans.item(row, 4)->text(), counts.at(row));
    }
    // latestDate skips the 99999999 plan and keeps the newest real KDATE.
    EXPECT_EQ(screen->planListing().latestDate, QStringLiteral("20240601"));
}

namespace {
struct EditorCase {
    int revision;
    int expectedCount; // 2022: plans listed; 2024/2026: COUNT of the plan opened
};
// Runs the editor test once for each revision given by INSTANTIATE_TEST_SUITE_P below.
class OpeningTheEditor : public SelectionScreen, public ::testing::WithParamInterface<EditorCase> {};
} // namespace

// A double click on patient 77 opens the KDATE 99999999 plan in mode 2 with the main disease. On
// its first call the hook saves a dated plan. The plan grid then shows three rows, so the plans
// were read again after the editor returned.
TEST_P(OpeningTheEditor, PatientWithAWorkingCopyOpensItAndTheListsAreRebuiltAfterwards) {
    settings::writeText(settings::data::formRevision, QString::number(GetParam().revision));
    addPatient(QStringLiteral("77"), QStringLiteral("作業中"), 2);
    addPatient(QStringLiteral("78"), QStringLiteral("計画なし"), 3);
    addPlan(QStringLiteral("77"), QStringLiteral("20240401"), 1);
    addPlan(QStringLiteral("77"), QStringLiteral("99999999"), 7);
    // Each call is kept with its revision so the three openings below can be checked in order.
    QList<std::pair<int, PlanEditorCall>> calls;
    services.openPlanEditor = [&](QWidget*, SharedAccess&, int revision, const PlanEditorCall& call) {
        calls.append({revision, call});
        // The first editor saves a dated plan meanwhile.
        if (calls.size() == 1)
            addPlan(call.chartNo, QStringLiteral("20240901"), 2);
    };
    auto screen = open();

    const int row = rowOf(*screen, QStringLiteral("77"));
    clickCell(*screen, row, kColName);
    const QRect cell = screen->patientGrid().visualRect(screen->patientModel().index(row, kColName));
    QTest::mouseDClick(screen->patientGrid().viewport(), Qt::LeftButton, {}, cell.center());

    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.first().first, GetParam().revision);
    const PlanEditorCall& call = calls.first().second;
    EXPECT_EQ(call.chartNo, QStringLiteral("77"));
    EXPECT_EQ(call.kdate, QStringLiteral("99999999"));
    EXPECT_EQ(call.mode, 2);
    EXPECT_EQ(call.count, GetParam().expectedCount);
    EXPECT_EQ(call.mainDisease, 2);
    // The plan grid shows the patient's plans as they are now.
    EXPECT_EQ(screen->planGrid().rowCount(), 3);

    // A patient without plans opens a new one.
    screen->onPatientDoubleClicked(rowOf(*screen, QStringLiteral("78")));
    // Patient 78 has no plans, so the editor opens in mode 1 with an empty KDATE, count 0 and main
    // disease 3.
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls.last().second.kdate, QString());
    EXPECT_EQ(calls.last().second.mode, 1);
    EXPECT_EQ(calls.last().second.count, 0);
    EXPECT_EQ(calls.last().second.mainDisease, 3);

    // A plan row opens that plan with its count and no main disease.
    screen->onPatientClicked(rowOf(*screen, QStringLiteral("77")), kColName);
    // onPatientClicked first makes 77 current so the plan grid lists its three plans. Row 2 is the
    // KDATE 20240401 plan, which opens with its COUNT 1 and main disease 0.
    screen->onPlanDoubleClicked(2);
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls.last().second.chartNo, QStringLiteral("77"));
    EXPECT_EQ(calls.last().second.kdate, QStringLiteral("20240401"));
    EXPECT_EQ(calls.last().second.count, 1);
    EXPECT_EQ(calls.last().second.mainDisease, 0);
    EXPECT_EQ(calls.last().second.mode, 2);
}

// Revision 1 expects the two plans listed; revisions 2 and 3 expect COUNT 7 of the opened plan.
INSTANTIATE_TEST_SUITE_P(Revisions, OpeningTheEditor,
                         ::testing::Values(EditorCase{1, 2}, EditorCase{2, 7}, EditorCase{3, 7}));

// services.openPlanEditor is never set here. Neither double click opens anything or shows a
// message, and the list is unchanged.
TEST_F(SelectionScreen, WithoutEditorsDoubleClickOpensNothing) {
    addPatient(QStringLiteral("1"));
    auto screen = open();
    screen->onPatientDoubleClicked(0);
    screen->onPlanDoubleClicked(0);
    EXPECT_TRUE(messages.entries().isEmpty());
    EXPECT_EQ(screen->countText(), QStringLiteral("1"));
}

// Patients with main disease 0 start unmarked. The first mark-column click after a rebuild only
// selects the row, and later clicks on the same cell toggle the mark.
TEST_F(SelectionScreen, MarkToggleSkipsTheFirstClickAfterARebuildAndKeyboardMoves) {
    for (const char* no : {"1", "2", "3"})
        addPatient(QLatin1String(no));
    auto screen = open();
    const PatientGridModel& model = screen->patientModel();

    clickCell(*screen, 0, kColMark); // first click after the rebuild: selects only
    EXPECT_FALSE(model.rows().at(0).marked);
    EXPECT_EQ(screen->selectedChartNo(), QStringLiteral("1"));
    clickCell(*screen, 0, kColMark);
    EXPECT_TRUE(model.rows().at(0).marked);
    clickCell(*screen, 0, kColMark);
    EXPECT_FALSE(model.rows().at(0).marked);

    // The arrow keys move the selection and the plan grid follows, without
    // touching any mark.
    addPlan(QStringLiteral("2"), QStringLiteral("20240401"));
    // Patient 2's plan was added after the screen opened, so finding it in the plan listing after
    // the arrow key shows the plans are read on each move.
    screen->patientGrid().setFocus();
    QTest::keyClick(screen->patientGrid().viewport(), Qt::Key_Down);
    EXPECT_EQ(screen->selectedChartNo(), QStringLiteral("2"));
    EXPECT_EQ(screen->planListing().rows.size(), 1);
    for (const PatientRow& row : model.rows())
        EXPECT_FALSE(row.marked);

    // A click on another column never toggles.
    clickCell(*screen, 2, kColName);
    // Clicking the name column of row 2 selects that row and leaves its mark unset.
    EXPECT_FALSE(model.rows().at(2).marked);
}

// One notch is an angle delta of 120, and -120 scrolls down. The grid moves the scroll bar value
// by one per notch, so three notches give 3, and no current index is set.
TEST_F(SelectionScreen, WheelScrollsOneRowPerNotch) {
    for (int i = 1; i <= 200; ++i)
        addPatient(QString::number(i));
    auto screen = open();
    PatientGridView& grid = screen->patientGrid();
    ASSERT_EQ(grid.verticalScrollBar()->value(), 0);
    const QPointF at = grid.viewport()->rect().center();
    QWheelEvent down(at, grid.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid.viewport(), &down);
    EXPECT_EQ(grid.verticalScrollBar()->value(), 1);
    QApplication::sendEvent(grid.viewport(), &down);
    QApplication::sendEvent(grid.viewport(), &down);
    EXPECT_EQ(grid.verticalScrollBar()->value(), 3);
    EXPECT_FALSE(grid.currentIndex().isValid()); // the selection did not move
}

// Patient 2 has no main disease and starts unmarked. 全て選択 marks both rows and becomes 全て解除, and a
// second click clears both.
TEST_F(SelectionScreen, SelectAllAndClearAllToggleTheCaption) {
    addPatient(QStringLiteral("1"), QStringLiteral("a"), 1);
    addPatient(QStringLiteral("2"), QStringLiteral("b"), 0);
    auto screen = open();
    auto& selectAll = child<QPushButton>(*screen, "btnSelectAll");
    EXPECT_EQ(selectAll.text(), QStringLiteral("全て選択"));
    selectAll.click();
    EXPECT_EQ(column(*screen, kColMark), (QStringList{QStringLiteral("*"), QStringLiteral("*")}));
    EXPECT_EQ(selectAll.text(), QStringLiteral("全て解除"));
    selectAll.click();
    EXPECT_EQ(column(*screen, kColMark), (QStringList{QString(), QString()}));
    EXPECT_EQ(selectAll.text(), QStringLiteral("全て選択"));
}

// The plan grid is newest first, so row 0 is the 20240501 plan and the question names its date. No
// keeps both plans; Yes deletes it, confirms, and leaves one row.
TEST_F(SelectionScreen, DeletingAPlanAsksWithItsDate) {
    addPatient(QStringLiteral("5"));
    addPlan(QStringLiteral("5"), QStringLiteral("20240401"));
    addPlan(QStringLiteral("5"), QStringLiteral("20240501"));
    auto screen = open();
    clickCell(*screen, 0, kColName);
    screen->planGrid().setCurrentCell(0, 1);

    // The answer is queued before the click that asks the question.
    messages.queueAnswer(false);
    screen->onDeletePlanClicked();
    EXPECT_EQ(planDates(QStringLiteral("5")).size(), 2);

    messages.queueAnswer(true);
    screen->onDeletePlanClicked();
    EXPECT_EQ(planDates(QStringLiteral("5")), QStringList{QStringLiteral("20240401")});
    EXPECT_EQ(messages.texts(),
              (QStringList{QStringLiteral("令和06年05月01日の内容を削除してもよろしいでしょうか？"),
                           QStringLiteral("令和06年05月01日の内容を削除してもよろしいでしょうか？"),
                           QStringLiteral("削除完了しました。")}));
    EXPECT_EQ(screen->planGrid().rowCount(), 1);
}

// Deleting a patient through PatientChangeDialog removes the patient row only. The plan under the
// same chart number stays in the plan table.
TEST_F(SelectionScreen, DeletingAPatientKeepsThePlans) {
    addPatient(QStringLiteral("8"), QStringLiteral("削除　太郎"));
    addPlan(QStringLiteral("8"), QStringLiteral("20240401"));
    auto screen = open();
    screen->patientGrid().setCurrentIndex(screen->patientModel().index(0, kColName));

    for (const bool yes : {false, true}) {
        messages.queueAnswer(yes);
        // whenModal is armed again on each pass, because its timer is removed after the first
        // dialog it handles.
        whenModal<PatientChangeDialog>([](PatientChangeDialog& dialog) {
            child<QPushButton>(dialog, "btnDeletePatient").click();
            // Answered "No", the dialog stays open.
            if (dialog.isVisible())
                child<QPushButton>(dialog, "btnClose").click();
        });
        // editSelectedPatient acts on the grid's current row, so that row is set again before each
        // pass.
        screen->patientGrid().setCurrentIndex(screen->patientModel().index(0, kColName));
        screen->editSelectedPatient();
        EXPECT_EQ(patientCount(), yes ? 0 : 1);
    }
    EXPECT_EQ(messages.texts(),
              (QStringList{QStringLiteral("カルテ番号 8 削除　太郎様を削除してもよろしいでしょうか？"),
                           QStringLiteral("カルテ番号 8 削除　太郎様を削除してもよろしいでしょうか？"),
                           QStringLiteral("削除完了しました。")}));
    EXPECT_EQ(planDates(QStringLiteral("8")), QStringList{QStringLiteral("20240401")});
    EXPECT_EQ(screen->countText(), QStringLiteral("0"));
}

// Showing characters 3 to 7 makes AA12345 and BB12345 both display as 12345. The delete has to
// find the patient by the hidden full number: the question names BB12345, and only AA12345 remains
// listed.
TEST_F(SelectionScreen, WithADisplayCutTheStoredNumberIdentifiesThePatientToDelete) {
    // Both numbers show as "12345".
    addPatient(QStringLiteral("AA12345"), QStringLiteral("一人目"));
    addPatient(QStringLiteral("BB12345"), QStringLiteral("二人目"));
    addPlan(QStringLiteral("BB12345"), QStringLiteral("20240401"));
    settings::writeText(settings::param::chartShownFrom, QStringLiteral("3"));
    settings::writeText(settings::param::chartShownTo, QStringLiteral("7"));
    auto screen = open();
    ASSERT_EQ(column(*screen, kColDisplayNo),
              (QStringList{QStringLiteral("12345"), QStringLiteral("12345")}));

    messages.queueAnswer(true);
    whenModal<PatientChangeDialog>(
        [](PatientChangeDialog& dialog) { child<QPushButton>(dialog, "btnDeletePatient").click(); });
    screen->patientGrid().setCurrentIndex(
        screen->patientModel().index(rowOf(*screen, QStringLiteral("BB12345")), 2));
    screen->editSelectedPatient();

    EXPECT_EQ(column(*screen, kColChartNo), QStringList{QStringLiteral("AA12345")});
    EXPECT_EQ(messages.texts().first(),
              QStringLiteral("カルテ番号 BB12345 二人目様を削除してもよろしいでしょうか？"));
    EXPECT_EQ(planDates(QStringLiteral("BB12345")), QStringList{QStringLiteral("20240401")});
}

namespace {
// Works the chart-number change: "カルテ番号変更", then the new number and
// OK (or キャンセル).
void renumberThroughTheDialogs(const QString& newNo, bool ok) {
    // The inner whenModal is armed inside the outer callback, just before btnRenumber opens the
    // number dialog, so it waits for the second modal only after the first has appeared.
    whenModal<PatientChangeDialog>([newNo, ok](PatientChangeDialog& dialog) {
        whenModal<ChartNumberChangeDialog>([newNo, ok](ChartNumberChangeDialog& change) {
            child<QLineEdit>(change, "edtNewChartNo").setText(newNo);
            child<QPushButton>(change, ok ? "btnOK" : "btnCancel").click();
        });
        child<QPushButton>(dialog, "btnRenumber").click();
    });
}
} // namespace

// With the clock at 2024-08-01 10:00:00 the back-up is named USR2024-08-01100000.FDB. The back-up
// runs and is reported before the new number is checked, so even the refused change leaves a file.
TEST_F(SelectionScreen, RenumberingIsRefusedForAnExistingNumberAndMovesPatientAndPlansAfterABackUp) {
    FixedClock clock(QDateTime(QDate(2024, 8, 1), QTime(10, 0, 0)));
    addPatient(QStringLiteral("100"), QStringLiteral("変更　太郎"), 1);
    addPatient(QStringLiteral("200"), QStringLiteral("既存　花子"));
    addPatient(QStringLiteral("1000"), QStringLiteral("別人"));
    addPlan(QStringLiteral("100"), QStringLiteral("20240401"));
    addPlan(QStringLiteral("100"), QStringLiteral("20240501"));
    addPlan(QStringLiteral("1000"), QStringLiteral("20240401"));
    auto screen = open();

    screen->patientGrid().setCurrentIndex(
        screen->patientModel().index(rowOf(*screen, QStringLiteral("100")), 2));
    // The change to the existing 200 is refused after the back-up. Patient 200 and both plans of
    // 100 stay as they were.
    renumberThroughTheDialogs(QStringLiteral("200"), true);
    screen->editSelectedPatient();
    EXPECT_EQ(
        messages.texts(),
        (QStringList{QStringLiteral("バックアップを行います"), QStringLiteral("バックアップが完了しました"),
                     QStringLiteral("カルテ番号200既に存在します。再度ご確認の上、カルテ番号入力願います")}));
    EXPECT_EQ(patient(QStringLiteral("200")).PATIENT_NM, QStringLiteral("既存　花子"));
    EXPECT_EQ(planDates(QStringLiteral("100")).size(), 2);
    // The back-up ran first.
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("BKData/USR2024-08-01100000.FDB"))));
    EXPECT_EQ(logTextsOf(folder.filePath(QStringLiteral("Log/Backup.log"))).first(),
              QStringLiteral(
                  "[データ保守]バックアップボタン押下前:\"USR2024-08-01100000.FDB\"名でバックアップ完了"));

    messages.clear();
    screen->patientGrid().setCurrentIndex(
        screen->patientModel().index(rowOf(*screen, QStringLiteral("100")), 2));
    // The padded " 300 " is trimmed. The patient and both plans move to 300 and RDATE takes the
    // fixed date. Patient 1000's plan, whose number starts with 100, stays put.
    renumberThroughTheDialogs(QStringLiteral(" 300 "), true);
    screen->editSelectedPatient();
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("バックアップを行います"),
                                             QStringLiteral("バックアップが完了しました"),
                                             QStringLiteral("カルテ番号の変更完了しました。")}));
    const PatientRecord moved = patient(QStringLiteral("300"));
    EXPECT_EQ(moved.PATIENT_NM, QStringLiteral("変更　太郎"));
    EXPECT_EQ(moved.RDATE, QStringLiteral("20240801"));
    EXPECT_EQ(planDates(QStringLiteral("300")),
              (QStringList{QStringLiteral("20240401"), QStringLiteral("20240501")}));
    EXPECT_TRUE(planDates(QStringLiteral("100")).isEmpty());
    EXPECT_EQ(planDates(QStringLiteral("1000")), QStringList{QStringLiteral("20240401")});
    EXPECT_TRUE(column(*screen, kColChartNo).contains(QStringLiteral("300")));
    EXPECT_FALSE(column(*screen, kColChartNo).contains(QStringLiteral("100")));
}

// With 120 patients, row 80 lies below the first screenful. After the change to 85000 the list is
// rebuilt, the renamed row is current and in view, and its plan is listed under the new number.
TEST_F(SelectionScreen, AfterRenumberingTheRenamedPatientStaysSelectedAndInView) {
    for (int i = 1; i <= 120; ++i)
        addPatient(QString::number(i));
    addPlan(QStringLiteral("80"), QStringLiteral("20240401"));
    auto screen = open();
    PatientGridView& grid = screen->patientGrid();
    // processEvents lets layout and scrolling settle before the scroll bar value is read.
    QApplication::processEvents();
    grid.setCurrentIndex(screen->patientModel().index(rowOf(*screen, QStringLiteral("80")), 2));
    QApplication::processEvents();
    ASSERT_GT(grid.verticalScrollBar()->value(), 0);

    renumberThroughTheDialogs(QStringLiteral("85000"), true);
    screen->editSelectedPatient();
    ASSERT_EQ(messages.texts().last(), QStringLiteral("カルテ番号の変更完了しました。"));
    const int renamed = rowOf(*screen, QStringLiteral("85000"));
    ASSERT_GE(renamed, 0);
    EXPECT_EQ(grid.currentIndex().row(), renamed);
    EXPECT_EQ(screen->selectedChartNo(), QStringLiteral("85000"));
    QApplication::processEvents();
    const QRect shown = grid.visualRect(screen->patientModel().index(renamed, kColName));
    EXPECT_TRUE(grid.viewport()->rect().intersects(shown));
    EXPECT_GT(grid.verticalScrollBar()->value(), 0);
    // Its plan is listed under the new number.
    ASSERT_EQ(screen->planGrid().rowCount(), 1);
    ASSERT_NE(screen->planGrid().item(0, 2), nullptr);
    EXPECT_EQ(screen->planGrid().item(0, 2)->text(), QStringLiteral("85000"));

    // Cancelled: the same patient stays selected.
    grid.setCurrentIndex(screen->patientModel().index(rowOf(*screen, QStringLiteral("60")), 2));
    // A cancelled renumbering keeps patient 60 current and the view still scrolled.
    renumberThroughTheDialogs(QStringLiteral("61"), false);
    screen->editSelectedPatient();
    EXPECT_EQ(grid.currentIndex().row(), rowOf(*screen, QStringLiteral("60")));
    EXPECT_GT(grid.verticalScrollBar()->value(), 0);
}

// A stored １２３ keeps another patient from taking 123, and the message quotes the stored full-width
// form. The patient who holds １２３ may change it to 123, because it only matches itself.
TEST_F(SelectionScreen, RenumberingToTheOtherWidthOfAStoredNumberIsRefusedButAPatientMayChangeItsOwnWidth) {
    addPatient(QStringLiteral("１２３"), QStringLiteral("全角　番号"));
    addPatient(QStringLiteral("100"), QStringLiteral("変更　太郎"));
    auto screen = open();
    screen->patientGrid().setCurrentIndex(
        screen->patientModel().index(rowOf(*screen, QStringLiteral("100")), 2));
    renumberThroughTheDialogs(QStringLiteral("123"), true);
    screen->editSelectedPatient();
    EXPECT_EQ(messages.texts().last(),
              QStringLiteral("カルテ番号１２３既に存在します。再度ご確認の上、カルテ番号入力願います"));
    EXPECT_EQ(patient(QStringLiteral("100")).PATIENT_NM, QStringLiteral("変更　太郎"));

    // The full-width number itself moves to half width.
    messages.clear();
    screen->patientGrid().setCurrentIndex(
        screen->patientModel().index(rowOf(*screen, QStringLiteral("１２３")), 2));
    renumberThroughTheDialogs(QStringLiteral("123"), true);
    screen->editSelectedPatient();
    EXPECT_EQ(messages.texts().last(), QStringLiteral("カルテ番号の変更完了しました。"));
    EXPECT_EQ(patient(QStringLiteral("123")).PATIENT_NM, QStringLiteral("全角　番号"));
}

// After a cancelled change the list and the plan are untouched.
TEST_F(SelectionScreen, RenumberingChangesNothingWhenCancelledOrWhenTheBackUpFails) {
    addPatient(QStringLiteral("100"), QStringLiteral("変更　太郎"));
    addPlan(QStringLiteral("100"), QStringLiteral("20240401"));
    auto screen = open();

    // キャンセル after typing a number.
    screen->patientGrid().setCurrentIndex(screen->patientModel().index(0, 2));
    renumberThroughTheDialogs(QStringLiteral("300"), false);
    screen->editSelectedPatient();
    EXPECT_EQ(column(*screen, kColChartNo), QStringList{QStringLiteral("100")});
    EXPECT_EQ(planDates(QStringLiteral("100")).size(), 1);

    // A back-up that fails stops before the number is asked.
    messages.clear();
    // This back-up folder does not exist, so the back-up fails with a warning and the number
    // dialog never opens. That is why only the change dialog is armed.
    settings::writeText(settings::param::backupFolder, folder.filePath(QStringLiteral("no/such/")));
    whenModal<PatientChangeDialog>(
        [](PatientChangeDialog& dialog) { child<QPushButton>(dialog, "btnRenumber").click(); });
    screen->patientGrid().setCurrentIndex(screen->patientModel().index(0, 2));
    screen->editSelectedPatient();
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("バックアップを行います"),
                                             QStringLiteral("バックアップに失敗しました")}));
    EXPECT_EQ(messages.entries().last().icon, MessageIcon::Warning);
    EXPECT_EQ(column(*screen, kColChartNo), QStringList{QStringLiteral("100")});
}

// A 25-character number is refused while the number dialog stays open. Meanwhile the test adds
// patient 300 behind the screen, and after キャンセル the list shows it, so the list is rebuilt even
// when nothing changed.
TEST_F(SelectionScreen, RenumberingRefusesANumberLongerThanTheColumnAndTheListIsRebuilt) {
    addPatient(QStringLiteral("100"), QStringLiteral("変更　太郎"), 1);
    auto screen = open();
    screen->patientGrid().setCurrentIndex(screen->patientModel().index(0, 2));
    // The new patient row appears behind the dialogs; the list must show it
    // afterwards.
    bool stayedOpen = false;
    whenModal<PatientChangeDialog>([&](PatientChangeDialog& dialog) {
        whenModal<ChartNumberChangeDialog>([&](ChartNumberChangeDialog& change) {
            child<QLineEdit>(change, "edtNewChartNo").setText(QStringLiteral("1234567890123456789012345"));
            child<QPushButton>(change, "btnOK").click();
            // Read right after OK, before キャンセル closes the dialog.
            stayedOpen = change.isVisible();
            addPatient(QStringLiteral("300"), QStringLiteral("後から　登録"));
            child<QPushButton>(change, "btnCancel").click();
        });
        child<QPushButton>(dialog, "btnRenumber").click();
    });
    screen->editSelectedPatient();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("バックアップを行います"),
                                             QStringLiteral("バックアップが完了しました"),
                                             QStringLiteral("カルテ番号は20文字以内で入力してください。")}));
    EXPECT_EQ(patient(QStringLiteral("100")).PATIENT_NM, QStringLiteral("変更　太郎"));
    EXPECT_EQ(column(*screen, kColChartNo), (QStringList{QStringLiteral("100"), QStringLiteral("300")}));
}

// Ten-digit numbers widen the display column past the width of 0000000120 and past its size hint.
// The grid grows to show all its columns, and the name column keeps 150.
TEST_F(SelectionScreen, NewListsStartAtTheTopAndTheChartNumberColumnFitsTheLongestNumber) {
    // Ten-digit chart numbers, more than the grid shows at once.
    for (int i = 1; i <= 120; ++i)
        addPatient(QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0')));
    auto screen = open();
    PatientGridView& grid = screen->patientGrid();
    QApplication::processEvents();

    // The column holds the longest number whole, and the grid shows it.
    const int needed = grid.fontMetrics().horizontalAdvance(QStringLiteral("0000000120"));
    EXPECT_GT(grid.columnWidth(kColDisplayNo), needed);
    EXPECT_GE(grid.columnWidth(kColDisplayNo),
              static_cast<QAbstractItemView&>(grid).sizeHintForColumn(kColDisplayNo));
    EXPECT_GE(grid.width(), grid.widthForColumns());
    EXPECT_EQ(grid.columnWidth(kColName), 150);

    // Scrolls to the end and reports whether the grid actually moved, so each check below starts
    // away from the top.
    auto scrolledDown = [&] {
        grid.scrollToBottom();
        QApplication::processEvents();
        return grid.verticalScrollBar()->value() > 0;
    };
    auto firstVisibleRow = [&] { return grid.rowAt(0); };

    // A search: the first hit is the first row shown.
    ASSERT_TRUE(scrolledDown());
    // The text 0 matches all 120 numbers, and the first hit, 0000000001, is the first row shown.
    child<QLineEdit>(*screen, "edtSearch").setText(QStringLiteral("0"));
    screen->searchPatients();
    EXPECT_EQ(screen->countText(), QStringLiteral("120"));
    EXPECT_EQ(firstVisibleRow(), 0);
    EXPECT_EQ(screen->patientModel().cellText(firstVisibleRow(), kColDisplayNo),
              QStringLiteral("0000000001"));

    // A change of the search kind.
    ASSERT_TRUE(scrolledDown());
    screen->changeSearchKind(kSearchName);
    EXPECT_EQ(firstVisibleRow(), 0);

    // Closing 新規.
    ASSERT_TRUE(scrolledDown());
    // Any QDialog matches the cast, so whichever dialog registerNewPatient opens is closed without
    // registering.
    whenModal<QDialog>([](QDialog& dialog) { dialog.close(); });
    screen->registerNewPatient();
    EXPECT_EQ(firstVisibleRow(), 0);

    // A list of short numbers keeps the column's own width.
    ASSERT_TRUE(clinic().connection().change(QStringLiteral("delete from \"PATIENT\""), {}));
    // With every patient row deleted through the connection and one short number added, the column
    // returns to its width of 80.
    addPatient(QStringLiteral("7"));
    screen->searchPatients();
    EXPECT_EQ(grid.columnWidth(kColDisplayNo), 80);
}

namespace {
// A trigger of the engine refuses the statement kind on the table, as a
// locked row or a lost connection would.
void refuseOn(SqlConnection& connection, const QString& table, const QString& event) {
    // The result is not asserted, so a second refuseOn on the same connection goes on to the
    // trigger even though this exception already exists.
    connection.change(QStringLiteral("CREATE EXCEPTION TEST_REFUSED 'refused by the test'"));
    // %1 is the table and %2 the event. For PATIENT and DELETE this creates TEST_REFUSE_PATIENT,
    // which raises the exception before each delete on "PATIENT".
    ASSERT_TRUE(connection.change(QStringLiteral("CREATE TRIGGER TEST_REFUSE_%1 FOR \"%1\" BEFORE %2 AS "
                                                 "BEGIN EXCEPTION TEST_REFUSED; END")
                                      .arg(table, event)))
        << connection.lastError().toStdString();
}
} // namespace

// The refused delete ends in a warning starting 削除できませんでした。 and patient 100 stays listed.
TEST_F(SelectionScreen, AFailedDeleteOrChartNumberChangeSaysSoAndChangesNothing) {
    addPatient(QStringLiteral("100"), QStringLiteral("変更　太郎"));
    addPlan(QStringLiteral("100"), QStringLiteral("20240401"));
    SqlConnection& connection = access.clinic()->connection();
    refuseOn(connection, QStringLiteral("PATIENT"), QStringLiteral("DELETE"));
    refuseOn(connection, QStringLiteral("TESMARIN"), QStringLiteral("UPDATE"));
    auto screen = open();

    messages.queueAnswer(true);
    whenModal<PatientChangeDialog>(
        [](PatientChangeDialog& dialog) { child<QPushButton>(dialog, "btnDeletePatient").click(); });
    screen->patientGrid().setCurrentIndex(screen->patientModel().index(0, 2));
    screen->editSelectedPatient();
    ASSERT_FALSE(messages.entries().isEmpty());
    EXPECT_TRUE(messages.texts().last().startsWith(QStringLiteral("削除できませんでした。")))
        << messages.texts().last().toStdString();
    EXPECT_EQ(messages.entries().last().icon, MessageIcon::Warning);
    EXPECT_EQ(column(*screen, kColChartNo), QStringList{QStringLiteral("100")});

    // The patient row moves first, the plans refuse: the unit keeps both.
    messages.clear();
    screen->patientGrid().setCurrentIndex(screen->patientModel().index(0, 2));
    // TESMARIN refuses updates, so the change fails. Patient 100 still exists with its plan under
    // 100, and the warning starts with カルテ番号を変更できませんでした。
    renumberThroughTheDialogs(QStringLiteral("300"), true);
    screen->editSelectedPatient();
    ASSERT_FALSE(messages.entries().isEmpty());
    EXPECT_TRUE(messages.texts().last().startsWith(QStringLiteral("カルテ番号を変更できませんでした。")))
        << messages.texts().last().toStdString();
    EXPECT_EQ(patient(QStringLiteral("100")).PATIENT_NM, QStringLiteral("変更　太郎"));
    EXPECT_EQ(column(*screen, kColChartNo), QStringList{QStringLiteral("100")});
    EXPECT_EQ(planDates(QStringLiteral("100")), QStringList{QStringLiteral("20240401")});
}

// Patients 1 to 55 get main disease 1 + i % 3, which is always 1, 2 or 3, so all start marked.
// Patient 99 has none and sorts last. PDFs go to a temporary folder.
class BulkPrinting : public SelectionScreen {
protected:
    void SetUp() override {
        settings::writeText(settings::param::pdfFolder, pdfFolder.path());
        for (int i = 1; i <= 55; ++i)
            addPatient(QString::number(i), QStringLiteral("患者%1").arg(i), 1 + i % 3);
        addPatient(QStringLiteral("99"), QStringLiteral("主病なし"), 0);
    }
    // Counts only the .pdf files written to the folder.
    int pdfCount() {
        return int(QDir(pdfFolder.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size());
    }

    TempFolder pdfFolder;
};

// The run stops at fifty sheets. Rows 0 to 49 lose their marks, row 50 (chart number 51) and later
// keep theirs, and the fourth message warns to restart. The second run prints the five left, 55
// files in all, with only the questions and the folder message.
TEST_F(BulkPrinting, PrintsFiftyMarkedRowsThenStopsBeforeThe51stWhichKeepsItsMark) {
    auto screen = openForBulkPrint(true);

    screen->printMarkedSheets();

    EXPECT_EQ(pdfCount(), 50);
    ASSERT_EQ(messages.entries().size(), 5);
    EXPECT_EQ(messages.texts().at(3),
              QStringLiteral(
                  "５０件印刷しました。一旦、本ソフトを終了させて再度「一括印刷」をクリックしてください。"));
    EXPECT_EQ(messages.entries().at(3).icon, MessageIcon::Warning);
    // Where the files went, said once for the run.
    EXPECT_EQ(messages.texts().last(), QStringLiteral("50件のPDFファイルを次のフォルダに保存しました。\n") +
                                           QDir::toNativeSeparators(pdfFolder.path()));
    EXPECT_EQ(messages.entries().last().icon, MessageIcon::Information);
    const PatientRows& rows = screen->patientModel().rows();
    for (int i = 0; i < rows.size(); ++i) {
        const bool expectMarked = rows.at(i).disease > 0 && i >= 50;
        EXPECT_EQ(rows.at(i).marked, expectMarked) << rows.at(i).chartNo.toStdString();
    }
    EXPECT_EQ(rows.at(50).chartNo, QStringLiteral("51"));

    // The next run prints the rest without the warning.
    messages.clear();
    answerBulkPrintQuestions();
    screen->printMarkedSheets();
    EXPECT_EQ(pdfCount(), 55);
    EXPECT_EQ(messages.entries().size(), 4);
    EXPECT_TRUE(
        messages.texts().last().startsWith(QStringLiteral("5件のPDFファイルを次のフォルダに保存しました。")));
}

// Skipped when a printer is installed. Without one and without chkPdf, bulk printing and the
// patient list both stop at noPrinterMessage before any question, and no file is written. With
// chkPdf the list is written as one PDF.
TEST_F(BulkPrinting, WithoutAPrinterDirectPrintingSaysSoAndSuggestsPdf) {
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is installed on this machine";
    auto screen = open();
    // PARAM/PRINT 1 (direct) and no PDF: the questions are not even asked.
    screen->printMarkedSheets();
    EXPECT_EQ(messages.texts(), QStringList{noPrinterMessage()});
    EXPECT_EQ(messages.entries().first().icon, MessageIcon::Warning);
    for (const PatientRow& row : screen->patientModel().rows())
        EXPECT_EQ(row.marked, row.disease > 0);
    messages.clear();
    screen->onPatientListPrintClicked();
    EXPECT_EQ(messages.texts(), QStringList{noPrinterMessage()});
    EXPECT_EQ(pdfCount(), 0);

    // With "PDF出力" the patient list is written and the file named.
    messages.clear();
    child<QCheckBox>(*screen, "chkPdf").setChecked(true);
    screen->onPatientListPrintClicked();
    EXPECT_EQ(pdfCount(), 1);
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_TRUE(messages.texts().first().startsWith(QStringLiteral("PDFファイルを保存しました。\n") +
                                                    QDir::toNativeSeparators(pdfFolder.path())))
        << messages.texts().first().toStdString();
}

// All 55 sheets fail to print. The warning gives the count and every marked row keeps its mark.
TEST_F(BulkPrinting, APrinterThatFailsLeavesEveryMarkSetAndSaysSo) {
    // A printer whose output cannot be opened (its file lies in a missing
    // folder) refuses every page, as a printer that is off or gone does.
    QPrinter printer(QPrinter::HighResolution);
    printWith(printer, pdfFolder.filePath(QStringLiteral("missing/printer.pdf")), QStringLiteral("1"));
    auto screen = openForBulkPrint(false);

    screen->printMarkedSheets();

    EXPECT_EQ(messages.texts().last(),
              QStringLiteral("55件の計画書を印刷できませんでした。印刷の印はそのまま残しています。"));
    EXPECT_EQ(messages.entries().last().icon, MessageIcon::Warning);
    for (const PatientRow& row : screen->patientModel().rows())
        EXPECT_EQ(row.marked, row.disease > 0) << row.chartNo.toStdString();
}

// Neither mode 0 nor mode 3 creates the printer's file, and all 55 sheets count as not printed.
TEST_F(BulkPrinting, APrintModeThatOutputsNothingPrintsNoSheetAndKeepsEveryMark) {
    // A print setting that neither prints nor previews sends nothing to the
    // printer: no sheet counts as printed and every mark stays.
    for (const QString& mode : {QStringLiteral("0"), QStringLiteral("3")}) {
        SCOPED_TRACE(mode.toStdString());
        messages.clear();
        const QString output = pdfFolder.filePath(QStringLiteral("printer%1.pdf").arg(mode));
        QPrinter printer(QPrinter::HighResolution);
        printWith(printer, output, mode);
        auto screen = openForBulkPrint(false);

        screen->printMarkedSheets();

        EXPECT_FALSE(QFileInfo::exists(output));
        EXPECT_EQ(messages.texts().last(),
                  QStringLiteral("55件の計画書を印刷できませんでした。印刷の印はそのまま残しています。"));
        for (const PatientRow& row : screen->patientModel().rows())
            EXPECT_EQ(row.marked, row.disease > 0) << row.chartNo.toStdString();
    }
}

// In the first run, No to the order question ends it. In the second run: Yes, then No (the
// continuing sheet), then No to the count confirmation. No file is written and every mark stays.
TEST_F(BulkPrinting, QuestionsAnsweredNoPrintNothingAndTheSecondChoosesTheSheet) {
    auto screen = open();
    child<QCheckBox>(*screen, "chkPdf").setChecked(true);
    messages.queueAnswer(false);
    screen->printMarkedSheets();
    messages.queueAnswer(true);
    messages.queueAnswer(false);
    messages.queueAnswer(false);
    screen->printMarkedSheets();
    EXPECT_EQ(pdfCount(), 0);
    ASSERT_EQ(messages.texts().size(), 4);
    EXPECT_EQ(
        messages.texts().mid(0, 3),
        (QStringList{
            QStringLiteral("糖尿病、高血圧症、脂質異常症を主病とする全ての患者のゴム印入り療養計画書を印刷"
                           "します。\n印刷順は間違いないでしょうか？\n５０件ずつ印刷します"),
            QStringLiteral("糖尿病、高血圧症、脂質異常症を主病とする全ての患者のゴム印入り療養計画書を印刷"
                           "します。\n印刷順は間違いないでしょうか？\n５０件ずつ印刷します"),
            QStringLiteral("初回用を印刷しますか？（初回用＝はい、継続用＝いいえ）")}));
    EXPECT_TRUE(messages.texts().at(3).startsWith(QStringLiteral("50枚の計画書を印刷します。")));
    EXPECT_TRUE(messages.texts().at(3).endsWith(QStringLiteral("本当に印刷してもよろしいでしょうか？")));
    for (const PatientRow& row : screen->patientModel().rows())
        EXPECT_EQ(row.marked, row.disease > 0);
}

// The walk of "一括印刷" stopped with "キャンセル" before a chosen sheet:
// exactly the sheets printed lose their marks and are counted; a sheet that
// failed keeps its mark; rows without a mark or a chart number are passed
// over and never asked about.
TEST(BulkPrintWalk, StoppingBeforeASheetKeepsTheMarksOfTheRest) {
    // Rows 0-7: row 2 unmarked, row 5 without a chart number, so the sheets
    // are those of rows 0, 1, 3, 4, 6 and 7.
    struct Case {
        const char* name;
        int stopBefore;     // the sheet (0-based) before which the stop comes; -1: none
        QList<int> failing; // rows whose sheet fails
        QList<int> cleared; // rows whose marks are cleared
        int failed;
    };
    const Case cases[] = {
        {"stop before the first sheet", 0, {}, {}, 0},
        {"stop before the third sheet", 2, {}, {0, 1}, 0},
        {"a failed sheet keeps its mark", 3, {1}, {0, 3}, 1},
        {"stop before the last sheet", 5, {}, {0, 1, 3, 4, 6}, 0},
        {"no stop", -1, {4}, {0, 1, 3, 6, 7}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PatientRows rows;
        for (int i = 0; i < 8; ++i) {
            PatientRow row;
            row.chartNo = i == 5 ? QString() : QString::number(100 + i);
            row.marked = i != 2;
            rows.append(row);
        }
        int asked = 0;
        QList<int> changed;
        // The second argument prints one row and returns success, the third receives each row
        // whose mark is cleared, and the fourth is asked before each sheet. In the third case it
        // stops before the fourth sheet, so rows 0, 1 and 3 are tried; row 1 fails, leaving 0 and
        // 3 cleared and one failure.
        const BulkPrintOutcome outcome = runBulkPrint(
            rows,
            [&](const PatientRow& row) {
                EXPECT_TRUE(row.marked);
                EXPECT_FALSE(row.chartNo.isEmpty());
                // Rows carry number 100 + i, so the row index comes back from the chart number.
                return !c.failing.contains(row.chartNo.toInt() - 100);
            },
            [&](int row) { changed.append(row); }, [&] { return asked++ == c.stopBefore; });
        EXPECT_EQ(outcome.cancelled, c.stopBefore >= 0);
        EXPECT_EQ(changed, c.cleared);
        EXPECT_EQ(outcome.printed, c.cleared.size());
        EXPECT_EQ(outcome.failed, c.failed);
        EXPECT_FALSE(outcome.stoppedAtLimit);
        for (int i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows.at(i).marked, i != 2 && !c.cleared.contains(i)) << i;
    }
}

// "キャンセル" on the progress panel of "一括印刷" into PDF files: the walk
// stops between sheets; the files written, the marks cleared and the count
// in the closing message are the same sheets, the first ones in order, and
// every other row keeps its mark.
TEST_F(BulkPrinting, CancelStopsBetweenSheetsAndCountsExactlyThePrintedOnes) {
    auto screen = openForBulkPrint(true);
    constexpr int cancelAfter = 3;
    bool panelSeen = false;
    QString panelCount;
    QTimer watch;
    watch.setInterval(2);
    // The timer polls every 2 ms while printMarkedSheets runs, which only works because events are
    // processed during the run. Once three sheets are done, it takes the panel's count text and
    // asks once to cancel.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        LongWorkRunner* runner = LongWorkRunner::active();
        if (runner == nullptr)
            return;
        panelSeen = panelSeen || runner->panel() != nullptr;
        // The worker sets the total as it starts; the runner may be seen
        // before that.
        if (runner->control().total() >= 0) {
            EXPECT_EQ(runner->control().total(), bulkPrintLimit);
        }
        if (runner->control().done() >= cancelAfter && !runner->control().cancelRequested()) {
            panelCount = LongWorkRunner::countText(runner->control(), QStringLiteral("枚"));
            runner->requestCancel();
        }
    });
    watch.start();
    screen->printMarkedSheets();
    watch.stop();

    EXPECT_TRUE(panelSeen);
    EXPECT_TRUE(panelCount.endsWith(QStringLiteral(" / 50 枚"))) << panelCount.toStdString();
    // A sheet may finish after the request, so the count is at least three and under fifty. Sheets
    // go in row order, so the rows up to that count are the ones that lost their marks.
    const int printed = pdfCount();
    EXPECT_GE(printed, cancelAfter);
    EXPECT_LT(printed, 50);
    const PatientRows& rows = screen->patientModel().rows();
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows.at(i).marked, rows.at(i).disease > 0 && i >= printed)
            << rows.at(i).chartNo.toStdString();
    // The questions, the word on the cancelled run, where the files went.
    ASSERT_EQ(messages.entries().size(), 5) << messages.texts().join(u'/').toStdString();
    EXPECT_EQ(messages.texts().at(3), bulkPrintCancelledMessage(printed, true));
    EXPECT_TRUE(messages.texts().at(3).contains(QStringLiteral("PDFを作成した計画書: %1枚").arg(printed)));
    EXPECT_TRUE(messages.texts().at(4).startsWith(QStringLiteral("%1件のPDFファイルを").arg(printed)));
}

// The printer is painted on from the worker: each sheet is a job of its
// own (here a printer writing a PDF file, which the last job leaves), the
// marks of the printed rows are cleared and nothing is said but the
// questions.
TEST_F(SelectionScreen, BulkPrintingToThePrinterPrintsEachSheetFromTheWorker) {
    TempFolder printed;
    addPatient(QStringLiteral("1"), QStringLiteral("山田　太郎"), 1);
    addPatient(QStringLiteral("2"), QStringLiteral("鈴木　花子"), 2);
    QPrinter printer(QPrinter::HighResolution);
    printWith(printer, printed.filePath(QStringLiteral("printer.pdf")), QStringLiteral("1"));
    auto screen = openForBulkPrint(false);

    screen->printMarkedSheets();

    EXPECT_EQ(messages.entries().size(), 3) << messages.texts().join(u'/').toStdString();
    for (const PatientRow& row : screen->patientModel().rows())
        EXPECT_FALSE(row.marked) << row.chartNo.toStdString();
    const QString text = test::withoutBlanks(test::pdfText(printed.filePath(QStringLiteral("printer.pdf"))));
    EXPECT_TRUE(text.contains(QStringLiteral("鈴木花子"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("生活習慣病"))) << text.toStdString();
}

// A PDF folder that cannot be written (a file stands where it should be):
// every sheet fails on the worker, and the window says so as before, every
// mark kept.
TEST_F(BulkPrinting, APdfFolderThatCannotBeWrittenLeavesEveryMarkSetAndSaysSo) {
    // A plain file named ファイル stands where a folder is needed, so blocker/PDF cannot be created.
    const QString blocker = pdfFolder.filePath(QStringLiteral("ファイル"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    settings::writeText(settings::param::pdfFolder, blocker + QStringLiteral("/PDF"));
    auto screen = openForBulkPrint(true);

    screen->printMarkedSheets();

    // The three questions and the failure warning; no folder message, since nothing was saved.
    ASSERT_EQ(messages.entries().size(), 4) << messages.texts().join(u'/').toStdString();
    EXPECT_EQ(messages.texts().last(),
              QStringLiteral("55件のＰＤＦを作成できませんでした。印刷の印はそのまま残しています。"));
    EXPECT_EQ(messages.entries().last().icon, MessageIcon::Warning);
    for (const PatientRow& row : screen->patientModel().rows())
        EXPECT_EQ(row.marked, row.disease > 0) << row.chartNo.toStdString();
}

// A name too long for its field is listed in the closing warning together with the field label.
// The patient with a short name is not listed.
TEST_F(SelectionScreen, BulkPrintingListsTheSheetsWhoseNameDoesNotFit) {
    TempFolder pdfFolder;
    settings::writeText(settings::param::pdfFolder, pdfFolder.path());
    addPatient(QStringLiteral("1"), QStringLiteral("山田　太郎"), 1);
    const QString longName = QStringLiteral("長谷川左衛門太郎兵衛之助右衛門次郎三郎四郎五郎六郎七");
    addPatient(QStringLiteral("2"), longName, 2);
    auto screen = openForBulkPrint(true);

    screen->printMarkedSheets();

    // Both sheets are written; the closing message names the one that is cut.
    EXPECT_EQ(QDir(pdfFolder.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), 2);
    // The three questions, where the PDF files went, and the sheets that are cut.
    ASSERT_EQ(messages.entries().size(), 5) << messages.texts().join(u'/').toStdString();
    const QString closing = messages.texts().last();
    EXPECT_TRUE(closing.contains(longName + QStringLiteral("（【患者氏名】）"))) << closing.toStdString();
    EXPECT_FALSE(closing.contains(QStringLiteral("山田"))) << closing.toStdString();
    EXPECT_EQ(messages.entries().last().icon, MessageIcon::Warning);
}

// blankSheetPlan takes the number, name and birthday from the row and the date from the fixed
// clock in era form. CNT is the kind and 女 gives SEX 2. Only the main disease's slot is set, so
// disease 2 gives 0, 1, 0. A row with no sex text gets SEX 1.
TEST_F(SelectionScreen, BlankSheetCarriesThePatientAndTheKind) {
    FixedClock clock(QDateTime(QDate(2024, 4, 15), QTime(9, 0, 0)));
    PatientRow row;
    row.chartNo = QStringLiteral("0042");
    row.name = QStringLiteral("髙橋　花子");
    row.sexText = QStringLiteral("女");
    row.birthday = QStringLiteral("19500101");
    row.disease = 2;
    for (const int kind : {1, 2}) {
        const StoredPlan plan = blankSheetPlan(row, kind);
        EXPECT_EQ(plan.PATIENT_NO, QStringLiteral("0042"));
        EXPECT_EQ(plan.KDATE, QStringLiteral("令和06年04月15日"));
        EXPECT_EQ(plan.CNT, kind);
        EXPECT_EQ(plan.PATIENT_NM, row.name);
        EXPECT_EQ(plan.SEX, 2);
        EXPECT_EQ(plan.BIRTHDAY, row.birthday);
        EXPECT_EQ((QList<int>{plan.SYUBYO1, plan.SYUBYO2, plan.SYUBYO3}), (QList<int>{0, 1, 0}));
    }
    row.sexText.clear();
    EXPECT_EQ(blankSheetPlan(row, 1).SEX, 1);
}

// Only patients 1 and 3 are marked, since patient 2 has no main disease. With blanks removed, the
// list PDF holds each marked row's shown columns run together, in list order.
TEST_F(SelectionScreen, PatientListPrintsTheMarkedRowsAsShown) {
    TempFolder pdfFolder;
    settings::writeText(settings::param::pdfFolder, pdfFolder.path());
    addPatient(QStringLiteral("1"), QStringLiteral("山田　太郎"), 1, QString(), 1,
               QStringLiteral("19600415"));
    addPatient(QStringLiteral("2"), QStringLiteral("主病なし"), 0);
    addPatient(QStringLiteral("3"), QStringLiteral("佐藤　花子"), 2, QString(), 2,
               QStringLiteral("20190501"));
    auto screen = open();
    child<QCheckBox>(*screen, "chkPdf").setChecked(true);

    screen->onPatientListPrintClicked();

    // The file is written and named to the user.
    const QString listFile = QDir(pdfFolder.path()).filePath(QStringLiteral("患者リスト.pdf"));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("PDFファイルを保存しました。\n") +
                                            QDir::toNativeSeparators(listFile)});
    EXPECT_TRUE(QFile::exists(listFile));
    // One line per marked row with the columns as shown, in the list's
    // order; the patient without a main disease is not marked.
    const QString printed = test::withoutBlanks(test::pdfText(listFile));
    const qsizetype first = printed.indexOf(QStringLiteral("1山田太郎S35.04.15男糖尿病"));
    const qsizetype second = printed.indexOf(QStringLiteral("3佐藤花子R01.05.01女高血圧症"));
    EXPECT_GE(first, 0) << printed.toStdString();
    EXPECT_GT(second, first) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("主病なし")));
}

TEST_F(SelectionScreen, ReceiptImportFromTheScreenListsThePatientsOrNamesTheFileItCouldNotRead) {
    addDisease(QStringLiteral("2500015"), 1);
    auto screen = open();
    FileDialog::clear();
    // setNextAnswer gives the path the file dialog returns. The sample receipt file registers
    // three patients, and 0000012345 shows main disease 糖尿病, with the master code 2500015 entered
    // as kind 1.
    FileDialog::setNextAnswer(fixturePath(QStringLiteral("uke/sample_202406_shaho.UKE")));
    screen->importPatientsFromReceiptFile();
    EXPECT_EQ(FileDialog::requestedCaptions(), QStringList{QStringLiteral("レセ電データ選択")});
    // The import ends with its counts.
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("患者データの取込が終わりました。\n読込: レセプト 3件\n"
                                         "登録: 新規 3件、更新 0件\n読み飛ばし: 0件\n登録できず: 0件")});
    EXPECT_EQ(messages.entries().value(0).icon, MessageIcon::Information);
    messages.clear();
    EXPECT_EQ(screen->countText(), QStringLiteral("3"));
    EXPECT_EQ(screen->patientModel().cellText(rowOf(*screen, QStringLiteral("0000012345")), kColDiseaseText),
              QStringLiteral("糖尿病"));

    // A cancelled dialog only rebuilds the list.
    FileDialog::setNextAnswer(QString());
    // An empty answer stands for a cancelled dialog: no message appears and the count stays 3.
    screen->importPatientsFromReceiptFile();
    EXPECT_TRUE(messages.entries().isEmpty());

    const QString missing = folder.filePath(QStringLiteral("gone.UKE"));
    FileDialog::setNextAnswer(missing);
    screen->importPatientsFromReceiptFile();
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(messages.texts().first(), QStringLiteral("レセ電データを開けません。\n") + missing +
                                            QStringLiteral("\n理由: ファイルがありません"));
    EXPECT_EQ(screen->countText(), QStringLiteral("3"));

    // A file with a receipt that cannot be stored: the others are stored,
    // the warning names the line and the reason.
    messages.clear();
    const QString damaged = folder.filePath(QStringLiteral("damaged.UKE"));
    writeFileBytes(damaged, "IR,1,13,1,1,,X,202407,00\r\n"
                            "RE,1,1112,202406,A,1,19500101,,,,,,,4001\r\n"
                            "RE,2,1112,202406,B,1,19500101,,,,,,,1234567890123456789012345\r\n");
    FileDialog::setNextAnswer(damaged);
    screen->importPatientsFromReceiptFile();
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(
        messages.texts().first(),
        QStringLiteral("読み飛ばした行があります。\n登録 1件, 置換 0件, 読み飛ばし 1件, 登録できず 0件\n"
                       "3 行目: カルテ番号が20文字を超えています\n\n"
                       "患者データの取込が終わりました。\n読込: レセプト 2件\n"
                       "登録: 新規 1件、更新 0件\n読み飛ばし: 1件\n登録できず: 0件"));
    EXPECT_EQ(messages.entries().first().icon, MessageIcon::Warning);
    EXPECT_EQ(screen->countText(), QStringLiteral("4")); // the rebuilt list: three and 4001
    EXPECT_GE(rowOf(*screen, QStringLiteral("4001")), 0);
    FileDialog::clear();
}

// After the editor closes, the searched list of two stays, 901 stays current, and its plans are
// read again with the new one first. The same holds after the grid takes the focus back, and a
// planned-only list keeps its rows.
TEST_F(SelectionScreen, AfterTheEditorClosesTheSearchedListShowsThePatientAndThePlans) {
    // More patients than the grid shows at once; the patient sought is far
    // down the list of every patient.
    for (int i = 1; i <= 80; ++i)
        addPatient(QStringLiteral("%1").arg(i), QStringLiteral("患者%1").arg(i), 0,
                   QStringLiteral("カンジャ"));
    addPatient(QStringLiteral("900"), QStringLiteral("検索　花子"), 1, QStringLiteral("ケンサクハナコ"));
    addPatient(QStringLiteral("901"), QStringLiteral("検索　一郎"), 1, QStringLiteral("ケンサクイチロウ"));
    addPlan(QStringLiteral("901"), QStringLiteral("20240401"), 1);
    int opened = 0;
    services.openPlanEditor = [&](QWidget*, SharedAccess&, int, const PlanEditorCall& call) {
        ++opened;
        // The editor saves the plan.
        addPlan(call.chartNo, QStringLiteral("20240901"), 2);
    };
    auto screen = open();
    child<QComboBox>(*screen, "cmbSearchKind").setCurrentIndex(kSearchName);
    child<QLineEdit>(*screen, "edtSearch").setText(QStringLiteral("検索"));
    screen->searchPatients();
    ASSERT_EQ(screen->countText(), QStringLiteral("2"));

    // Enter on the patient's row opens the editor as a double click does.
    const int row = rowOf(*screen, QStringLiteral("901"));
    clickCell(*screen, row, kColName);
    screen->patientGrid().setFocus();
    // Enter on the grid opens the editor, as a double click does.
    QTest::keyClick(&screen->patientGrid(), Qt::Key_Return);
    ASSERT_EQ(opened, 1);

    auto expectPatientShown = [&] {
        EXPECT_EQ(screen->countText(), QStringLiteral("2"));
        EXPECT_EQ(column(*screen, kColChartNo).size(), 2);
        const QModelIndex current = screen->patientGrid().currentIndex();
        ASSERT_TRUE(current.isValid());
        EXPECT_EQ(screen->patientModel().cellText(current.row(), kColChartNo), QStringLiteral("901"));
        EXPECT_EQ(screen->selectedChartNo(), QStringLiteral("901"));
        // Both plans, the one just saved first.
        ASSERT_EQ(screen->planGrid().rowCount(), 2);
        EXPECT_EQ(screen->planListing().rows.first().kdate, QStringLiteral("20240901"));
    };
    expectPatientShown();
    // The grid taking the focus back keeps the patient.
    screen->patientGrid().clearFocus();
    screen->patientGrid().setFocus();
    QApplication::processEvents();
    expectPatientShown();

    // The list of planned patients only stays that list.
    services.openPlanEditor = [&](QWidget*, SharedAccess&, int, const PlanEditorCall&) { ++opened; };
    // The replaced hook saves nothing. This second window, set to planned-only, must keep the same
    // rows after the double click.
    auto planned = open();
    child<QCheckBox>(*planned, "chkPlannedOnly").click();
    const int plannedRows = int(column(*planned, kColChartNo).size());
    ASSERT_GT(plannedRows, 0);
    ASSERT_EQ(rowOf(*planned, QStringLiteral("900")), -1);
    planned->onPatientDoubleClicked(rowOf(*planned, QStringLiteral("901")));
    EXPECT_EQ(int(column(*planned, kColChartNo).size()), plannedRows);
    EXPECT_EQ(planned->patientModel().cellText(planned->patientGrid().currentIndex().row(), kColChartNo),
              QStringLiteral("901"));
    EXPECT_EQ(planned->planGrid().rowCount(), 2);
}

// run is called directly. The committed ２００ comes back as 200 on Enter, with OK as the default
// button. Escape returns false and leaves the number empty.
TEST_F(SelectionScreen, EnterInTheNewChartNumberPressesOkAndEscapeCancels) {
    addPatient(QStringLiteral("100"), QStringLiteral("変更　太郎"), 1);
    for (bool enter : {false, true}) {
        SCOPED_TRACE(enter ? "Enter" : "Escape");
        QString newNo;
        bool shown = false;
        whenModal<ChartNumberChangeDialog>([&](ChartNumberChangeDialog& change) {
            shown = true;
            auto& field = child<QLineEdit>(change, "edtNewChartNo");
            EXPECT_TRUE(child<QPushButton>(change, "btnOK").isDefault());
            commitText(field, QStringLiteral("２００"));
            QTest::keyClick(&field, enter ? Qt::Key_Return : Qt::Key_Escape);
        });
        const bool changed = ChartNumberChangeDialog::run(nullptr, QStringLiteral("100"), newNo);
        EXPECT_TRUE(shown);
        EXPECT_EQ(changed, enter);
        EXPECT_EQ(newNo, enter ? QStringLiteral("200") : QString());
    }
    // The choice of deleting or renumbering opens on "閉じる", its default.
    whenModal<PatientChangeDialog>([](PatientChangeDialog& dialog) {
        EXPECT_TRUE(child<QPushButton>(dialog, "btnClose").isDefault());
        EXPECT_TRUE(child<QPushButton>(dialog, "btnClose").hasFocus());
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    QString renumbered;
    int result = -1;
    // Escape closes the choice dialog, and run returns false with result 0.
    EXPECT_FALSE(PatientChangeDialog::run(nullptr, QStringLiteral("100"), QStringLiteral("変更　太郎"),
                                          renumbered, result));
    EXPECT_EQ(result, 0);
}

// Before "一括印刷" starts, its last question says how many sheets it will
// print, that marked rows beyond fifty wait for the next run, and how many
// of the rows it prints are not in the visible part of the list; with no
// row marked it says so and asks nothing.
TEST_F(BulkPrinting, TheLastQuestionCountsTheSheetsAndTheRowsOutOfView) {
    auto screen = open();
    child<QCheckBox>(*screen, "chkPdf").setChecked(true);
    // A window of a small screen: the list shows part of its 56 rows.
    screen->resize(1000, 600);
    // After the resize the grid shows only part of the 56 rows.
    PatientGridView& grid = screen->patientGrid();
    grid.scrollToTop();
    QCoreApplication::processEvents();
    // Rows wholly inside the grid's viewport, among the fifty printed.
    int outside = 0;
    // Counts, among the first 50 rows, those whose display cell is not wholly inside the viewport.
    // A one-pixel-wide rectangle makes only the vertical position matter, and the confirmation
    // must give this number.
    for (int row = 0; row < 50; ++row) {
        const QRect cell = grid.visualRect(grid.model()->index(row, kColDisplayNo));
        if (!grid.viewport()->rect().contains(QRect(0, cell.top(), 1, cell.height())))
            ++outside;
    }
    ASSERT_GT(outside, 0);
    ASSERT_LT(outside, 50);
    // Yes to the first two questions and No to the confirmation, so only its text is checked and
    // nothing is printed.
    for (int i = 0; i < 2; ++i)
        messages.queueAnswer(true);
    messages.queueAnswer(false);
    screen->printMarkedSheets();
    ASSERT_EQ(messages.texts().size(), 3);
    EXPECT_EQ(messages.texts().at(2), bulkPrintConfirmation(50, 55, outside));
    EXPECT_EQ(messages.texts().at(2),
              QStringLiteral(
                  "50枚の計画書を印刷します。\n（印の付いた55件のうち、上から50件です。残りは次回の"
                  "「一括印刷」で印刷します）\nそのうち%1件は一覧の表示されていない行（スクロールした先）"
                  "にあります。\n本当に印刷してもよろしいでしょうか？")
                  .arg(outside));
    EXPECT_EQ(pdfCount(), 0);

    // Three marked rows at the top: the count only.
    messages.clear();
    // Marks are set directly in the model rows. The three rows are all in view, so the
    // confirmation gives the count only.
    screen->patientModel().setAllMarked(false);
    for (int row : {0, 2, 4})
        screen->patientModel().rows()[row].marked = true;
    for (int i = 0; i < 2; ++i)
        messages.queueAnswer(true);
    messages.queueAnswer(false);
    screen->printMarkedSheets();
    ASSERT_EQ(messages.texts().size(), 3);
    EXPECT_EQ(messages.texts().at(2),
              QStringLiteral("3枚の計画書を印刷します。\n本当に印刷してもよろしいでしょうか？"));

    // Nothing marked: said, nothing asked.
    messages.clear();
    screen->patientModel().setAllMarked(false);
    // With nothing marked, only an information message appears and no question is asked.
    screen->printMarkedSheets();
    EXPECT_EQ(messages.texts(), QStringList{bulkPrintNothingMarkedMessage()});
    EXPECT_EQ(messages.entries().first().icon, MessageIcon::Information);
}

// "一括印刷" with 印刷設定 = プレビュー表示: each sheet's preview shows its place
// in the run ("n / N") in its title and tool bar; "閉じる" goes on to the next
// sheet and "中止" ends the run after the sheet shown: the sheets shown lose
// their marks, the rest keep them, and the closing word counts the sheets
// shown.
TEST_F(BulkPrinting, PreviewModeShowsEachSheetsPlaceAndStopsOnRequest) {
    QPrinter printer(QPrinter::HighResolution);
    printWith(printer, pdfFolder.filePath(QStringLiteral("printer.pdf")), QStringLiteral("2"));
    auto screen = openForBulkPrint(false);
    // Only the first five rows are marked, so each preview's place reads n / 5.
    screen->patientModel().setAllMarked(false);
    for (int row = 0; row < 5; ++row)
        screen->patientModel().rows()[row].marked = true;

    QStringList places;
    QStringList titles;
    QPointer<QWidget> last;
    QTimer watch;
    watch.setInterval(10);
    // last remembers the preview already handled, so each new dialog is acted on once. The third
    // is stopped with 中止 and the others are closed with 閉じる.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || dialog == last)
            return;
        last = dialog;
        auto* place = dialog->findChild<QLabel*>(QStringLiteral("seriesPlace"));
        auto* stop = dialog->findChild<QAction*>(QStringLiteral("actionStopSeries"));
        auto* close = dialog->findChild<QAction*>(QStringLiteral("actionClose"));
        if (place == nullptr || stop == nullptr || close == nullptr) {
            ADD_FAILURE() << "a preview without its place, 中止 or 閉じる";
            dialog->reject();
            return;
        }
        places.append(place->text().trimmed());
        titles.append(dialog->windowTitle());
        EXPECT_EQ(stop->text(), QStringLiteral("中止"));
        if (places.size() == 3)
            stop->trigger();
        else
            close->trigger();
    });
    watch.start();
    screen->printMarkedSheets();
    watch.stop();

    EXPECT_EQ(places, (QStringList{QStringLiteral("1 / 5 枚"), QStringLiteral("2 / 5 枚"),
                                   QStringLiteral("3 / 5 枚")}));
    EXPECT_EQ(titles.value(1), QStringLiteral("印刷プレビュー（2 / 5）"));
    const PatientRows& rows = screen->patientModel().rows();
    // Rows 0 to 2 were shown and lost their marks; rows 3 and 4 keep theirs.
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(rows.at(row).marked, row >= 3) << row;
    ASSERT_EQ(messages.texts().size(), 4) << messages.texts().join(u'/').toStdString();
    EXPECT_EQ(messages.texts().at(2),
              QStringLiteral("5枚の計画書を印刷します。\n本当に印刷してもよろしいでしょうか？"));
    EXPECT_EQ(messages.texts().at(3), bulkPrintCancelledMessage(3, false, true));
    EXPECT_TRUE(messages.texts().at(3).contains(QStringLiteral("プレビューした計画書: 3枚")));
}
