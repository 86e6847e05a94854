// The screen "マスター作成" (MasterLoadWindow) on the offscreen platform, over real
// embedded databases: each kind of master file loaded through its button,
// with the count box painted as the rows load and the master.log lines.
// Messages go through the recording seam, file choices through the
// file-dialog seam.

#include "MasterTestSupport.h"
#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "master/screens/MasterLoadWindow.h"
#include "ui/FileDialog.h"
#include "ui/LongWorkRunner.h"

#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace tesmarin {
namespace {

using test::masterFixture;
using test::rowCount;

// Records the text of a line edit every time it is painted.
class PaintRecorder : public QObject {
public:
    // Installs itself as an event filter on the box at construction. Each recorder here lives for
    // one scope inside a test, and the box belongs to the screen, which outlives it.
    explicit PaintRecorder(QLineEdit& box) : m_box(box) { box.installEventFilter(this); }
    QStringList painted;

protected:
    // Records the box text at the moment a paint event reaches it. Several setText calls between
    // two paints therefore leave one entry, which is why the tests check order and end values
    // rather than every count. Returning false lets the paint go on to the box as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_box && event->type() == QEvent::Paint)
            painted.append(m_box.text());
        return false;
    }

private:
    QLineEdit& m_box;
};

// Members are built in declaration order. The database comes first because the screen is
// constructed from db.master() and db.clinic(), and the screen is destroyed first.
class MasterScreen : public ::testing::Test {
protected:
    // FileDialog::clear() empties the queued answers and recorded captions, so each test starts
    // with none. The count paint interval starts at 0; the cancel test raises it to 100 for its
    // long load.
    MasterScreen()
        : clock(QDateTime(QDate(2024, 6, 3), QTime(9, 30, 15))), screen(db.master(), &db.clinic()) {
        FileDialog::clear();
        screen.setCountPaintInterval(0);
        screen.show();
        // Painting needs a window the platform has exposed.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&screen));
    }
    // Clears again so answers a test queued but never used cannot reach the next test.
    ~MasterScreen() override { FileDialog::clear(); }

    // Looks the box up by object name. The name is streamed into the failure message so a renamed
    // widget is easy to spot.
    QLineEdit& box(const char* name) {
        auto* widget = screen.findChild<QLineEdit*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return *widget;
    }
    // ASSERT_NE returns only from this helper, not from the test. Tests read the results right
    // after click returns, so each load has finished by then. In the cancel test a timer still
    // fires during the click, so events keep being processed while a load runs.
    void click(const char* name) {
        auto* button = screen.findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }
    // Tests compare this list's size before and after a load to see whether exactly one line was
    // added.
    QStringList masterLogLines() const {
        return test::readLogLines(ProgramFolder::filePath(QStringLiteral("master.log")));
    }

    test::MasterDatabase db;
    FixedClock clock;
    // Catches every message the screen shows, with its icon and text; queueAnswer supplies the
    // replies to yes/no questions in order.
    test::RecordingMessenger messages;
    MasterLoadWindow screen;
};

TEST_F(MasterScreen, OpensWithEveryBoxAndButtonAndTheCurrentVersion) {
    // The version is stored before prepare so prepare has a value to show in edtVersion.
    MasterLoader(db.master()).setMasterVersion(QStringLiteral("2024.06"));
    box("edtFile").setText(QStringLiteral("left over"));
    box("edtCount").setText(QStringLiteral("12"));
    box("edtDiabetesFile").setText(QStringLiteral("left over"));

    // Stale text is typed into the boxes first, so emptying them is shown to be prepare's work.
    screen.prepare();

    EXPECT_EQ(screen.windowTitle(), QStringLiteral("マスター作成"));
    for (const char* name :
         {"edtFile", "edtCount", "edtDiabetesFile", "edtHypertensionFile", "edtDyslipidaemiaFile"})
        EXPECT_EQ(box(name).text(), QString()) << name;
    EXPECT_EQ(box("edtVersion").text(), QStringLiteral("2024.06"));
    // Captions are gathered from every button and checked with contains, so button order and any
    // extra buttons do not affect the result.
    QStringList captions;
    for (const QPushButton* button : screen.findChildren<QPushButton*>())
        captions.append(button->text());
    for (const char* caption :
         {"ファイル選択", "病名セット", "修飾語セット", "ＯＲＣＡマスタセット", "コメントマスタセット",
          "定型文作成", "除外情報", "定型文2024作成", "Version Set"})
        EXPECT_TRUE(captions.contains(QString::fromUtf8(caption))) << caption;
}

