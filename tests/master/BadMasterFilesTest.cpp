// Damaged and unusual master files through every loader: the message about
// each line and the rows left afterwards.

#include "MasterTestSupport.h"
#include "core/Clock.h"
#include "master/MasterLoader.h"

#include <QDir>
#include <QFile>
#include <QPair>
#include <QStringEncoder>
#include <gtest/gtest.h>

namespace tesmarin {
namespace {

using test::queryRows;

QByteArray cp932(const QString& text) {
    QStringEncoder encoder("CP932");
    return encoder.encode(text);
}

QByteArray line(const QByteArray& bytes) {
    return bytes + "\r\n";
}

QByteArray line(const QString& text) {
    return cp932(text) + "\r\n";
}

enum class Loader { Diseases, Modifiers, Orca, Basic, Omit, Phrases2022, Phrases2024 };

struct BadMasterFile {
    const char* what;
    Loader loader;
    QByteArray bytes;
    QStringList problems; // skippedLines, in order
    QStringList rows;     // the keys of the loader's table afterwards
    qint64 lines;
    qint64 written;
    qint64 replaced;
    qint64 leftOut;
};

class BadMasterFiles : public ::testing::Test {
protected:
    BadMasterFiles()
        : clock(QDateTime(QDate(2024, 6, 3), QTime(9, 30, 15))), loader(db.master(), &db.clinic()) {}

    MasterLoadResult load(Loader kind, const QString& file) {
        switch (kind) {
        case Loader::Diseases: {
            // Every damaged file holds the code of the lists.
            const QString codes = db.folder().filePath(QStringLiteral("kind.csv"));
            test::writeCp932Lines(codes, {QStringLiteral("2500013")});
            return loader.loadDiseases(file, codes, codes, codes);
        }
        case Loader::Modifiers:
            return loader.loadModifiers(file);
        case Loader::Orca:
            return loader.loadOrcaProcedures(file);
        case Loader::Basic:
            return loader.loadBasicMaster(file);
        case Loader::Omit:
            return loader.loadOmitCodes(file);
        case Loader::Phrases2022:
            return loader.loadPhrases2022(file);
        case Loader::Phrases2024:
            return loader.loadPhrases2024(file);
        }
        return {};
    }

    // The keys of the loader's table, each as its columns joined by "/".
    QStringList rows(Loader kind) {
        QString sql;
        SqlConnection* connection = &db.masterConnection();
        switch (kind) {
        case Loader::Diseases:
        case Loader::Modifiers:
            sql = QStringLiteral("SELECT \"BYOMEICD\", \"KBN\" FROM \"tbl_byomei\" ORDER BY 1, 2");
            break;
        case Loader::Orca:
        case Loader::Basic:
            sql = QStringLiteral(
                "SELECT \"SRYCD\", \"STRDATE\", \"ENDDATE\" FROM \"tbl_srymst\" ORDER BY 1, 2, 3");
            break;
        case Loader::Omit:
            sql = QStringLiteral("SELECT \"SRYCD\" FROM \"tbl_omit\" ORDER BY 1");
            break;
        case Loader::Phrases2022:
            sql = QStringLiteral("SELECT \"TK_KBN\", \"TK_CD\" FROM \"TEIKEI\" ORDER BY 1, 2");
            connection = &db.clinicConnection();
            break;
        case Loader::Phrases2024:
            sql = QStringLiteral(
                "SELECT \"TK_KBN\", \"TK_KBN2\", \"TK_CD\" FROM \"TEIKEI2024\" ORDER BY 1, 2, 3");
            break;
        }
        QStringList keys;
        for (const QStringList& row : queryRows(*connection, sql))
            keys.append(row.join(u'/'));
        return keys;
    }

    void emptyTables() {
        for (const char* table : {"tbl_byomei", "tbl_srymst", "tbl_omit", "TEIKEI2024"})
            ASSERT_TRUE(
                db.masterConnection().change(QStringLiteral("DELETE FROM \"%1\"").arg(QLatin1String(table))));
        ASSERT_TRUE(db.clinicConnection().change(QStringLiteral("DELETE FROM \"TEIKEI\"")));
    }

