// Merging a second workstation's plans, with two real embedded databases:
// the sub workstation's transfer copy is made by the real copy step from the
// clinic database of the program folder, which then becomes the main
// workstation's database with rows of its own.

#include "maintenance/PlanMerge.h"

#include "MaintenanceTestSupport.h"
#include "app/AdminCommands.h"
#include "core/AppSettings.h"
#include "core/Clock.h"
#include "core/Settings.h"
#include "core/WorkControl.h"
#include "db/ClinicStores.h"
#include "db/Connections.h"
#include "maintenance/DatabaseFile.h"
#include "maintenance/screens/MergeWindow.h"
#include "support/StoreRows.h"
#include "ui/FileDialog.h"
#include "ui/LongWorkRunner.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

PatientRecord patientOf(const QString& no, const QString& name, int mainDisease) {
    PatientRecord patient;
    patient.PATIENT_NO = no;
    patient.PATIENT_NM = name;
    patient.PATIENT_KN = QStringLiteral("ｶﾅ") + no;
    patient.SEX = 2;
    patient.BIRTHDAY = QStringLiteral("19550310");
    patient.LKBN = 1;
    patient.SYUBYO = mainDisease;
    patient.ADDRESS = QStringLiteral("住所") + no;
    return patient;
}

StoredPlan planOf(const QString& no, const QString& kdate, const QString& goal) {
    StoredPlan plan;
    plan.PATIENT_NO = no;
    plan.KDATE = kdate;
    plan.CNT = 1;
    plan.TASSEI = goal;
    plan.RDATE = QStringLiteral("20240101");
    plan.RTIME = QStringLiteral("090000");
    return plan;
}

QStringList planKeys(const QList<MergeRow>& rows) {
    QStringList keys;
    for (const MergeRow& row : rows)
        keys.append(row.patientNo + QLatin1Char('/') + row.kdate);
    return keys;
}

QStringList gridColumn(QTableWidget& grid, int column) {
    QStringList texts;
    for (int row = 0; row < grid.rowCount(); ++row)
        texts.append(grid.item(row, column) ? grid.item(row, column)->text() : QString());
    return texts;
}

// Program folder whose clinic database first holds the sub workstation's
// rows (copied into transfer folders), then the main workstation's rows.
class PlanMergeTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileDialog::clear();
        QDir().mkpath(folder.filePath(QStringLiteral("Log")));
        Connections dataModule;
        ClinicStores clinic(dataModule);
        // The sub workstation: patients 20 (also known on the main one), 3 and
        // 5 (new), four plans.
        for (const PatientRecord& patient : {patientOf(QStringLiteral("20"), QStringLiteral("サブ髙橋"), 2),
                                             patientOf(QStringLiteral("3"), QStringLiteral("佐藤①"), 1),
                                             patientOf(QStringLiteral("5"), QStringLiteral("鈴木"), 3)})
            ASSERT_TRUE(clinic.patients.insert(patient));
        for (const StoredPlan& plan :
             {planOf(QStringLiteral("20"), QStringLiteral("20240401"), QStringLiteral("サブの目標")),
              planOf(QStringLiteral("20"), QStringLiteral("20240501"), QStringLiteral("サブ五月")),
              planOf(QStringLiteral("3"), QStringLiteral("20240415"), QStringLiteral("佐藤の目標")),
              planOf(QStringLiteral("5"), QStringLiteral("20240420"), QStringLiteral("鈴木の目標"))})
            ASSERT_TRUE(test::insertPlan(clinic.plans, plan));
        // The copy is made while this connection holds the database open.
        const TransferCopyResult first = copyToTransferFolder(transfer.path());
        ASSERT_EQ(first.status, TransferCopyResult::Status::Copied) << first.error.toStdString();
        // A later copy in another folder carries one more plan.
        ASSERT_TRUE(test::insertPlan(clinic.plans, planOf(QStringLiteral("3"), QStringLiteral("20240601"),
                                                          QStringLiteral("六月の目標"))));
        const TransferCopyResult second = copyToTransferFolder(laterTransfer.path());
        ASSERT_EQ(second.status, TransferCopyResult::Status::Copied) << second.error.toStdString();

        // The main workstation: patient 20 with its own name and its own plan
        // of 2024-04-01, and a patient 7.
        ASSERT_TRUE(test::removeAllPatients(clinic.patients));
        ASSERT_TRUE(clinic.connection().change(QStringLiteral("DELETE FROM \"TESMARIN\"")));
        ASSERT_TRUE(clinic.patients.insert(patientOf(QStringLiteral("20"), QStringLiteral("メイン高橋"), 2)));
        ASSERT_TRUE(clinic.patients.insert(patientOf(QStringLiteral("7"), QStringLiteral("田中"), 1)));
        ASSERT_TRUE(test::insertPlan(clinic.plans, planOf(QStringLiteral("20"), QStringLiteral("20240401"),
                                                          QStringLiteral("メインの目標"))));
        ASSERT_TRUE(test::insertPlan(clinic.plans, planOf(QStringLiteral("7"), QStringLiteral("20240310"),
                                                          QStringLiteral("田中の目標"))));
    }
    void TearDown() override { FileDialog::clear(); }

    BackupFolder folder;
    TempFolder transfer;
    TempFolder laterTransfer;
};

} // namespace