TEST_F(MasterScreen, EachKindOfFileLoadsThroughItsButton) {
    // For each button: the fixture, the count shown and logged, the log title
    // ("除外情報" writes none), the table that receives the rows.
    struct Case {
        const char* button;
        const char* fixture;
        int count;
        const char* title;
        const char* table;
        int rows; // rows in the table afterwards
    };
    // A count of -1 means the shown count is taken as the rows the load added. Rows of -1 means
    // the table's final size is not fixed. For example, omit.csv shows 4 and logs nothing, but
    // leaves 3 rows in tbl_omit.
    const Case cases[] = {
        {"btnModifierSet", "modifiers.csv", 4, "修飾語セット ", "tbl_byomei", 4},
        {"btnOrcaMasterSet", "orca.csv", 7, "ORCAマスターセット ", "tbl_srymst", 7},
        {"btnCommentMasterSet", "basic_c.csv", -1, "診療マスターセット ", "tbl_srymst", -1},
        {"btnOmitSet", "omit.csv", 4, "", "tbl_omit", 3},
        {"btnPhraseSet", "phrases2022.csv", 8, "定型文セット ", "TEIKEI", -1},
        {"btnPhrase2024Set", "phrases2024.csv", 7, "定型文2024セット ", "TEIKEI2024", -1},
    };
    // All cases share one database in order, so earlier cases' rows are still present. After
    // orca.csv puts 7 rows in tbl_srymst, the comment master's count is rowsAfter minus those 7.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        messages.clear();
        const QString file = masterFixture(QLatin1String(c.fixture));
        // Only the table named exactly TEIKEI is read through the clinic connection; TEIKEI2024
        // and all the others are read through the master connection.
        SqlConnection& connection =
            QLatin1String(c.table) == QLatin1String("TEIKEI") ? db.clinicConnection() : db.masterConnection();
        const int rowsBefore = rowCount(connection, QLatin1String(c.table));
        const qsizetype logLinesBefore = masterLogLines().size();
        box("edtFile").setText(file);
        // Made after the file box is filled, so only paints caused by the click are recorded. It
        // is destroyed at the end of each iteration.
        PaintRecorder recorder(box("edtCount"));

        click(c.button);

        const int rowsAfter = rowCount(connection, QLatin1String(c.table));
        // The comment master counts the rows it inserted.
        const int expectedCount = c.count >= 0 ? c.count : rowsAfter - rowsBefore;
        if (c.rows >= 0) {
            EXPECT_EQ(rowsAfter, c.rows);
        }
        // Checked even when rows is -1, so every button must add at least one row.
        EXPECT_GT(rowsAfter, rowsBefore);
        const QString countText = QString::number(expectedCount);
        EXPECT_EQ(box("edtCount").text(), countText);
        // Painted from 0 upwards as the lines load (on the load's repaint
        // timer, not per line: these small files may load between two
        // ticks; the painting during a long load is checked below, in
        // CancelKeepsTheRowsCommittedBeforeTheStop), ending at the count.
        ASSERT_FALSE(recorder.painted.isEmpty());
        EXPECT_EQ(recorder.painted.first(), QStringLiteral("0"));
        EXPECT_EQ(recorder.painted.last(), countText);
        EXPECT_GE(recorder.painted.size(), 2);
        // Compares each entry up to the second-to-last with the one before it. The last entry is
        // pinned to the count above.
        for (qsizetype i = 1; i < recorder.painted.size() - 1; ++i)
            EXPECT_GE(recorder.painted.at(i).toInt(), recorder.painted.at(i - 1).toInt()) << i;

        const QStringList log = masterLogLines();
        // An empty title means no log line is expected. Otherwise exactly one new line must
        // appear.
        if (*c.title) {
            ASSERT_EQ(log.size(), logLinesBefore + 1);
            // Everything from the third space-separated field on is compared. For orca.csv that is
            // "ORCAマスターセット " then the path, then " 7件"; the title's trailing space separates it
            // from the path.
            EXPECT_EQ(log.last().section(QLatin1Char(' '), 2), QString::fromUtf8(c.title) + file +
                                                                   QLatin1Char(' ') + countText +
                                                                   QStringLiteral("件"));
        } else {
            EXPECT_EQ(log.size(), logLinesBefore);
        }
        ASSERT_FALSE(messages.entries().isEmpty());
        // startsWith rather than equality, because the completion message may carry further lines,
        // such as the report of lines that could not be stored.
        EXPECT_TRUE(messages.entries().last().text.startsWith(QStringLiteral("登録完了しました。")))
            << messages.entries().last().text.toStdString();
    }
}

