// The bulk writer on a real embedded master database: rows handed over many
// at a time are stored as one statement per row stores them, with the
// outcomes of the replace rules, and a refused row is found among good ones.

#include "db/BulkWriter.h"

#include "DbTestSupport.h"
#include "db/BoundedWaitTransaction.h"
#include "db/DataModule.h"
#include "db/DbError.h"
#include "db/InputCheck.h"
#include "db/MSTDataAccess.h"
#include "db/MasterRecords.h"
#include "db/TableDefinitions.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace tesmarin::test {
namespace {

class BulkWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        dataModule.LoginDB2();
        ASSERT_TRUE(master().isOpen());
        ASSERT_TRUE(master().change(QStringLiteral("DELETE FROM \"tbl_srymst\"")));
        ASSERT_TRUE(master().change(QStringLiteral("DELETE FROM \"tbl_omit\"")));
    }

    SqlConnection& master() { return dataModule.master(); }

    static TSryMst procedure(int i) {
        TSryMst p;
        p.SRYCD = QString::number(110000000 + i);
        p.STRDATE = QStringLiteral("00000000");
        p.ENDDATE = QStringLiteral("99999999");
        p.NAME = QStringLiteral("診療行為①髙%1").arg(i);
        p.TNS = QString::number(i % 7);
        p.KANANAME = i % 3 == 0 ? QString() : QStringLiteral("ｼﾝﾘｮｳ");
        p.TANINAME = QStringLiteral("回");
        p.YAKAKJNCD = QStringLiteral("");
        p.SRYKBN = QStringLiteral("11");
        p.GAIRAIKBN = i % 2;
        p.GZKBN = 1;
        p.YKBN = -i;
        p.STR1 = i;
        p.RDATE = QStringLiteral("20240603");
        p.UDATE = QStringLiteral("20240603");
        p.UTIME = QStringLiteral("093015");
        return p;
    }

    static QVariantList valuesOf(const SqlParams& params) {
        QVariantList values;
        for (const auto& param : params)
            values.append(param.second);
        return values;
    }

    QStringList rows(const QString& table, const QString& order) {
        QStringList out;
        QSqlQuery query =
            master().select(QStringLiteral("SELECT * FROM \"%1\" ORDER BY %2").arg(table, order));
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < query.record().count(); ++i)
                values.append(query.isNull(i) ? QStringLiteral("<null>") : query.value(i).toString());
            out.append(values.join(u'|'));
        }
        return out;
    }

    QStringList procedures() { return rows(QStringLiteral("tbl_srymst"), QStringLiteral("\"SRYCD\"")); }

    // Writes the rows with a bulk writer in one transaction; the rows and
    // outcomes written, and the tags of the refused rows.
    struct Written {
        qint64 rows = 0;
        qint64 outcomes = 0;
        QList<qint64> refused;
        QStringList reasons;
        std::optional<QString> error; // a refusal that ended the writing
    };
    Written writeBulk(const BulkRowStatement& row, const QList<QVariantList>& values, int rowsPerBlock,
                      bool goOn) {
        Written written;
        const bool committed = master().inTransaction([&] {
            BulkWriter writer(master(), row);
            writer.limitRows(rowsPerBlock);
            writer.setWritten([&](qint64 rows, qint64 outcomes) {
                written.rows += rows;
                written.outcomes += outcomes;
            });
            if (goOn)
                writer.setRefused([&](qint64 tag, const QVariantList&, const DbError& error) {
                    written.refused.append(tag);
                    written.reasons.append(error.reason());
                    return true;
                });
            try {
                for (qsizetype i = 0; i < values.size(); ++i)
                    writer.add(values.at(i), i);
                writer.flush();
            } catch (const DbError& error) {
                written.error = error.reason();
            }
            return true;
        });
        EXPECT_TRUE(committed) << master().lastError().toStdString();
        return written;
    }

    InstalledFolder folder;
    TDataModule1 dataModule;
};

// Rows handed over in blocks are the rows one insert per row stores, in
// blocks that fill to the engine's limit, end at a boundary or hold one row.
TEST_F(BulkWriterTest, RowsAreStoredAsOneStatementPerRowStoresThem) {
    const BulkRowStatement insert = BulkRowStatement::ofInsert(mststatements::insertSryMst(), masterTables());
    ASSERT_EQ(insert.parameters.size(), 27);
    EXPECT_GT(BulkBlock(insert).largestBlock(), 1);
    QList<QVariantList> values;
    for (int i = 0; i < 23; ++i)
        values.append(valuesOf(mststatements::sryMstParams(procedure(i))));

    for (int i = 0; i < 23; ++i)
        ASSERT_TRUE(
            master().change(mststatements::insertSryMst(), mststatements::sryMstParams(procedure(i))));
    const QStringList perRow = procedures();
    ASSERT_EQ(perRow.size(), 23);

    for (const int rowsPerBlock : {1000, 23, 5, 1}) {
        SCOPED_TRACE(rowsPerBlock);
        ASSERT_TRUE(master().change(QStringLiteral("DELETE FROM \"tbl_srymst\"")));
        const Written written = writeBulk(insert, values, rowsPerBlock, false);
        EXPECT_FALSE(written.error.has_value());
        EXPECT_EQ(written.rows, 23);
        EXPECT_EQ(written.outcomes, 23); // each insert changed its row
        EXPECT_EQ(procedures(), perRow);
    }
}