    static QString list(const char* name) { return test::masterFixture(QLatin1String(name)); }

    test::MasterDatabase db;
    FixedClock clock;
    MasterLoader loader;
};

const QString controlProblem = QStringLiteral("に制御文字か読めない文字が含まれています");

TEST_F(BadMasterFiles, DamagedLinesAreSkippedWithTheirLineAndReason) {
    const BadMasterFile cases[] = {
        {"diseases: control characters, damaged bytes, blanks, long values, a repeated code",
         Loader::Diseases,
         line(QByteArray("25\x00"
                         "0013,name,5,20020601",
                         20)) +
             // The end-of-file byte and another control byte inside codes.
             line(QByteArray("\x1A"
                             "1,broken1,5,20020601")) +
             line(QByteArray("\x1C"
                             "1,broken2,5,20020601")) +
             line(QStringLiteral("12345678901,長い,5,20020601")) +
             line(QStringLiteral("2500013,") + QString(201, QChar(0x75C5)) + QStringLiteral(",5,20020601")) +
             line(QStringLiteral("　,全角空白,5,20020601")) +
             line(QStringLiteral("2500013,糖尿病,5,20020601")) +
             line(QStringLiteral("2500013,糖尿病,5,20020601")) +
             line(QStringLiteral("9999999,ZZZ未コード化,5,")),
         {QStringLiteral("1 行目: 病名コード") + controlProblem,
          QStringLiteral("2 行目: 病名コード") + controlProblem,
          QStringLiteral("3 行目: 病名コード") + controlProblem,
          QStringLiteral("4 行目: 病名コードが10文字を超えています"),
          QStringLiteral("5 行目: 病名が200文字を超えています"),
          QStringLiteral("6 行目: 病名コードがありません")},
         {QStringLiteral("2500013/1")},
         9,
         2,
         1,
         1},
        {"modifiers: a NUL and a full-width blank code",
         Loader::Modifiers,
         line(QByteArray("0,Z,80\x00"
                         "2,,,3,x",
                         15)) +
             line(QStringLiteral("0,Z,　,,,3,x")) + line(QStringLiteral("0,Z,8002,,,3,の疑い")),
         {QStringLiteral("1 行目: 修飾語コード") + controlProblem,
          QStringLiteral("2 行目: 修飾語コードがありません")},
         {QStringLiteral("8002/2")},
         3,
         1,
         0,
         0},
        {"ORCA master: a code alone, a code without its end, a control character",
         Loader::Orca,
         line(QStringLiteral("srycd,yukostymd,yukoedymd")) + line(QStringLiteral("112007410")) +
             line(QStringLiteral("112007410,20240601,,11")) +
             line(QByteArray("1120\x1A"
                             "7410,20240601,99999999,11,,name,288")) +
             line(QStringLiteral("112007410,20240601,99999999,11,,初診料,288")),
         {QStringLiteral("2 行目: 開始日がありません"), QStringLiteral("3 行目: 終了日がありません"),
          QStringLiteral("4 行目: コード") + controlProblem},
         {QStringLiteral("112007410/20240601/99999999")},
         5,
         1,
         0,
         1},
        {"basic master: a NUL in a code, a comment without its parts, another kind",
         Loader::Basic,
         line(QByteArray("0,S,1120\x00"
                         "7410,0,name",
                         20)) +
             line(QStringLiteral("0,C,,,,0,コメント")) + line(QStringLiteral("0,X,123")) +
             line(QStringLiteral("0,S,112007410,0,初診料")),
         {QStringLiteral("1 行目: コード") + controlProblem, QStringLiteral("2 行目: コードがありません")},
         {QStringLiteral("112007410/00000000/99999999")},
         4,
         1,
         0,
         1},
        {"excluding codes: a blank, a full-width blank, a NUL, too long, repeated",
         Loader::Omit,
         line(QStringLiteral(" ")) + line(QStringLiteral("　")) +
             line(QByteArray("11\x00"
                             "3046710",
                             10)) +
             line(QStringLiteral("1130467100")) + line(QStringLiteral("113046710")) +
             line(QStringLiteral("113046710")),
         {QStringLiteral("1 行目: 除外コードがありません"), QStringLiteral("2 行目: 除外コードがありません"),
          QStringLiteral("3 行目: 除外コード") + controlProblem,
          QStringLiteral("4 行目: 除外コードが9文字を超えています")},
         {QStringLiteral("113046710")},
         6,
         2,
         1,
         0},
        {"2022 phrases: a repeated phrase, huge and negative numbers, damaged categories",
         Loader::Phrases2022,
         line(QStringLiteral("tk,1001,適正体重を維持する")) + line(QStringLiteral("tk,1001,重ねて")) +
             line(QStringLiteral("tk,99999999999,大きい")) + line(QStringLiteral("tk,-5,負")) +
             line(QStringLiteral("tk,,番号なし")) + line(QByteArray("t\x00,1002,x", 10)) +
             line(QStringLiteral("tkk,1003,x")) + line(QStringLiteral("tk,1004,")),
         {QStringLiteral("2 行目: 区分 tk の番号 1001 の定型文はすでに登録されています"),
          QStringLiteral("3 行目: 番号が範囲外です (1～2147483647)"),
          QStringLiteral("4 行目: 番号が範囲外です (1～2147483647)"),
          QStringLiteral("5 行目: 番号がありません"), QStringLiteral("6 行目: 区分") + controlProblem,
          QStringLiteral("7 行目: 区分が2文字を超えています")},
         {QStringLiteral("tk/1001")},
         8,
         1,
         0,
         1},
        {"2024 phrases: huge and negative numbers, a long label",
         Loader::Phrases2024,
         line(QStringLiteral("1,1,①,文")) + line(QStringLiteral("99999999999,1,①,x")) +
             line(QStringLiteral("1,-5,①,x")) + line(QStringLiteral("1,1,12345678901,x")) +
             line(QStringLiteral("1,1,①,")),
         {QStringLiteral("2 行目: 種類が範囲外です (1～2147483647)"),
          QStringLiteral("3 行目: 項目が範囲外です (1～2147483647)"),
          QStringLiteral("4 行目: 番号表示が10文字を超えています")},
         {QStringLiteral("1/1/1")},
         5,
         1,
         0,
         1},
    };
    for (const BadMasterFile& c : cases) {
        SCOPED_TRACE(c.what);
        emptyTables();
        const QString file = db.folder().filePath(QStringLiteral("bad.csv"));
        test::writeFileBytes(file, c.bytes);
        const MasterLoadResult result = load(c.loader, file);
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(result.skippedLines, c.problems);
        EXPECT_EQ(rows(c.loader), c.rows);
        EXPECT_EQ(result.lines, c.lines);
        EXPECT_EQ(result.written, c.written);
        EXPECT_EQ(result.replaced, c.replaced);
        EXPECT_EQ(result.leftOut, c.leftOut);
        // Every line is counted once.
        EXPECT_EQ(result.skipped, c.problems.size());
        EXPECT_EQ(result.lines, result.written + result.leftOut + result.skipped);
    }
}

// A file of another kind, or one that is no Shift_JIS text, is refused
// before anything of it is stored, and the message names what it looks like.
TEST_F(BadMasterFiles, FilesOfAnotherKindAreRefusedWithNothingStored) {
    QByteArray utf8Phrases;
    for (int i = 1; i <= 30; ++i)
        utf8Phrases += QStringLiteral("1,%1,①,HbA1c 7.0％未満を目指す\r\n").arg(i).toUtf8();
    QByteArray strayByte = utf8Phrases;
    strayByte.insert(strayByte.indexOf("1,12,"), '\x93'); // line 12
    QByteArray database(8192, '\0');
    database.replace(0, 16,
                     QByteArray("\x01\x00\x39\x30\x00\x00\x10\x00"
                                "1130467",
                                15));
    const auto fixture = [](const char* name) {
        QFile file(test::masterFixture(QLatin1String(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QFile receiptFile(QStringLiteral(TESMARIN_FIXTURES_DIR "/uke/sample_202406_shaho.UKE"));
    ASSERT_TRUE(receiptFile.open(QIODevice::ReadOnly));
    const QByteArray receipts = receiptFile.readAll();
    const QString notStored = QStringLiteral("何も登録していません。");
    struct Case {
        const char* what;
        Loader loader;
        QByteArray bytes;
        QString reason; // after "理由: "
    } cases[] = {
        {"the disease file as the ORCA master", Loader::Orca, fixture("diseases.csv"),
         QStringLiteral("ORCA の診療行為マスター（ＯＲＣＡマスタセット）のファイルではありません。"
                        "病名マスター（病名セット）のようです。") +
             notStored},
        {"the ORCA master as diseases", Loader::Diseases, fixture("orca.csv"),
         QStringLiteral("病名マスター（病名セット）のファイルではありません。"
                        "ORCA の診療行為マスター（ＯＲＣＡマスタセット）のようです。") +
             notStored},
        {"the basic master as modifiers", Loader::Modifiers, fixture("basic_s.csv"),
         QStringLiteral(
             "修飾語マスター（修飾語セット）のファイルではありません。基本マスター（コメントマスタセット）"
             "のようです。") +
             notStored},
        {"the modifiers as the basic master", Loader::Basic, fixture("modifiers.csv"),
         QStringLiteral(
             "基本マスター（コメントマスタセット）のファイルではありません。修飾語マスター（修飾語セット）"
             "のようです。") +
             notStored},
        {"2022 phrases as 2024 phrases", Loader::Phrases2024, fixture("phrases2022.csv"),
         QStringLiteral("定型文 2024 "
                        "のファイル（定型文2024作成）のファイルではありません。定型文のファイル（定型文作成）"
                        "のようです。") +
             notStored},
        {"a receipt file as excluding codes", Loader::Omit, receipts,
         QStringLiteral(
             "除外コードの一覧（除外情報）のファイルではありません。レセ電データ（UKE）のようです。") +
             notStored},
        {"a text of no known kind as 2022 phrases", Loader::Phrases2022,
         line(QStringLiteral("こんにちは")).repeated(3),
         QStringLiteral("定型文のファイル（定型文作成）のファイルではありません。先頭の 3 行（1 行目から）に"
                        "定型文のファイル（定型文作成）の形の行がありません。") +
             notStored},
        {"a database file as excluding codes", Loader::Omit, database + "\r\n" + database,
         QStringLiteral("テキストファイルではありません（データベースなどのバイナリファイルのようです）")},
        {"a UTF-8 phrase file", Loader::Phrases2024, utf8Phrases,
         QStringLiteral(
             "UTF-8 で保存されたファイルです。Shift_JIS（CP932）で保存したファイルを指定してください")},
        {"a UTF-8 phrase file with one stray byte", Loader::Phrases2024, strayByte,
         QStringLiteral(
             "12 行目に UTF-8 として読めないバイトがあります（UTF-8 のファイルの一部が壊れています）")},
        {"bytes that are no Shift_JIS character", Loader::Phrases2022,
         line(QStringLiteral("tk,1001,適正体重を維持する")) + line(QByteArray("tk,1002,\xFC\xFC")),
         QStringLiteral("2 行目に Shift_JIS（CP932）としても UTF-8 としても読めない文字があります")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        emptyTables();
        const QString file = db.folder().filePath(QStringLiteral("wrong.csv"));
        test::writeFileBytes(file, c.bytes);
        const MasterLoadResult result = load(c.loader, file);
        EXPECT_EQ(result.error, QStringLiteral("ファイルを読み込めません: ") + file +
                                    QStringLiteral("\n理由: ") + c.reason);
        EXPECT_EQ(result.written, 0);
        EXPECT_EQ(rows(c.loader), QStringList());
    }
    // A disease-kind list that is the ORCA master.
    emptyTables();
    const MasterLoadResult result = loader.loadDiseases(list("diseases.csv"), list("orca.csv"),
                                                        list("hypertension.csv"), list("dyslipidaemia.csv"));
    EXPECT_EQ(
        result.error,
        QStringLiteral("糖尿病ファイルを読み込めません: ") + list("orca.csv") +
            QStringLiteral("\n理由: 病名コードの一覧（糖尿病・高血圧症・脂質異常症ファイル）のファイル"
                           "ではありません。ORCA の診療行為マスター（ＯＲＣＡマスタセット）のようです。") +
            notStored);
    EXPECT_EQ(rows(Loader::Diseases), QStringList());
}

TEST_F(BadMasterFiles, ADiseaseListOfEndlessCodesIsRefusedNotHeld) {
    const QString codes = db.folder().filePath(QStringLiteral("高血圧症.csv"));
    QByteArray bytes;
    for (int i = 0; i <= 100000; ++i)
        bytes += QByteArray::number(1000000 + i) + "\r\n";
    test::writeFileBytes(codes, bytes);
    const MasterLoadResult result =
        loader.loadDiseases(list("diseases.csv"), list("diabetes.csv"), codes, list("dyslipidaemia.csv"));
    EXPECT_EQ(result.error, QStringLiteral("高血圧症ファイルのコードが多すぎます (100000 件まで): ") + codes);
    EXPECT_EQ(rows(Loader::Diseases), QStringList());
}

TEST_F(BadMasterFiles, FilesThatCannotBeReadAreNamedWithTheirCause) {
    ASSERT_TRUE(QDir(db.folder().path()).mkdir(QStringLiteral("フォルダ.csv")));
    const QPair<QString, QString> files[] = {
        {db.folder().filePath(QStringLiteral("ない.csv")), QStringLiteral("ファイルがありません")},
        {db.folder().filePath(QStringLiteral("フォルダ.csv")), QStringLiteral("フォルダです")},
        {QStringLiteral("/dev/null"), QStringLiteral("通常のファイルではありません")},
    };
    for (const auto& [path, reason] : files) {
        for (const Loader kind : {Loader::Diseases, Loader::Modifiers, Loader::Orca, Loader::Basic,
                                  Loader::Omit, Loader::Phrases2022, Loader::Phrases2024}) {
            SCOPED_TRACE(path.toStdString() + " " + std::to_string(int(kind)));
            const MasterLoadResult result = load(kind, path);
            EXPECT_EQ(result.error,
                      QStringLiteral("ファイルを開けません: ") + path + QStringLiteral("\n理由: ") + reason);
            EXPECT_EQ(result.lines, 0);
        }
    }
}

// Every disease row with every column, to compare the master before and after
// a refused load.
QList<QStringList> diseaseTable(test::MasterDatabase& db) {
    return test::queryRows(db.masterConnection(),
                           QStringLiteral("SELECT * FROM \"tbl_byomei\" ORDER BY \"BYOMEICD\", \"KBN\""));
}

TEST_F(BadMasterFiles, DiseaseKindListMixUpsAreRefusedWithTheMasterUnchanged) {
    ASSERT_TRUE(loader
                    .loadDiseases(list("diseases.csv"), list("diabetes.csv"), list("hypertension.csv"),
                                  list("dyslipidaemia.csv"))
                    .ok());
    const QList<QStringList> before = diseaseTable(db);
    ASSERT_EQ(db.master().diseaseKind(QStringLiteral("2500013")), 1);

    const QString empty = db.folder().filePath(QStringLiteral("empty.csv"));
    test::writeFileBytes(empty, QByteArray());
    const QString blank = db.folder().filePath(QStringLiteral("blank.csv"));
    test::writeFileBytes(blank, "\r\n  \r\n,\r\n");
    const QString foreign = db.folder().filePath(QStringLiteral("foreign.csv"));
    test::writeCp932Lines(foreign, {QStringLiteral("2500013"), QStringLiteral("1234567")});
    const QString codesOnly = db.folder().filePath(QStringLiteral("codes.csv"));
    test::writeCp932Lines(codesOnly, {QStringLiteral("2500013"), QStringLiteral("8833421")});

    struct MixUp {
        const char* what;
        QString diseases;
        QString diabetes;
        QString reason; // a part of the message
    };
    const MixUp mixUps[] = {
        {"an empty diabetes list", list("diseases.csv"), empty, QStringLiteral("空のファイルです")},
        {"a diabetes list of blank lines", list("diseases.csv"), blank, QStringLiteral("空のファイルです")},
        {"the disease master as the diabetes list", list("diseases.csv"), list("diseases.csv"),
         QStringLiteral("病名マスターの病名の半分より多く（13 件中 13 件）を含んでいます")},
        {"a list with a code the master lacks", list("diseases.csv"), foreign,
         QStringLiteral("病名マスターにないコードが 1 件あります（1234567）")},
        {"lists and master swapped", codesOnly, list("diseases.csv"),
         QStringLiteral("病名マスター（病名セット）のファイルではありません。病名コードの一覧")},
    };
    for (const MixUp& m : mixUps) {
        SCOPED_TRACE(m.what);
        const MasterLoadResult result =
            loader.loadDiseases(m.diseases, m.diabetes, list("hypertension.csv"), list("dyslipidaemia.csv"));
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.error.contains(m.reason)) << result.error.toStdString();
        EXPECT_EQ(result.written, 0);
        EXPECT_EQ(diseaseTable(db), before);
    }
}

TEST_F(BadMasterFiles, ADiseaseLoadTakingMostOfAKindAwayIsDoneOnlyWhenAccepted) {
    ASSERT_TRUE(loader
                    .loadDiseases(list("diseases.csv"), list("diabetes.csv"), list("hypertension.csv"),
                                  list("dyslipidaemia.csv"))
                    .ok());
    const QList<QStringList> before = diseaseTable(db);
    // Hypertension holds 8833421 and 8849999; a list of another code takes
    // both away.
    const QString other = db.folder().filePath(QStringLiteral("高血圧症.csv"));
    test::writeCp932Lines(other, {QStringLiteral("4139007")});

    const MasterLoadResult refused =
        loader.loadDiseases(list("diseases.csv"), list("diabetes.csv"), other, list("dyslipidaemia.csv"));
    EXPECT_TRUE(refused.refusedForKindLosses);
    EXPECT_TRUE(refused.error.contains(QStringLiteral("高血圧症: 2 件 → 1 件（追加 1 件、除外 2 件）")))
        << refused.error.toStdString();
    EXPECT_EQ(diseaseTable(db), before);

    const MasterLoadResult accepted =
        loader.loadDiseases(list("diseases.csv"), list("diabetes.csv"), other, list("dyslipidaemia.csv"),
                            DiseaseKindLosses::Accept);
    ASSERT_TRUE(accepted.ok()) << accepted.error.toStdString();
    QStringList changes;
    for (const DiseaseKindChange& change : accepted.kindChanges)
        changes.append(change.text());
    // 8849999 is in the diabetes list too, so it turns diabetes.
    EXPECT_EQ(changes, QStringList({QStringLiteral("糖尿病: 2 件 → 3 件（追加 1 件、除外 0 件）"),
                                    QStringLiteral("高血圧症: 2 件 → 1 件（追加 1 件、除外 2 件）"),
                                    QStringLiteral("脂質異常症: 1 件 → 1 件（追加 0 件、除外 0 件）")}));
    EXPECT_EQ(db.master().diseaseKind(QStringLiteral("8833421")), 0);
    EXPECT_EQ(db.master().diseaseKind(QStringLiteral("4139007")), 2);
}

TEST_F(BadMasterFiles, AnEmptyMasterFileOfAnyKindIsRefused) {
    const QString empty = db.folder().filePath(QStringLiteral("empty.csv"));
    const QString blank = db.folder().filePath(QStringLiteral("blank.csv"));
    test::writeFileBytes(empty, QByteArray());
    test::writeFileBytes(blank, "\r\n   \r\n\r\n");
    for (const QString& file : {empty, blank}) {
        for (const Loader kind : {Loader::Diseases, Loader::Modifiers, Loader::Orca, Loader::Basic,
                                  Loader::Omit, Loader::Phrases2022, Loader::Phrases2024}) {
            SCOPED_TRACE(file.toStdString() + " " + std::to_string(int(kind)));
            emptyTables();
            const MasterLoadResult result = load(kind, file);
            EXPECT_EQ(result.error, QStringLiteral("ファイルを読み込めません: ") + file +
                                        QStringLiteral("\n理由: 空のファイルです。何も登録していません。"));
            EXPECT_EQ(result.lines, 0);
            EXPECT_EQ(rows(kind), QStringList());
        }
    }
}

} // namespace
} // namespace tesmarin