// The same phrases2022.csv file loads 8 rows in the table test. Here its two unstorable lines must
// appear in a single Warning message giving the count and per-line details.
TEST_F(MasterScreen, LinesThatCannotBeStoredAreNamedAfterTheLoad) {
    box("edtFile").setText(masterFixture(QStringLiteral("phrases2022.csv")));
    click("btnPhraseSet");
    ASSERT_EQ(messages.entries().size(), 1);
    const auto& entry = messages.entries().first();
    EXPECT_EQ(entry.icon, MessageIcon::Warning);
    EXPECT_TRUE(entry.text.contains(QStringLiteral("登録できなかった行: 2 行"))) << entry.text.toStdString();
    EXPECT_TRUE(entry.text.contains(QStringLiteral("行目: "))) << entry.text.toStdString();
}

TEST_F(MasterScreen, DiseaseLoadAsksForTheThreeListFiles) {
    const QString file = masterFixture(QStringLiteral("diseases.csv"));
    box("edtFile").setText(file);
    // Answers are consumed in queue order: diabetes, hypertension, dyslipidaemia.
    FileDialog::setNextAnswer(masterFixture(QStringLiteral("diabetes.csv")));
    FileDialog::setNextAnswer(masterFixture(QStringLiteral("hypertension.csv")));
    FileDialog::setNextAnswer(masterFixture(QStringLiteral("dyslipidaemia.csv")));

    click("btnDiseaseSet");

    const QStringList questions = {QStringLiteral("糖尿病ファイルを選択します"),
                                   QStringLiteral("高血圧症ファイルを選択します"),
                                   QStringLiteral("脂質異常症ファイルを選択します")};
    EXPECT_EQ(FileDialog::requestedCaptions(), questions);
    // Each question is also shown through the messenger before its dialog, so messages 0 to 2
    // match the dialog captions and message 3 is the summary.
    EXPECT_EQ(messages.texts().mid(0, 3), questions);
    // The fixture's blank line 12 is reported after the load.
    EXPECT_EQ(messages.texts().value(3), QStringLiteral("登録完了しました。\n"
                                                        "糖尿病: 0 件 → 2 件（追加 2 件、除外 0 件）\n"
                                                        "高血圧症: 0 件 → 2 件（追加 2 件、除外 0 件）\n"
                                                        "脂質異常症: 0 件 → 1 件（追加 1 件、除外 0 件）\n"
                                                        "登録できなかった行: 1 行\n"
                                                        "12 行目: 病名コードがありません"));
    EXPECT_EQ(box("edtDiabetesFile").text(), masterFixture(QStringLiteral("diabetes.csv")));
    EXPECT_EQ(box("edtHypertensionFile").text(), masterFixture(QStringLiteral("hypertension.csv")));
    EXPECT_EQ(box("edtDyslipidaemiaFile").text(), masterFixture(QStringLiteral("dyslipidaemia.csv")));
    // 15 lines were counted for diseases.csv, the same number written to master.log below.
    EXPECT_EQ(box("edtCount").text(), QStringLiteral("15"));
    // Code 8833421 comes out with kind 2. The next test shows it leaving that kind when it is
    // dropped from the hypertension list.
    EXPECT_EQ(
        test::queryInt(db.masterConnection(),
                       QStringLiteral("SELECT \"SSKBN\" FROM \"tbl_byomei\" WHERE \"BYOMEICD\" = '8833421'")),
        2);
    EXPECT_EQ(masterLogLines().last().section(QLatin1Char(' '), 2),
              QStringLiteral("傷病名セット ") + file + QStringLiteral(" 15件"));
}