TEST_F(PlanMergeTest, TransferCopyIsNamedAndFoundExactly) {
    const QString copy = QDir(transfer.path()).filePath(QStringLiteral("Sub_TESMARIN.FDB"));
    EXPECT_EQ(findTransferFile(transfer.path()), copy);
    EXPECT_EQ(chartNumbersIn(copy),
              (QStringList{QStringLiteral("20"), QStringLiteral("3"), QStringLiteral("5")}));
    // No unfinished copy is left behind.
    EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral(".part")));

    // A left-over unfinished copy is not a transfer file.
    TempFolder partial;
    writeFileBytes(partial.filePath(QStringLiteral("Sub_TESMARIN.FDB.part")), "partial");
    EXPECT_EQ(findTransferFile(partial.path()), QString());

    // Without a clinic database named TESMARIN.FDB nothing is copied.
    settings::writeText(settings::data::clinicDatabase, folder.filePath(QStringLiteral("x.FDB")));
    TempFolder empty;
    EXPECT_EQ(copyToTransferFolder(empty.path()).status, TransferCopyResult::Status::NoDatabase);
    EXPECT_EQ(findTransferFile(empty.path()), QString());
}

TEST_F(PlanMergeTest, ListsAndAddsOnlyWhatThisDatabaseLacks) {
    FixedClock clock(QDateTime(QDate(2024, 7, 1), QTime(14, 5, 6)));
    Connections dataModule;
    ClinicStores clinic(dataModule);
    PlanMerge merge(dataModule, clinic);
    ASSERT_EQ(merge.openSource(findTransferFile(transfer.path())), QString());

    QList<MergeRow> sub = merge.listSourcePlans();
    EXPECT_EQ(planKeys(sub), (QStringList{QStringLiteral("20/20240501"), QStringLiteral("3/20240415"),
                                          QStringLiteral("5/20240420")}));
    EXPECT_EQ(sub.at(0).name, QStringLiteral("サブ髙橋"));
    EXPECT_EQ(sub.at(1).diseaseText, QStringLiteral("糖尿病"));
    EXPECT_EQ(sub.at(1).sexText, QStringLiteral("女"));
    EXPECT_EQ(sub.at(1).dateText, QStringLiteral("R06.04.15"));
    for (const MergeRow& row : sub)
        EXPECT_TRUE(row.marked);
    // A second reading lists the same rows.
    EXPECT_EQ(planKeys(merge.listSourcePlans()), planKeys(sub));
    EXPECT_EQ(planKeys(merge.listOwnPlans()),
              (QStringList{QStringLiteral("20/20240401"), QStringLiteral("7/20240310")}));

    // Patient 5 stays on the sub workstation this time.
    sub[2].marked = false;
    // A row of an existing plan (as the list would show it if the main
    // workstation had written the plan meanwhile) is skipped, not overwritten.
    MergeRow existing = sub.at(0);
    existing.kdate = QStringLiteral("20240401");
    sub.append(existing);
    const MergeResult result = merge.mergeMarkedPlans(sub);
    EXPECT_EQ(result.patientsAdded, 1);
    EXPECT_EQ(result.plansAdded, 2);
    EXPECT_EQ(result.addedRows, (QList<int>{0, 1}));
    EXPECT_TRUE(result.failures.isEmpty());

    // Patient 20 stays as the main workstation has it; patient 3 is new.
    PatientRecord known;
    known.PATIENT_NO = QStringLiteral("20");
    ASSERT_TRUE(clinic.patients.find(known));
    EXPECT_EQ(known.PATIENT_NM, QStringLiteral("メイン高橋"));
    PatientRecord added;
    added.PATIENT_NO = QStringLiteral("3");
    ASSERT_TRUE(clinic.patients.find(added));
    EXPECT_EQ(added.PATIENT_NM, QStringLiteral("佐藤①"));
    EXPECT_EQ(added.PATIENT_KN, QStringLiteral("ｶﾅ3"));
    EXPECT_EQ(added.SEX, 2);
    EXPECT_EQ(added.BIRTHDAY, QStringLiteral("19550310"));
    EXPECT_EQ(added.SYUBYO, 1);
    EXPECT_EQ(added.LKBN, 1);
    EXPECT_EQ(added.ADDRESS, QString());
    EXPECT_EQ(added.RDATE + added.RTIME, QStringLiteral("20240701140506"));
    PatientRecord left;
    left.PATIENT_NO = QStringLiteral("5");
    EXPECT_FALSE(clinic.patients.find(left));

    // The main workstation's plan of 2024-04-01 is untouched; the sub's plan
    // of 2024-05-01 came with every column and a new registration time.
    StoredPlan mainPlan;
    mainPlan.PATIENT_NO = QStringLiteral("20");
    mainPlan.KDATE = QStringLiteral("20240401");
    ASSERT_TRUE(clinic.plans.find(mainPlan));
    EXPECT_EQ(mainPlan.TASSEI, QStringLiteral("メインの目標"));
    EXPECT_EQ(mainPlan.RDATE, QStringLiteral("20240101"));
    StoredPlan subPlan;
    subPlan.PATIENT_NO = QStringLiteral("20");
    subPlan.KDATE = QStringLiteral("20240501");
    ASSERT_TRUE(clinic.plans.find(subPlan));
    EXPECT_EQ(subPlan.TASSEI, QStringLiteral("サブ五月"));
    EXPECT_EQ(subPlan.RDATE + subPlan.RTIME, QStringLiteral("20240701140506"));

    // The next reading lists only what is still missing.
    EXPECT_EQ(planKeys(merge.listSourcePlans()), QStringList{QStringLiteral("5/20240420")});
    // A second merge of the same rows adds nothing.
    const MergeResult again = merge.mergeMarkedPlans(sub);
    EXPECT_FALSE(again.anythingAdded());
}

