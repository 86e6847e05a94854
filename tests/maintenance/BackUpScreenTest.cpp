// The maintenance screen (BackupWindow) and the restore list (RestoreListDialog) on
// the offscreen platform; messages go through the recording seam, the folder
// picker through the file-dialog seam.

#include "MaintenanceTestSupport.h"
#include "core/AppSettings.h"
#include "core/Clock.h"
#include "core/Settings.h"
#include "maintenance/BackUp.h"
#include "maintenance/screens/BackupWindow.h"
#include "maintenance/screens/RestoreListDialog.h"
#include "ui/FileDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

// Reads one column top to bottom and puts an empty string where a cell has no item, so a whole
// column can be compared with one list, including the single blank row of an empty folder.
QStringList columnTexts(QTableWidget& grid, int column) {
    QStringList texts;
    for (int row = 0; row < grid.rowCount(); ++row) {
        const QTableWidgetItem* item = grid.item(row, column);
        texts.append(item ? item->text() : QString());
    }
    return texts;
}

// Runs act on the restore list once it is shown modally.
void whenRestoreListShown(std::function<void(RestoreListDialog&)> act) {
    // The timer lives on the heap and removes itself with deleteLater once it finds the dialog. It
    // polls every 10 ms from the event loop that keeps the dialog shown, because the call that
    // shows the list only returns after the dialog has closed.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        // dynamic_cast gives null when no modal widget is shown or when another one, such as a
        // message box, is on top, so polling goes on until the restore list itself is active.
        if (auto* dialog = dynamic_cast<RestoreListDialog*>(QApplication::activeModalWidget())) {
            // The timer stops before act runs, so act runs only once for the dialog it found.
            timer->stop();
            timer->deleteLater();
            act(*dialog);
        }
    });
    timer->start();
}

} // namespace

// A successful back-up both writes the user copy and removes the old system copy; a failed one
// gives a warning and removes nothing.
TEST(BackUpScreen, BackUpButtonMakesAUserBackUpAndPrunesOldSystemBackUps) {
    BackupFolder folder;
    RecordingMessenger messages;
    // The fixed clock gives the stamp: 2024-12-15 10:00:00 becomes "2024-12-15100000" in the
    // expected USR file name.
    FixedClock clock(QDateTime(QDate(2024, 12, 15), QTime(10, 0, 0)));
    BackupWindow screen;
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("データ保守(バックアップと復元)"));
    // Opening the screen makes the default folder ready.
    const QDir backups(folder.filePath(QStringLiteral("BKData")));
    ASSERT_TRUE(backups.exists());
    // A system back-up (Vorkel prefix) dated months before the clock, which the successful back-up
    // below must delete.
    writeFileBytes(backups.filePath(QStringLiteral("Vorkel2024-05-01090000.FDB")), "old");

    screen.backUpNow();

    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("バックアップが完了しました")});
    EXPECT_TRUE(QFileInfo::exists(backups.filePath(QStringLiteral("USR2024-12-15100000.FDB"))));
    EXPECT_FALSE(QFileInfo::exists(backups.filePath(QStringLiteral("Vorkel2024-05-01090000.FDB"))));

    // A back-up that cannot be made says so and prunes nothing.
    messages.clear();
    writeFileBytes(backups.filePath(QStringLiteral("Vorkel2024-05-02090000.FDB")), "old");
    // Pointing the clinic database at a file that does not exist makes the database copy fail, so
    // the second old system file must survive.
    settings::writeText(settings::data::clinicDatabase, folder.filePath(QStringLiteral("gone.FDB")));
    screen.backUpNow();
    ASSERT_EQ(messages.texts().size(), 1);
    // The reason follows the words of the failure.
    EXPECT_TRUE(messages.texts().first().startsWith(QStringLiteral("バックアップに失敗しました\n")));
    EXPECT_TRUE(messages.texts().first().contains(QStringLiteral("gone.FDB")))
        << messages.texts().first().toStdString();
    EXPECT_EQ(messages.entries().first().icon, MessageIcon::Warning);
    EXPECT_TRUE(QFileInfo::exists(backups.filePath(QStringLiteral("Vorkel2024-05-02090000.FDB"))));
}

// A stored folder is shown as it is stored; a chosen folder is shown and stored with a trailing
// slash, while backupFolder() returns it without one.
TEST(BackUpScreen, ChosenFolderIsShownAndStored) {
    BackupFolder folder;
    RecordingMessenger messages;
    TempFolder chosen;
    settings::writeText(settings::param::backupFolder, QStringLiteral("/old/place/"));
    BackupWindow screen;
    EXPECT_EQ(screen.folderText(), QStringLiteral("/old/place/"));

    // The file-dialog seam answers with the queued path instead of showing a picker and records
    // each caption it was asked with. Clearing it before and after keeps answers from leaking
    // between tests.
    FileDialog::clear();
    FileDialog::setNextAnswer(chosen.path());
    screen.chooseBackupFolder();
    EXPECT_EQ(FileDialog::requestedCaptions(),
              QStringList{QStringLiteral("バックアップ先フォルダを指定してＯＫをクリックしてください")});
    EXPECT_EQ(screen.folderText(), chosen.path() + QStringLiteral("/"));
    EXPECT_EQ(test::storedSetting(settings::param::backupFolder), chosen.path() + QStringLiteral("/"));
    EXPECT_EQ(backupFolder(), chosen.path());

    // An empty answer acts as a cancelled picker: the screen warns, and the stored folder keeps
    // the earlier choice.
    FileDialog::setNextAnswer(QString());
    screen.chooseBackupFolder();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("フォルダが選択されていません")});
    EXPECT_EQ(test::storedSetting(settings::param::backupFolder), chosen.path() + QStringLiteral("/"));
    FileDialog::clear();
}