// The replace rules: an UPDATE OR INSERT tells a replaced row from a new
// one; a conditional insert stores a row or leaves it out.
TEST_F(BulkWriterTest, ReplaceRulesGiveTheOutcomeOfEachRow) {
    BulkRowStatement replace =
        BulkRowStatement::ofInsert(mststatements::insertOmit(), masterTables(),
                                   QStringLiteral("UPDATE OR ") + mststatements::insertOmit() +
                                       QStringLiteral(" MATCHING (\"SRYCD\") RETURNING OLD.\"SRYCD\""));
    replace.outcome = BulkRowStatement::Outcome::ReturnedOld;
    replace.returnedType = QStringLiteral("TYPE OF COLUMN \"tbl_omit\".\"SRYCD\"");
    const BulkRowStatement conditional = BulkRowStatement::ofInsert(
        mststatements::insertOmit(), masterTables(),
        QStringLiteral(
            "INSERT INTO \"tbl_omit\" (\"SRYCD\", \"SSKBN\", \"RDATE\", \"UDATE\", \"UTIME\") SELECT "
            "CAST(:Act1 AS TYPE OF COLUMN \"tbl_omit\".\"SRYCD\"), :Act2, :Act3, :Act4, :Act5 FROM "
            "RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM \"tbl_omit\" WHERE \"SRYCD\" = :Act1)"));
    auto omit = [](const char* code, int kind) {
        return QVariantList{QString::fromLatin1(code), kind, QStringLiteral("20240603"),
                            QStringLiteral("20240603"), QStringLiteral("093015")};
    };
    struct Case {
        const char* what;
        const BulkRowStatement* row;
        std::vector<const char*> storedBefore;
        QList<QVariantList> rows;
        qint64 outcomes; // replaced (UPDATE OR INSERT) or stored (conditional)
        std::vector<const char*> after;
    };
    const QList<Case> cases = {
        {"new codes are inserted", &replace, {}, {omit("A1", 1), omit("A2", 2)}, 0, {"A1|1", "A2|2"}},
        {"a stored code is replaced", &replace, {"A1"}, {omit("A1", 2), omit("A3", 1)}, 1, {"A1|2", "A3|1"}},
        {"a code twice in one block: the later row wins",
         &replace,
         {},
         {omit("A1", 1), omit("A1", 2)},
         1,
         {"A1|2"}},
        {"the conditional insert leaves a present code out",
         &conditional,
         {"A1"},
         {omit("A1", 2), omit("A2", 2)},
         1,
         {"A1|1", "A2|2"}},
        {"the conditional insert sees a row of the same block",
         &conditional,
         {},
         {omit("A5", 1), omit("A5", 2)},
         1,
         {"A5|1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(master().change(QStringLiteral("DELETE FROM \"tbl_omit\"")));
        for (const char* code : c.storedBefore)
            ASSERT_TRUE(master().change(mststatements::insertOmit(),
                                        {{QStringLiteral("Act1"), QString::fromLatin1(code)},
                                         {QStringLiteral("Act2"), 1},
                                         {QStringLiteral("Act3"), QStringLiteral("20240101")},
                                         {QStringLiteral("Act4"), QStringLiteral("20240101")},
                                         {QStringLiteral("Act5"), QStringLiteral("000000")}}));
        const Written written = writeBulk(*c.row, c.rows, 100, false);
        EXPECT_FALSE(written.error.has_value());
        EXPECT_EQ(written.rows, c.rows.size());
        EXPECT_EQ(written.outcomes, c.outcomes);
        QStringList stored;
        QSqlQuery query = master().select(
            QStringLiteral("SELECT \"SRYCD\", \"SSKBN\" FROM \"tbl_omit\" ORDER BY \"SRYCD\""));
        while (query.next())
            stored.append(query.value(0).toString().trimmed() + u'|' + query.value(1).toString());
        QStringList after;
        for (const char* row : c.after)
            after.append(QString::fromLatin1(row));
        EXPECT_EQ(stored, after);
    }
}