TEST_F(PlanMergeTest, AFailedRowAddsNothingAndIsNotCounted) {
    Connections dataModule;
    ClinicStores clinic(dataModule);
    // This database refuses plans of chart number 5.
    ASSERT_TRUE(clinic.connection().change(QStringLiteral("CREATE EXCEPTION \"NO_FIVE\" 'refused'")));
    ASSERT_TRUE(clinic.connection().change(
        QStringLiteral("CREATE TRIGGER \"REFUSE_FIVE\" FOR \"TESMARIN\" BEFORE INSERT AS BEGIN "
                       "IF (NEW.\"PATIENT_NO\" = '5') THEN EXCEPTION \"NO_FIVE\"; END")));
    PlanMerge merge(dataModule, clinic);
    ASSERT_EQ(merge.openSource(findTransferFile(transfer.path())), QString());
    const QList<MergeRow> sub = merge.listSourcePlans();
    const MergeResult result = merge.mergeMarkedPlans(sub);
    EXPECT_EQ(result.patientsAdded, 1);
    EXPECT_EQ(result.plansAdded, 2);
    EXPECT_EQ(result.failures, QStringList{QStringLiteral("カルテ番号 5　作成日 R06.04.20")});
    // The row's patient went back with its plan.
    PatientRecord five;
    five.PATIENT_NO = QStringLiteral("5");
    EXPECT_FALSE(clinic.patients.find(five));
    EXPECT_EQ(planKeys(merge.listSourcePlans()), QStringList{QStringLiteral("5/20240420")});
}