// A first load made directly through MasterLoader gives each kind its starting sizes: 2, 2 and 1.
// The screen load then swaps in a hypertension list holding only 4139007, which removes 2 of that
// kind's 2 entries and triggers the question.
TEST_F(MasterScreen, ADiseaseLoadTakingMostOfAKindAwayIsAskedAbout) {
    const QString file = masterFixture(QStringLiteral("diseases.csv"));
    MasterLoader loader(db.master());
    ASSERT_TRUE(loader
                    .loadDiseases(file, masterFixture(QStringLiteral("diabetes.csv")),
                                  masterFixture(QStringLiteral("hypertension.csv")),
                                  masterFixture(QStringLiteral("dyslipidaemia.csv")))
                    .ok());
    const QString other = db.folder().filePath(QStringLiteral("高血圧症.csv"));
    // The substitute list is written as one CP932 line.
    test::writeCp932Lines(other, {QStringLiteral("4139007")});
    box("edtFile").setText(file);
    // Wrapped in a lambda because each click uses up the three queued answers, so they are queued
    // again before the second click.
    const auto chooseLists = [&] {
        FileDialog::setNextAnswer(masterFixture(QStringLiteral("diabetes.csv")));
        FileDialog::setNextAnswer(other);
        FileDialog::setNextAnswer(masterFixture(QStringLiteral("dyslipidaemia.csv")));
    };
    const QString question = QStringLiteral("病名の分類の半分より多くが外れます。\n"
                                            "糖尿病: 2 件 → 3 件（追加 1 件、除外 0 件）\n"
                                            "高血圧症: 2 件 → 1 件（追加 1 件、除外 2 件）\n"
                                            "脂質異常症: 1 件 → 1 件（追加 0 件、除外 0 件）\n"
                                            "このまま登録してよろしいですか？");

    // "いいえ": nothing changes.
    chooseLists();
    // Answering no leaves four messages: the three questions and the confirmation, with no
    // completion message. The stored kinds stay as they were.
    messages.queueAnswer(false);
    click("btnDiseaseSet");
    EXPECT_EQ(messages.texts().value(3), question);
    EXPECT_EQ(messages.texts().size(), 4);
    EXPECT_EQ(db.master().diseaseKind(QStringLiteral("8833421")), 2);

    // "はい": the load is done.
    messages.clear();
    chooseLists();
    // Answering yes makes message 4 the completion. 8833421 falls to kind 0 and 4139007 takes kind
    // 2.
    messages.queueAnswer(true);
    click("btnDiseaseSet");
    EXPECT_EQ(messages.texts().value(3), question);
    EXPECT_TRUE(messages.texts().value(4).startsWith(QStringLiteral("登録完了しました。")))
        << messages.texts().value(4).toStdString();
    EXPECT_EQ(db.master().diseaseKind(QStringLiteral("8833421")), 0);
    EXPECT_EQ(db.master().diseaseKind(QStringLiteral("4139007")), 2);
}