// A row the engine refuses among good ones in one block: the block leaves
// nothing behind, its rows go one by one; the refused row is named with the
// engine's reason and the others are stored, or the refusal ends the
// writing with the rows before it stored.
TEST_F(BulkWriterTest, ARefusedRowIsFoundAmongGoodOnes) {
    const BulkRowStatement insert = BulkRowStatement::ofInsert(mststatements::insertSryMst(), masterTables());
    const int nameWidth = ColumnWidths::master("tbl_srymst").width("NAME");
    ASSERT_GT(nameWidth, 0);
    QList<QVariantList> values;
    for (int i = 0; i < 12; ++i) {
        TSryMst p = procedure(i);
        if (i == 5)
            p.NAME = QString(nameWidth + 1, QChar(0x540D)); // too long for its column
        if (i == 9)
            p.SRYCD = procedure(2).SRYCD; // a key stored already
        values.append(valuesOf(mststatements::sryMstParams(p)));
    }
    struct Case {
        bool goOn;
        qint64 stored;
        QList<qint64> refused;
    };
    for (const Case& c : {Case{true, 10, {5, 9}}, Case{false, 5, {}}}) {
        SCOPED_TRACE(c.goOn);
        ASSERT_TRUE(master().change(QStringLiteral("DELETE FROM \"tbl_srymst\"")));
        const Written written = writeBulk(insert, values, 8, c.goOn);
        EXPECT_EQ(written.rows, c.stored);
        EXPECT_EQ(written.refused, c.refused);
        EXPECT_EQ(procedures().size(), c.stored);
        if (c.goOn) {
            ASSERT_EQ(written.reasons.size(), 2);
            EXPECT_TRUE(written.reasons.at(0).contains(QLatin1String("truncation")))
                << written.reasons.at(0).toStdString();
            EXPECT_TRUE(isDuplicateKey(written.reasons.at(1))) << written.reasons.at(1).toStdString();
            EXPECT_FALSE(written.error.has_value());
        } else {
            ASSERT_TRUE(written.error.has_value());
            EXPECT_TRUE(written.error->contains(QLatin1String("truncation"))) << written.error->toStdString();
        }
    }
}

// In a transaction of bounded wait (the imports) the largest block of a
// statement naming several tables is one the engine takes; a refused row
// fails its block, which leaves nothing behind.
TEST_F(BulkWriterTest, TheLargestBlockIsTakenInATransactionOfBoundedWait) {
    const BulkBlock block(BulkRowStatement::ofInsert(
        mststatements::insertOmit(), masterTables(),
        QStringLiteral(
            "INSERT INTO \"tbl_omit\" (\"SRYCD\", \"SSKBN\", \"RDATE\", \"UDATE\", \"UTIME\") SELECT "
            ":Act1, :Act2, :Act3, :Act4, :Act5 FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM "
            "\"tbl_omit\" WHERE \"SRYCD\" = :Act1)")));
    ASSERT_GT(block.largestBlock(), 10);
    QList<QVariantList> values;
    for (int i = 0; i < block.largestBlock(); ++i)
        values.append({QStringLiteral("C%1").arg(i), 1, QStringLiteral("20240603"), QString(),
                       QStringLiteral("093015")});
    {
        BoundedWaitTransaction unit(master(), 1);
        BulkUnitWriter writer(unit, block);
        qint64 outcomes = 0;
        ASSERT_TRUE(writer.write(values, outcomes))
            << (writer.failed() != nullptr ? writer.failed()->error().toStdString() : "not prepared");
        EXPECT_EQ(outcomes, values.size());
        EXPECT_EQ(writer.largestBlock(), block.largestBlock());
        QList<QVariantList> withABadRow = {values.first(), values.last()};
        withABadRow[0][0] = QStringLiteral("NEW");
        withABadRow[1][0] = QString(200, QLatin1Char('x'));
        EXPECT_FALSE(writer.write(withABadRow, outcomes));
        ASSERT_NE(writer.failed(), nullptr);
        EXPECT_EQ(writer.failed()->failure(), WriteFailure::Refused);
        unit.commit();
    }
    EXPECT_EQ(rows(QStringLiteral("tbl_omit"), QStringLiteral("\"SRYCD\"")).size(), block.largestBlock());
}

// Every value is a parameter: a value that looks like SQL is stored as it
// is.
TEST_F(BulkWriterTest, ValuesAreParametersNeverText) {
    const BulkRowStatement insert = BulkRowStatement::ofInsert(mststatements::insertSryMst(), masterTables());
    TSryMst p = procedure(1);
    p.NAME = QStringLiteral("x'); DELETE FROM \"tbl_srymst\"; --:Act1");
    const Written written = writeBulk(
        insert,
        {valuesOf(mststatements::sryMstParams(p)), valuesOf(mststatements::sryMstParams(procedure(2)))}, 10,
        false);
    EXPECT_EQ(written.rows, 2);
    const QStringList stored = procedures();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_TRUE(stored.at(0).contains(p.NAME));
}

} // namespace
} // namespace tesmarin::test