TEST_F(PlanMergeTest, ScreenShowsMergesAndReadsTheFolderOfEachDisplay) {
    RecordingMessenger messages;
    Connections dataModule;
    ClinicStores clinic(dataModule);
    int setUps = 0;
    MergeWindow screen(dataModule, [&clinic, &setUps] {
        ++setUps;
        return &clinic;
    });
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("統合"));

    // "No" to the question ends at once.
    messages.queueAnswer(false);
    screen.showSourcePlans();
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("療養計画データが保存されている媒体を指定すると内容を表示します\r"
                                         "この端末は本端末(メイン)で間違いないですか？")});
    EXPECT_TRUE(FileDialog::requestedCaptions().isEmpty());

    // A folder without the transfer file: the warning, the lists as they were.
    messages.clear();
    TempFolder empty;
    messages.queueAnswer(true);
    FileDialog::setNextAnswer(empty.path());
    screen.showSourcePlans();
    EXPECT_EQ(
        messages.texts().last(),
        QStringLiteral("他端末(サブ)の療養計画データ(Sub_TESMARIN.FDB)が見つからないので処理を中止します"));
    EXPECT_EQ(gridColumn(screen.subGrid(), 9), QStringList{QString()});
    EXPECT_EQ(setUps, 0);

    // The transfer folder: both lists.
    messages.queueAnswer(true);
    FileDialog::setNextAnswer(transfer.path());
    screen.showSourcePlans();
    EXPECT_EQ(screen.showFolderText(), transfer.path());
    EXPECT_EQ(setUps, 1);
    EXPECT_EQ(gridColumn(screen.subGrid(), 9),
              (QStringList{QStringLiteral("20"), QStringLiteral("3"), QStringLiteral("5")}));
    EXPECT_EQ(
        gridColumn(screen.subGrid(), 12),
        (QStringList{QStringLiteral("20240501"), QStringLiteral("20240415"), QStringLiteral("20240420")}));
    EXPECT_EQ(gridColumn(screen.subGrid(), 3),
              (QStringList{QStringLiteral("サブ髙橋"), QStringLiteral("佐藤①"), QStringLiteral("鈴木")}));
    EXPECT_EQ(screen.subGrid().item(0, 1)->checkState(), Qt::Checked);
    EXPECT_EQ(gridColumn(screen.mainGrid(), 3),
              (QStringList{QStringLiteral("メイン高橋"), QStringLiteral("田中")}));
    EXPECT_TRUE(screen.mainGrid().isColumnHidden(1));
    EXPECT_TRUE(screen.subGrid().isColumnHidden(9));
    EXPECT_EQ(screen.patientCountText(), QStringLiteral("2"));

    // Displaying again without merging lists the same rows.
    messages.queueAnswer(true);
    FileDialog::setNextAnswer(transfer.path());
    screen.showSourcePlans();
    EXPECT_EQ(gridColumn(screen.subGrid(), 9),
              (QStringList{QStringLiteral("20"), QStringLiteral("3"), QStringLiteral("5")}));

    // The first click after the lists were built only selects; the next
    // one toggles.
    screen.onSourceCellClicked(2, 1);
    EXPECT_TRUE(screen.subRows().at(2).marked);
    screen.onSourceCellClicked(2, 1);
    EXPECT_FALSE(screen.subRows().at(2).marked);
    EXPECT_EQ(screen.subGrid().item(2, 1)->checkState(), Qt::Unchecked);
    screen.onSourceCellClicked(2, 3);
    EXPECT_FALSE(screen.subRows().at(2).marked);

    // Merge: a system back-up first, then the counts of rows added.
    messages.clear();
    screen.onMergeClicked();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("自動バックアップを行います。")});
    EXPECT_FALSE(QDir(folder.filePath(QStringLiteral("BKData")))
                     .entryList({QStringLiteral("Vorkel*.FDB")}, QDir::Files)
                     .isEmpty());
    EXPECT_TRUE(logTexts(folder.filePath(QStringLiteral("Log/Backup.log")))
                    .first()
                    .startsWith(QStringLiteral("[統合]統合ボタン押下前:\"Vorkel")));
    EXPECT_EQ(screen.patientCountText(), QStringLiteral("1"));
    EXPECT_EQ(screen.planCountText(), QStringLiteral("2"));
    EXPECT_EQ(gridColumn(screen.mainGrid(), 9), (QStringList{QStringLiteral("20"), QStringLiteral("20"),
                                                             QStringLiteral("3"), QStringLiteral("7")}));
    // The added rows left the sub list; the unmarked one stays unmarked.
    EXPECT_EQ(gridColumn(screen.subGrid(), 9), QStringList{QStringLiteral("5")});
    EXPECT_EQ(screen.subGrid().item(0, 1)->checkState(), Qt::Unchecked);

    // The next display from the same folder no longer lists the merged plans.
    messages.queueAnswer(true);
    FileDialog::setNextAnswer(transfer.path());
    screen.showSourcePlans();
    EXPECT_EQ(gridColumn(screen.subGrid(), 9), QStringList{QStringLiteral("5")});

    // A display from another folder reads that folder's copy.
    messages.queueAnswer(true);
    FileDialog::setNextAnswer(laterTransfer.path());
    screen.showSourcePlans();
    EXPECT_EQ(gridColumn(screen.subGrid(), 12),
              (QStringList{QStringLiteral("20240601"), QStringLiteral("20240420")}));
    EXPECT_EQ(setUps, 1);
}