TEST_F(MasterScreen, CancellingAListFileLoadsNothing) {
    box("edtFile").setText(masterFixture(QStringLiteral("diseases.csv")));
    FileDialog::setNextAnswer(masterFixture(QStringLiteral("diabetes.csv")));
    // An empty answer cancels the dialog. Only two captions are then requested, and no rows or log
    // line appear, so nothing is stored before all three lists are chosen.
    FileDialog::setNextAnswer(QString()); // the hypertension list is cancelled

    click("btnDiseaseSet");

    EXPECT_EQ(FileDialog::requestedCaptions().size(), 2);
    EXPECT_EQ(rowCount(db.masterConnection(), QStringLiteral("tbl_byomei")), 0);
    EXPECT_TRUE(masterLogLines().isEmpty());
}

TEST_F(MasterScreen, AFileThatCannotBeReadIsNamedAndNothingIsLoaded) {
    // The path lies in the program folder, and this test never creates a file there.
    const QString missing = ProgramFolder::filePath(QStringLiteral("無い.csv"));
    box("edtFile").setText(missing);
    click("btnModifierSet");
    // One Warning message naming the path, with no rows and no log line.
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(messages.entries().first().icon, MessageIcon::Warning);
    EXPECT_TRUE(messages.entries().first().text.contains(missing))
        << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(rowCount(db.masterConnection(), QStringLiteral("tbl_byomei")), 0);
    EXPECT_TRUE(masterLogLines().isEmpty());

    // No file chosen at all.
    messages.clear();
    box("edtFile").clear();
    // With an empty file box the ORCA button shows only the prompt to choose a file.
    click("btnOrcaMasterSet");
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("ファイルを選択してください")});
}

TEST_F(MasterScreen, AListFileThatCannotBeReadIsNamed) {
    const QString missing = ProgramFolder::filePath(QStringLiteral("糖尿病一覧.csv"));
    box("edtFile").setText(masterFixture(QStringLiteral("diseases.csv")));
    FileDialog::setNextAnswer(missing);
    FileDialog::setNextAnswer(masterFixture(QStringLiteral("hypertension.csv")));
    FileDialog::setNextAnswer(masterFixture(QStringLiteral("dyslipidaemia.csv")));

    click("btnDiseaseSet");

    // Three questions plus the warning: all three lists are asked for before the unreadable one is
    // reported, and nothing is stored.
    ASSERT_EQ(messages.entries().size(), 4);
    EXPECT_EQ(messages.entries().last().icon, MessageIcon::Warning);
    EXPECT_TRUE(messages.entries().last().text.contains(missing))
        << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(rowCount(db.masterConnection(), QStringLiteral("tbl_byomei")), 0);
    EXPECT_TRUE(masterLogLines().isEmpty());
}

TEST_F(MasterScreen, FileSelectFillsTheFileBox) {
    FileDialog::setNextAnswer(masterFixture(QStringLiteral("orca.csv")));
    click("btnFileSelect");
    EXPECT_EQ(box("edtFile").text(), masterFixture(QStringLiteral("orca.csv")));
    // An empty answer stands for a cancelled dialog.
    FileDialog::setNextAnswer(QString()); // cancelled: the box keeps its file
    click("btnFileSelect");
    EXPECT_EQ(box("edtFile").text(), masterFixture(QStringLiteral("orca.csv")));
}

TEST_F(MasterScreen, VersionSetReplacesTheMasterVersion) {
    // Leading and trailing spaces are trimmed before storing, so "  2026.04.1 " is saved as
    // "2026.04.1".
    box("edtVersion").setText(QStringLiteral("  2026.04.1 "));
    click("btnVersionSet");
    EXPECT_EQ(db.master().masterVersion(), QStringLiteral("2026.04.1"));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("登録完了しました。")});
    // A single row in tbl_mstmng after setting the version.
    EXPECT_EQ(rowCount(db.masterConnection(), QStringLiteral("tbl_mstmng")), 1);

    messages.clear();
    // An empty box only prompts for a version; the stored one stays.
    box("edtVersion").clear();
    click("btnVersionSet");
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("バージョンを入力してください")});
    EXPECT_EQ(db.master().masterVersion(), QStringLiteral("2026.04.1"));
}

