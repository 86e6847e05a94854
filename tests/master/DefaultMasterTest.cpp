// The default master that ships with the program.

#include "master/DefaultMaster.h"

#include "MasterTestSupport.h"
#include "core/TextFileReader.h"
#include "master/MasterFile.h"
#include "master/MasterLoader.h"
#include "support/StoreRows.h"

#include <QSet>
#include <gtest/gtest.h>

namespace tesmarin {
namespace {

using test::queryInt;
using test::rowCount;

// Kinds of text and the subjects each offers on the 2024 phrase screen.
const QList<QPair<int, QList<int>>> phraseSubjects = {
    {1, {1, 2, 3, 4}},
    {2, {1, 2, 3, 5}},
    {3, {6, 7}},
    {4, {8, 9, 10, 11, 12, 13}},
};

// Collects the trimmed first field of each line in a list file. The loop stops at the first status
// other than Line, so a file that will not open gives an empty list as well as the failed
// expectation above.
QStringList codesOf(const QString& file) {
    TextFileReader reader(file);
    EXPECT_TRUE(reader.open()) << reader.error().toStdString();
    QStringList codes;
    QStringList fields;
    while (reader.nextFields(fields) == TextFileReader::Status::Line)
        codes.append(fieldAt(fields, 0).trimmed());
    return codes;
}

// Feeds each default file straight to MasterLoader in a fresh test database. Each load must write
// every line it reads: no skipped line, and written equal to lines, so no line is left out either.
TEST(DefaultMaster, EveryFileLoadsWithoutASkippedLine) {
    test::MasterDatabase db;
    MasterLoader loader(db.master(), &db.clinic());
    using namespace defaultmaster;
    // The five loads run while the list is built, in the listed order, with diseases before
    // modifiers. Each result is paired with a name for the trace below.
    const QList<QPair<const char*, MasterLoadResult>> results = {
        {"diseases",
         loader.loadDiseases(diseasesFile(), diabetesFile(), hypertensionFile(), dyslipidaemiaFile())},
        {"modifiers", loader.loadModifiers(modifiersFile())},
        {"omit", loader.loadOmitCodes(omitFile())},
        {"phrases2024", loader.loadPhrases2024(phrases2024File())},
        {"phrases2022", loader.loadPhrases2022(phrases2022File())},
    };
    // SCOPED_TRACE tags any failure inside the loop with the file's name, so one broken file is
    // easy to tell from the others.
    for (const auto& [name, result] : results) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(result.skipped, 0) << result.skippedLines.join(u'\n').toStdString();
        EXPECT_GT(result.lines, 0);
        // Equal counts also rule out left-out lines, which the skipped check alone would miss.
        EXPECT_EQ(result.written, result.lines);
    }
}

TEST(DefaultMaster, NewInstallationGetsWhatTheReceiptImportAndThePhraseScreensNeed) {
    test::MasterDatabase db;
    // loadDefaultMaster takes no database argument. The checks below expect its rows in db's
    // master and clinic connections.
    const DefaultMasterReport report = loadDefaultMaster();
    ASSERT_TRUE(report.ok()) << report.error.toStdString();
    EXPECT_TRUE(report.masterLoaded);
    EXPECT_TRUE(report.phrases2022Loaded);
    EXPECT_TRUE(report.phrases2024Copied);

    // Every disease of a kind list is a disease of that kind; each kind has
    // its main names.
    const QString lists[] = {defaultmaster::diabetesFile(), defaultmaster::hypertensionFile(),
                             defaultmaster::dyslipidaemiaFile()};
    QSet<QString> names;
    // kind runs from 1 to 3 and picks lists[kind - 1]. The diabetes list must therefore give SSKBN
    // 1, hypertension 2 and dyslipidaemia 3.
    for (int kind = 1; kind <= 3; ++kind) {
        const QStringList codes = codesOf(lists[kind - 1]);
        EXPECT_FALSE(codes.isEmpty()) << kind;
        for (const QString& code : codes) {
            DiseaseRecord disease;
            // Kind "1" is the KBN of disease rows; the loader tests store modifiers under "2". The
            // ASSERT ends the test at the first listed code that has no disease row.
            ASSERT_TRUE(db.master().findDisease(code, QStringLiteral("1"), disease)) << code.toStdString();
            EXPECT_EQ(disease.SSKBN, kind) << code.toStdString();
            // Names from all three lists go into one set, so each main name below may come from
            // any list.
            names.insert(disease.BYOMEI);
        }
    }
    for (const char* name :
         {"２型糖尿病", "高血圧症", "本態性高血圧症", "脂質異常症", "高コレステロール血症"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(name))) << name;
    // No disease row may keep SSKBN 0. Every disease in the default file must therefore appear in
    // one of the three kind lists.
    EXPECT_EQ(
        queryInt(db.masterConnection(),
                 QStringLiteral("SELECT COUNT(*) FROM \"tbl_byomei\" WHERE \"KBN\" = '1' AND \"SSKBN\" = 0")),
        0);

    // The suspected-disease modifier that the receipt import looks for.
    EXPECT_EQ(db.master().diseaseName(QStringLiteral("8002")), QStringLiteral("の疑い"));

    // Excluding codes: the management fee itself, counted as already billed.
    OmitCodeRecords omit;
    // Every excluding code in the default master is nine characters long and has SSKBN 1.
    ASSERT_TRUE(db.master().listOmitCodes(omit));
    for (const OmitCodeRecord& code : omit) {
        EXPECT_EQ(code.SRYCD.size(), 9) << code.SRYCD.toStdString();
        EXPECT_EQ(code.SSKBN, 1) << code.SRYCD.toStdString();
    }

    // The load also stores the version row. Without it, masterVersion would not match
    // defaultmaster::version().
    EXPECT_EQ(db.master().masterVersion(), defaultmaster::version());

    // At least five phrases for every kind and subject, in the master and in
    // the clinic's copy, numbered from 1.
    for (const auto& [kind, subjects] : phraseSubjects) {
        for (const int subject : subjects) {
            SCOPED_TRACE(QStringLiteral("%1-%2").arg(kind).arg(subject).toStdString());
            // queryInt binds these names to the :sData1 and :sData2 placeholders in the count
            // query.
            const SqlParams key{{QStringLiteral("sData1"), kind}, {QStringLiteral("sData2"), subject}};
            const QString count = QStringLiteral(
                "SELECT COUNT(*) FROM \"TEIKEI2024\" WHERE \"TK_KBN\" = :sData1 AND \"TK_KBN2\" = :sData2");
            EXPECT_GE(queryInt(db.masterConnection(), count, key), 5);
            // The clinic's copy must hold as many rows per pair as the master, which is what
            // phrases2024Copied reports.
            EXPECT_EQ(queryInt(db.clinicConnection(), count, key),
                      queryInt(db.masterConnection(), count, key));
            // Codes numbered 1, 2, 3… without gaps make the highest code equal to the row count.
            // For example, five phrases give codes 1 to 5.
            EXPECT_EQ(test::highestPhraseCode2024(db.master(), kind, subject),
                      queryInt(db.masterConnection(), count, key));
        }
    }
    // Every TEIKEI2024 row has UKBN 0 and a non-empty NUM, because the filtered count must equal
    // the table's whole row count.
    EXPECT_EQ(
        rowCount(db.masterConnection(), QStringLiteral("TEIKEI2024")),
        queryInt(db.masterConnection(),
                 QStringLiteral("SELECT COUNT(*) FROM \"TEIKEI2024\" WHERE \"UKBN\" = 0 AND \"NUM\" <> ''")));

    // The eight 2022 categories each need at least five phrases in the clinic's TEIKEI table.
    for (const char* category : {"tk", "td", "th", "tl", "kk", "kd", "kh", "kl"}) {
        SCOPED_TRACE(category);
        EXPECT_GE(queryInt(db.clinicConnection(),
                           QStringLiteral("SELECT COUNT(*) FROM \"TEIKEI\" WHERE \"TK_KBN\" = :sData1"),
                           {{QStringLiteral("sData1"), QLatin1String(category)}}),
                  5);
        // The first phrase of a category is number 1001, as if added on the screen.
        EXPECT_EQ(queryInt(db.clinicConnection(),
                           QStringLiteral("SELECT MIN(\"TK_CD\") FROM \"TEIKEI\" WHERE \"TK_KBN\" = :sData1"),
                           {{QStringLiteral("sData1"), QLatin1String(category)}}),
                  1001);
    }
}

TEST(DefaultMaster, IsLoadedOnlyIntoEmptyTables) {
    test::MasterDatabase db;
    ASSERT_TRUE(loadDefaultMaster().ok());
    // Row counts of every master table are taken after the first load, so the second load can be
    // shown to add nothing.
    const char* masterTables[] = {"tbl_byomei", "tbl_srymst", "tbl_omit", "TEIKEI2024", "tbl_mstmng"};
    QList<int> before;
    for (const char* table : masterTables)
        before.append(rowCount(db.masterConnection(), QLatin1String(table)));
    const int clinic2022 = rowCount(db.clinicConnection(), QStringLiteral("TEIKEI"));
    const int clinic2024 = rowCount(db.clinicConnection(), QStringLiteral("TEIKEI2024"));

    const DefaultMasterReport again = loadDefaultMaster();
    ASSERT_TRUE(again.ok()) << again.error.toStdString();
    // The loaded list is joined into the failure message, so a table loaded again is named.
    EXPECT_TRUE(again.loaded.isEmpty()) << again.loaded.join(u'\n').toStdString();
    EXPECT_FALSE(again.masterLoaded);
    for (int i = 0; i < before.size(); ++i)
        EXPECT_EQ(rowCount(db.masterConnection(), QLatin1String(masterTables[i])), before.at(i))
            << masterTables[i];
    EXPECT_EQ(rowCount(db.clinicConnection(), QStringLiteral("TEIKEI")), clinic2022);
    EXPECT_EQ(rowCount(db.clinicConnection(), QStringLiteral("TEIKEI2024")), clinic2024);

    // A master with rows of its own is left alone even when the clinic's
    // 2022 phrases were emptied; those come back.
    ASSERT_TRUE(db.clinicConnection().change(QStringLiteral("DELETE FROM \"TEIKEI\"")));
    // Only disease rows (KBN '1') are deleted. Modifier rows remain, so the master still holds
    // rows and must not be loaded again.
    ASSERT_TRUE(
        db.masterConnection().change(QStringLiteral("DELETE FROM \"tbl_byomei\" WHERE \"KBN\" = '1'")));
    const DefaultMasterReport third = loadDefaultMaster();
    ASSERT_TRUE(third.ok()) << third.error.toStdString();
    EXPECT_FALSE(third.masterLoaded);
    EXPECT_TRUE(third.phrases2022Loaded);
    // The disease rows stay deleted, which shows the master was left alone.
    EXPECT_EQ(queryInt(db.masterConnection(),
                       QStringLiteral("SELECT COUNT(*) FROM \"tbl_byomei\" WHERE \"KBN\" = '1'")),
              0);
    // The emptied 2022 phrases come back with the same row count as the first load gave.
    EXPECT_EQ(rowCount(db.clinicConnection(), QStringLiteral("TEIKEI")), clinic2022);
}

} // namespace
} // namespace tesmarin