TEST_F(PlanMergeTest, MediaButtonCopiesThisDatabaseToTheChosenFolder) {
    RecordingMessenger messages;
    Connections dataModule;
    MergeWindow screen(dataModule, [] { return nullptr; });
    TempFolder medium;
    messages.queueAnswer(true);
    FileDialog::setNextAnswer(medium.path());
    screen.chooseSourceMedia();
    EXPECT_EQ(
        messages.texts(),
        (QStringList{QStringLiteral("療養計画データを保存する媒体を指定すると自動的に媒体にコピーされます。\r"
                                    "この端末は他端末(サブ)で間違いないですか？"),
                     QStringLiteral("無事、媒体に格納されました")}));
    EXPECT_EQ(
        FileDialog::requestedCaptions(),
        QStringList{QStringLiteral("療養計画データを保存する媒体を指定してＯＫをクリックしてください")});
    EXPECT_EQ(screen.mediaFolderText(), medium.path());
    EXPECT_EQ(chartNumbersIn(medium.filePath(QStringLiteral("Sub_TESMARIN.FDB"))),
              (QStringList{QStringLiteral("20"), QStringLiteral("7")}));

    // A database that is not there: the warning, no file.
    messages.clear();
    settings::writeText(settings::data::clinicDatabase, QStringLiteral("/nowhere/db.FDB"));
    TempFolder second;
    messages.queueAnswer(true);
    FileDialog::setNextAnswer(second.path());
    screen.chooseSourceMedia();
    EXPECT_EQ(messages.texts().last(),
              QStringLiteral("療養計画データ(TESMARIN.FDB)が見つからないので処理を中止します"));
    // A copy that fails is reported, and no file is left.
    settings::writeText(settings::data::clinicDatabase, QStringLiteral("/nowhere/TESMARIN.FDB"));
    messages.queueAnswer(true);
    FileDialog::setNextAnswer(second.path());
    screen.chooseSourceMedia();
    EXPECT_TRUE(messages.texts().last().startsWith(QStringLiteral("媒体へのコピーに失敗しました")));
    EXPECT_EQ(findTransferFile(second.path()), QString());
}

TEST_F(PlanMergeTest, AdminCommandListsAndWithAllAddsAfterABackUp) {
    QString output;
    QString errors;
    QTextStream out(&output);
    QTextStream err(&errors);
    const QStringList home{QStringLiteral("--home"), folder.path()};
    EXPECT_EQ(runAdmin(QStringList{QStringLiteral("merge"), transfer.path()} + home,
                       folder.executableFolder(), out, err),
              0)
        << errors.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("この端末に無い療養計画: 3 件"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("20240501")));
    EXPECT_TRUE(
        QDir(folder.filePath(QStringLiteral("BKData"))).entryList({QStringLiteral("Vorkel*")}).isEmpty());

    output.clear();
    EXPECT_EQ(runAdmin(QStringList{QStringLiteral("merge"), transfer.path(), QStringLiteral("--all")} + home,
                       folder.executableFolder(), out, err),
              0)
        << errors.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("取込患者数：2"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("取込療養計画数：3")));
    EXPECT_FALSE(
        QDir(folder.filePath(QStringLiteral("BKData"))).entryList({QStringLiteral("Vorkel*.FDB")}).isEmpty());
    EXPECT_EQ(chartNumbersIn(folder.clinicPath()), (QStringList{QStringLiteral("20"), QStringLiteral("3"),
                                                                QStringLiteral("5"), QStringLiteral("7")}));

    TempFolder empty;
    errors.clear();
    EXPECT_EQ(runAdmin(QStringList{QStringLiteral("merge"), empty.path()} + home, folder.executableFolder(),
                       out, err),
              1);
    EXPECT_TRUE(errors.contains(QStringLiteral("Sub_TESMARIN.FDB")));
    EXPECT_EQ(runAdmin(QStringList{QStringLiteral("merge")} + home, folder.executableFolder(), out, err), 2);
}