TEST_F(MasterScreen, CancelKeepsTheRowsCommittedBeforeTheStop) {
    // 20,000 modifiers, committed every 2000 rows.
    const QString file = ProgramFolder::filePath(QStringLiteral("modifiers_many.csv"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // Each line carries a different number, 100000 + i, from 100000 to 119999.
        for (int i = 0; i < 20000; ++i)
            out.write(QByteArray("0,Z,") + QByteArray::number(100000 + i) + ",,,3,MOD" +
                      QByteArray::number(i) + ",6,MOD,,20020601,99999999\r\n");
    }
    box("edtFile").setText(file);
    // A longer paint interval here, so the count box is repainted at intervals during the long
    // load.
    screen.setCountPaintInterval(100);
    // Compared at the end to show that the load leaves no extra database connection open.
    const QStringList connectionsBefore = QSqlDatabase::connectionNames();
    QTimer poll;
    poll.setInterval(5);
    bool barShown = false;
    // Runs every 5 ms during the click. It does nothing until a load is active and at least 5000
    // lines are done. It then checks the total and the bar, presses the panel's cancel button
    // once, and stops itself.
    QObject::connect(&poll, &QTimer::timeout, [&poll, &barShown] {
        LongWorkRunner* runner = LongWorkRunner::active();
        // With commits every 2000 rows, 5000 done lines mean at least 4000 are already committed,
        // which the checks on kept rely on.
        if (runner == nullptr || runner->control().done() < 5000)
            return;
        // The file's lines are the total: the panel shows a progress bar.
        EXPECT_EQ(runner->control().total(), 20000);
        barShown = runner->panel()->findChild<QWidget*>(QStringLiteral("barLongWork"))->isVisible();
        runner->panel()->findChild<QPushButton*>(QStringLiteral("btnLongWorkCancel"))->click();
        poll.stop();
    });
    poll.start();
    PaintRecorder recorder(box("edtCount"));

    click("btnModifierSet");

    EXPECT_TRUE(barShown);
    // The count box was painted as the lines loaded: from 0 upwards, with
    // counts between 0 and the last.
    ASSERT_FALSE(recorder.painted.isEmpty());
    EXPECT_EQ(recorder.painted.first(), QStringLiteral("0"));
    // Counts painted values above 0 that differ from the final one, proving the box showed
    // progress between the start and the end.
    qsizetype between = 0;
    for (qsizetype i = 1; i < recorder.painted.size(); ++i) {
        EXPECT_GE(recorder.painted.at(i).toInt(), recorder.painted.at(i - 1).toInt()) << i;
        if (recorder.painted.at(i).toInt() > 0 && recorder.painted.at(i) != recorder.painted.last())
            ++between;
    }
    EXPECT_GT(between, 0);
    const int kept = rowCount(db.masterConnection(), QStringLiteral("tbl_byomei"));
    EXPECT_EQ(kept % 2000, 0) << kept;
    EXPECT_GE(kept, 4000);
    EXPECT_LT(kept, 20000);
    EXPECT_EQ(box("edtCount").text(), QString::number(kept));
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(messages.entries().first().icon, MessageIcon::Warning);
    // Both %2 markers receive kept, so the committed line and row counts always match.
    EXPECT_EQ(messages.texts().first(), QStringLiteral("キャンセルしたため、登録を途中で中止しました: %1\n"
                                                       "%2 行目までの登録は確定しています（登録 %2 件）。")
                                            .arg(file)
                                            .arg(kept));
    // Not complete: no line in master.log.
    EXPECT_TRUE(masterLogLines().isEmpty());
    EXPECT_EQ(QSqlDatabase::connectionNames(), connectionsBefore);
}

} // namespace
} // namespace tesmarin