// By default the list shows only the USR and Vorkel databases. The .ini file is never listed, and
// the RS file appears only once "全て表示" is checked.
TEST(RestoreListScreen, ListsTheBackUpsInBothOrdersAndShowsHiddenOnesAtOnce) {
    BackupFolder folder;
    const QDir backups(folder.filePath(QStringLiteral("BKData")));
    ASSERT_TRUE(QDir().mkpath(backups.path()));
    for (const char* name : {"USR2024-05-01123000.FDB", "USR2024-05-01123000.ini", "RS2024-05-02080000.FDB",
                             "Vorkel2024-05-03090000.FDB"}) {
        const QString path = backups.filePath(QLatin1String(name));
        if (path.endsWith(QStringLiteral(".FDB")))
            writeDatabaseLikeFile(path);
        else
            writeFileBytes(path, "x");
        // Writing the files 20 ms apart gives them distinct times, so the order by creation time
        // is USR, RS, Vorkel with no ties.
        QThread::msleep(20);
    }
    RestoreListDialog list;
    QTableWidget& grid = list.grid();
    EXPECT_EQ(list.windowTitle(), QStringLiteral("データ復元"));
    // Column 3 carries the sort arrow in its header. Columns 0 and 5 are hidden, and column 5
    // holds each row's absolute path (checked below).
    EXPECT_EQ(grid.horizontalHeaderItem(3)->text(), QStringLiteral("作成日時▲"));
    EXPECT_EQ(grid.horizontalHeaderItem(2)->text(), QStringLiteral("ファイル名"));
    EXPECT_EQ(grid.horizontalHeaderItem(4)->text(), QStringLiteral("備　考"));
    EXPECT_TRUE(grid.isColumnHidden(0));
    EXPECT_TRUE(grid.isColumnHidden(5));
    // The designed widths, or wider where the text needs it.
    const int designed[] = {0, 15, 150, 175, 100};
    for (int column = 1; column <= 4; ++column) {
        EXPECT_GE(grid.columnWidth(column), designed[column]) << column;
        // sizeHintForColumn is protected in QTableView but public in QAbstractItemView, hence the
        // cast to the base class.
        EXPECT_GE(grid.columnWidth(column), static_cast<QAbstractItemView&>(grid).sizeHintForColumn(column))
            << column;
    }
    EXPECT_EQ(columnTexts(grid, 1), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(columnTexts(grid, 2), (QStringList{QStringLiteral("USR2024-05-01123000.FDB"),
                                                 QStringLiteral("Vorkel2024-05-03090000.FDB")}));
    EXPECT_EQ(columnTexts(grid, 4),
              (QStringList{QStringLiteral("ユーザーバックアップ"), QStringLiteral("システムバックアップ")}));
    EXPECT_EQ(columnTexts(grid, 5).first(), backups.filePath(QStringLiteral("USR2024-05-01123000.FDB")));
    const QDateTime created =
        QFileInfo(backups.filePath(QStringLiteral("USR2024-05-01123000.FDB"))).birthTime();
    // birthTime is invalid where the file system records no creation time, so the date text is
    // only compared when the platform supplies one.
    if (created.isValid()) {
        EXPECT_EQ(columnTexts(grid, 3).first(),
                  created.toString(QStringLiteral("yyyy年MM月dd日 HH時mm分ss秒")));
    }

    // "全て表示" shows the replaced database at once, with its kind.
    auto* showAll = list.findChild<QCheckBox*>(QStringLiteral("chkShowAll"));
    ASSERT_NE(showAll, nullptr);
    // Checking the box refills the grid at once, with no other action needed.
    showAll->setChecked(true);
    EXPECT_EQ(columnTexts(grid, 2), (QStringList{QStringLiteral("USR2024-05-01123000.FDB"),
                                                 QStringLiteral("RS2024-05-02080000.FDB"),
                                                 QStringLiteral("Vorkel2024-05-03090000.FDB")}));
    EXPECT_EQ(columnTexts(grid, 4),
              (QStringList{QStringLiteral("ユーザーバックアップ"), QStringLiteral("復元前のデータベース"),
                           QStringLiteral("システムバックアップ")}));
    auto* order = list.findChild<QPushButton*>(QStringLiteral("btnOrder"));
    ASSERT_NE(order, nullptr);
    // The button's label names the order that a click switches to. It reads 降順 while the list is
    // ascending (▲, oldest first), and after one click the newest file comes first under ▼.
    EXPECT_EQ(order->text(), QStringLiteral("降順"));
    order->click();
    EXPECT_EQ(order->text(), QStringLiteral("昇順"));
    EXPECT_EQ(grid.horizontalHeaderItem(3)->text(), QStringLiteral("作成日時▼"));
    EXPECT_EQ(columnTexts(grid, 2), (QStringList{QStringLiteral("Vorkel2024-05-03090000.FDB"),
                                                 QStringLiteral("RS2024-05-02080000.FDB"),
                                                 QStringLiteral("USR2024-05-01123000.FDB")}));
    order->click();
    EXPECT_EQ(order->text(), QStringLiteral("降順"));
    EXPECT_EQ(grid.horizontalHeaderItem(3)->text(), QStringLiteral("作成日時▲"));
}

// Twelve files make the row numbers reach two digits. Unlike the other list tests, this dialog is
// shown before its widths are checked.
TEST(RestoreListScreen, RowsFromTenOnAreNumberedInFull) {
    BackupFolder folder;
    const QDir backups(folder.filePath(QStringLiteral("BKData")));
    ASSERT_TRUE(QDir().mkpath(backups.path()));
    for (int day = 1; day <= 12; ++day)
        writeDatabaseLikeFile(
            backups.filePath(QStringLiteral("USR2024-05-%1120000.FDB").arg(day, 2, 10, QLatin1Char('0'))));
    RestoreListDialog list;
    list.show();
    QTableWidget& grid = list.grid();
    ASSERT_EQ(grid.rowCount(), 12);
    QStringList expected;
    for (int number = 1; number <= 12; ++number)
        expected.append(QString::number(number));
    EXPECT_EQ(columnTexts(grid, 1), expected);
    // The column is wide enough to show "12" whole, not elided.
    EXPECT_GE(grid.columnWidth(1), static_cast<QAbstractItemView&>(grid).sizeHintForColumn(1));
    EXPECT_GE(grid.columnWidth(1), grid.fontMetrics().horizontalAdvance(QStringLiteral("12")) + 6);
}

// With no back-up files, the grid still keeps one row, whose file-name cell is empty.
TEST(RestoreListScreen, EmptyFolderShowsOneBlankRow) {
    BackupFolder folder;
    RestoreListDialog list;
    EXPECT_EQ(list.grid().rowCount(), 1);
    EXPECT_EQ(columnTexts(list.grid(), 2), QStringList{QString()});
}

// The window takes three callbacks: one hands the chosen file to the restore program and reports
// whether it started, one quits, and a third does nothing here.
TEST(BackUpScreen, RestoreButtonHandsTheChosenBackUpToTheRestoreProgram) {
    BackupFolder folder;
    addPatients({QStringLiteral("1")});
    // A real user back-up gives the list exactly one row to pick.
    ASSERT_TRUE(makeBackup(QStringLiteral("[テスト]"), kUserBackup));
    const QString backup = QDir(folder.filePath(QStringLiteral("BKData")))
                               .entryInfoList({QStringLiteral("USR*.FDB")}, QDir::Files)
                               .first()
                               .absoluteFilePath();
    RecordingMessenger messages;
    QStringList started;
    int quits = 0;
    BackupWindow screen({[&started](const QString& file) {
                             started.append(file);
                             return true;
                         },
                         [&quits] { ++quits; },
                         // This test process keeps its databases.
                         [] {}});

    // OK without a row: nothing chosen.
    whenRestoreListShown(
        [](RestoreListDialog& list) { list.findChild<QPushButton*>(QStringLiteral("btnOK"))->click(); });
    // Pressing OK without clicking a row counts as no choice, so nothing is handed over.
    screen.restoreBackup();
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("バックアップデータの選択がないのでデータ復元を中止します。")});
    EXPECT_TRUE(started.isEmpty());

    // A row, OK, and "Yes".
    messages.clear();
    // The queued true answers the confirmation question with Yes.
    messages.queueAnswer(true);
    whenRestoreListShown([](RestoreListDialog& list) {
        list.onRowClicked(0);
        list.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    });
    screen.restoreBackup();
    // After Yes, the chosen file is handed over and the application quits once. BKData then holds
    // one Vorkel file, so a system back-up was made before the hand-over.
    EXPECT_EQ(started, QStringList{backup});
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(
        QDir(folder.filePath(QStringLiteral("BKData"))).entryList({QStringLiteral("Vorkel*.FDB")}).size(), 1);

    // キャンセル after choosing a row: nothing chosen either.
    messages.clear();
    // Cancel drops the row clicked before it, giving the same message as no choice.
    whenRestoreListShown([](RestoreListDialog& list) {
        list.onRowClicked(0);
        list.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
    });
    screen.restoreBackup();
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("バックアップデータの選択がないのでデータ復元を中止します。")});
    // started still holds only the file from the confirmed round.
    EXPECT_EQ(started.size(), 1);
}