namespace {

// Overwrites the contents of the first data page of a table of the clinic
// (relation id 128 and up) that holds records, as a failing medium would,
// keeping the page header.
bool scrambleADataPage(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    const auto word = [&bytes](qsizetype at) {
        return int(quint8(bytes.at(at))) | (int(quint8(bytes.at(at + 1))) << 8);
    };
    const int pageSize = word(16); // header page: the page size follows the common page header
    constexpr char dataPage = 5;
    for (qsizetype page = pageSize; page + pageSize <= bytes.size(); page += pageSize) {
        if (bytes.at(page) != dataPage || word(page + 20) < 128 || word(page + 22) == 0)
            continue;
        quint32 state = 12345;
        for (qsizetype at = page + 24; at < page + pageSize; ++at) {
            state = state * 1103515245u + 12345u;
            bytes[at] = char(state >> 16);
        }
        file.seek(0);
        return file.write(bytes) == bytes.size();
    }
    return false;
}

} // namespace

TEST_F(PlanMergeTest, DamagedTransferFileIsRefusedOnScreenAndCommand) {
    TempFolder damaged;
    const QString copy = damaged.filePath(QStringLiteral("Sub_TESMARIN.FDB"));
    ASSERT_TRUE(QFile::copy(findTransferFile(transfer.path()), copy));
    ASSERT_TRUE(scrambleADataPage(copy));
    const QStringList before = chartNumbersIn(folder.clinicPath());

    QString output;
    QString errors;
    QTextStream out(&output);
    QTextStream err(&errors);
    const QStringList home{QStringLiteral("--home"), folder.path()};
    EXPECT_EQ(runAdmin(QStringList{QStringLiteral("merge"), damaged.path(), QStringLiteral("--all")} + home,
                       folder.executableFolder(), out, err),
              1);
    err.flush();
    out.flush();
    EXPECT_TRUE(errors.contains(QStringLiteral("転送ファイルが壊れています"))) << errors.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("この端末に無い療養計画"))) << output.toStdString();
    // Nothing added, no back-up taken.
    EXPECT_EQ(chartNumbersIn(folder.clinicPath()), before);
    EXPECT_TRUE(
        QDir(folder.filePath(QStringLiteral("BKData"))).entryList({QStringLiteral("Vorkel*")}).isEmpty());

    RecordingMessenger messages;
    Connections dataModule;
    ClinicStores clinic(dataModule);
    MergeWindow screen(dataModule, [&clinic] { return &clinic; });
    messages.queueAnswer(true);
    FileDialog::setNextAnswer(damaged.path());
    screen.showSourcePlans();
    EXPECT_EQ(messages.texts().last(), QStringLiteral("転送ファイルが壊れています"));
    EXPECT_EQ(gridColumn(screen.subGrid(), 9), QStringList{QString()});

    // The sound copy is still listed by the same screen afterwards.
    messages.queueAnswer(true);
    FileDialog::setNextAnswer(transfer.path());
    screen.showSourcePlans();
    EXPECT_EQ(gridColumn(screen.subGrid(), 9),
              (QStringList{QStringLiteral("20"), QStringLiteral("3"), QStringLiteral("5")}));
}

