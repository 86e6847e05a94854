// A month exported from the receipt system's database and imported by the
// receipt import: the stored target receipts are those the rows imply.

#include "OrcaTestSupport.h"
#include "ReceiptTestSupport.h"
#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "db/ClinicStores.h"
#include "db/OrcaConnection.h"
#include "orca/OrcaReceiptExport.h"

#include <QDir>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

class OrcaRoundTrip : public ReceiptDatabaseTest {
protected:
    static void SetUpTestSuite() { fillOrcaDatabase(); }
    static void TearDownTestSuite() { emptyOrcaDatabase(); }
    FixedClock clock{QDateTime(QDate(2024, 7, 12), QTime(10, 30, 0))};

    // The social-insurance file of a month, written into the program folder.
    OrcaRunResult exportMonth(const QString& month) {
        QDir(ProgramFolder::path()).mkpath(QStringLiteral("Log"));
        writeOrcaSettings(orcaPassword());
        RecordingMessenger messages;
        OrcaConnection orca;
        OrcaReceiptExport exporter(orca, OrcaSettings::load(),
                                   QDir(ProgramFolder::logFolder()).filePath(QStringLiteral("ORCA.log")),
                                   ProgramFolder::path());
        return exporter.exportMonthWithMessages(month, QStringLiteral("1"));
    }
};

} // namespace

TEST_F(OrcaRoundTrip, ExportedMonthImportsAsTheExpectedTargets) {
    const OrcaRunResult exported = exportMonth(QStringLiteral("202406"));
    ASSERT_TRUE(exported.fileWritten);

    const ReceiptImportResult imported = import(exported.file);
    ASSERT_TRUE(imported.complete()) << receiptImportMessage(imported).toStdString();
    EXPECT_EQ(receiptImportMessage(imported), QString());
    EXPECT_EQ(imported.receipts, 3);
    EXPECT_EQ(imported.header.SRYNGT, s("202406"));
    EXPECT_EQ(imported.header.SNSKBN, s("1"));
    EXPECT_EQ(imported.header.GKNS, 3);
    EXPECT_EQ(imported.header.GTNS, 1500);

    // Patient 1: hypertension continues while diabetes was cured -> a
    // hypertension target from his first receipt (the second, orthopaedic,
    // holds no lifestyle disease). Patient 2: dyslipidaemia.
    const TargetReceiptRecords rows = targetReceiptRows(s("202406"));
    QStringList targets;
    for (const TargetReceiptRecord& row : rows)
        targets.append(row.PATIENT_NO);
    EXPECT_EQ(targets, (QStringList{s("1001"), s("1002")}));

    const TargetReceiptRecord first = targetReceiptRow(s("202406"), s("1001"));
    EXPECT_EQ(first.BKBN, 2);
    EXPECT_EQ(first.SNSKBN, s("1"));
    EXPECT_EQ(first.RECESBT, s("1112"));
    EXPECT_EQ(first.PATIENT_NM, s("山田　太郎"));
    EXPECT_EQ(first.SEX, 1);
    EXPECT_EQ(first.BIRTHDAY, s("19550101"));
    EXPECT_EQ(first.TEN6, 700);

    const TargetReceiptRecord second = targetReceiptRow(s("202406"), s("1002"));
    EXPECT_EQ(second.BKBN, 3);
    EXPECT_EQ(second.PATIENT_NM, s("鈴木　花子"));
    EXPECT_EQ(second.SEX, 2);
    EXPECT_EQ(second.BIRTHDAY, s("19601224"));
    EXPECT_EQ(second.TEN6, 500);

    // The kana names the file carries come from the receipt system.
    EXPECT_EQ(patient(s("1001")).PATIENT_KN, s("ヤマダ　タロウ"));
    EXPECT_EQ(patient(s("1002")).PATIENT_KN, s("スズキ　ハナコ"));
}

TEST_F(OrcaRoundTrip, SubstitutedCharacterImportsAsTheSubstitute) {
    const OrcaRunResult exported = exportMonth(QStringLiteral("202405"));
    ASSERT_TRUE(exported.fileWritten);
    ASSERT_EQ(exported.warnings.size(), 1);

    const ReceiptImportResult imported = import(exported.file);
    ASSERT_TRUE(imported.complete()) << receiptImportMessage(imported).toStdString();
    EXPECT_EQ(imported.receipts, 1);
    // "〓" is stored, never the replacement character of undecodable bytes.
    EXPECT_EQ(patient(s("1003")).PATIENT_NM, s("森　〓外"));
    EXPECT_EQ(patient(s("1003")).PATIENT_KN, s("モリ　オウガイ"));
    EXPECT_FALSE(patient(s("1003")).PATIENT_NM.contains(QChar(0xFFFD)));
}