TEST_F(PlanMergeTest, StopBetweenRowsKeepsTheRowsAddedAndCountsThem) {
    // Stopped after each possible row: the rows before the stop are added
    // whole (patient with plan), the rest not at all, and the counts say so.
    struct Case {
        int stopAfter;
        int patients;
        int plans;
        int left;
    };
    // Sub rows in order: 20/20240501 (plan only), 3/20240415 (patient and
    // plan), 5/20240420 (patient and plan).
    const Case cases[] = {{0, 0, 0, 3}, {1, 0, 1, 2}, {2, 1, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stopAfter);
        Connections dataModule;
        ClinicStores clinic(dataModule);
        ASSERT_TRUE(clinic.connection().change(QStringLiteral("DELETE FROM \"TESMARIN\" WHERE \"KDATE\" <> "
                                                              "'20240401' AND \"KDATE\" <> '20240310'")));
        ASSERT_TRUE(clinic.connection().change(QStringLiteral(
            "DELETE FROM \"PATIENT\" WHERE \"PATIENT_NO\" <> '20' AND \"PATIENT_NO\" <> '7'")));
        PlanMerge merge(dataModule, clinic);
        ASSERT_EQ(merge.openSource(findTransferFile(transfer.path())), QString());
        const QList<MergeRow> sub = merge.listSourcePlans();
        ASSERT_EQ(sub.size(), 3);
        WorkControl control;
        WorkControlScope scope(&control);
        if (c.stopAfter == 0)
            control.requestCancel();
        merge.setRowObserver([&](int done) {
            if (done == c.stopAfter)
                control.requestCancel();
        });
        const MergeResult result = merge.mergeMarkedPlans(sub);
        EXPECT_TRUE(result.cancelled);
        EXPECT_EQ(result.patientsAdded, c.patients);
        EXPECT_EQ(result.plansAdded, c.plans);
        EXPECT_EQ(result.rowsLeft, c.left);
        EXPECT_EQ(control.total(), 3);
        EXPECT_EQ(control.done(), c.stopAfter);
        // What the database holds is exactly what was counted.
        EXPECT_EQ(merge.listSourcePlans().size(), c.left);
        PatientRecord five;
        five.PATIENT_NO = QStringLiteral("5");
        EXPECT_FALSE(clinic.patients.find(five));
        const QString message = mergeStoppedMessage(result);
        EXPECT_TRUE(message.startsWith(QStringLiteral("統合を中止しました。")));
        EXPECT_TRUE(message.contains(QStringLiteral("取り込まなかった対象：%1件").arg(c.left)));
    }
}

TEST_F(PlanMergeTest, ScreenCancelDuringTheBackUpMergesNothingAndSaysSo) {
    RecordingMessenger messages;
    Connections dataModule;
    ClinicStores clinic(dataModule);
    MergeWindow screen(dataModule, [&clinic] { return &clinic; });
    screen.show();
    messages.queueAnswer(true);
    FileDialog::setNextAnswer(transfer.path());
    screen.showSourcePlans();
    ASSERT_EQ(screen.subRows().size(), 3);

    // The person at the screen presses the panel's "キャンセル" while the
    // back-up before the merge copies the database.
    std::atomic<bool> reached{false};
    std::atomic<bool> pressed{false};
    setDatabaseCopyObserver([&] {
        if (reached.exchange(true))
            return;
        QDeadlineTimer deadline(20000);
        while (!pressed && !deadline.hasExpired())
            QThread::msleep(10);
    });
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, &screen, [&] {
        if (!reached)
            return;
        watch.stop();
        if (LongWorkRunner* runner = LongWorkRunner::active();
            runner != nullptr && runner->panel() != nullptr)
            runner->panel()->findChild<QPushButton*>(QStringLiteral("btnLongWorkCancel"))->click();
        pressed = true;
    });
    watch.start();
    messages.clear();
    screen.onMergeClicked();
    setDatabaseCopyObserver({});

    MergeResult stopped;
    stopped.cancelled = true;
    stopped.rowsLeft = 3;
    EXPECT_EQ(messages.texts(),
              (QStringList{QStringLiteral("自動バックアップを行います。"), mergeStoppedMessage(stopped)}));
    EXPECT_EQ(gridColumn(screen.subGrid(), 9),
              (QStringList{QStringLiteral("20"), QStringLiteral("3"), QStringLiteral("5")}));
    EXPECT_EQ(gridColumn(screen.mainGrid(), 9), (QStringList{QStringLiteral("20"), QStringLiteral("7")}));
    EXPECT_TRUE(QDir(folder.filePath(QStringLiteral("BKData")))
                    .entryList({QStringLiteral("Vorkel*")}, QDir::Files | QDir::Hidden)
                    .isEmpty());
}
