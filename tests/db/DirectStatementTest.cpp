// The loads' transport through the engine's client library, on a real
// embedded master database: values stored byte for byte as the QIBASE
// driver stores them, refusals with the engine's reason that leave the
// transaction going, savepoints, the rows a select sees and a failing
// commit.

#include "db/DirectStatement.h"

#include "DbTestSupport.h"
#include "db/DbError.h"
#include "db/InputCheck.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

// The fixture opens the master database and creates one table with an integer key, a UTF8 text, an
// SJIS_0208 text, an ASCII CHAR(6) and an integer. A single row therefore runs through each kind
// of text conversion and a number.
class DirectStatementTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The master connection must be open before master() is used by any step below.
        dataModule.openMaster();
        // DDL goes through the driver's change(); on failure its lastError is streamed so the
        // reason shows.
        ASSERT_TRUE(master().change(
            QStringLiteral("CREATE TABLE \"DIRECT_VALUES\" (\"K\" INTEGER NOT NULL PRIMARY KEY, "
                           "\"U\" VARCHAR(10) CHARACTER SET UTF8, \"S\" VARCHAR(10) CHARACTER SET SJIS_0208, "
                           "\"A\" CHAR(6) CHARACTER SET ASCII, \"N\" INTEGER)")))
            << master().lastError().toStdString();
    }
    SqlConnection& master() { return dataModule.master(); }

    // The driver path and the direct path share this one named-value insert. The refusal test also
    // expects error.statement() to give back exactly this text.
    static QString insert() {
        return QStringLiteral("INSERT INTO \"DIRECT_VALUES\" (\"K\", \"U\", \"S\", \"A\", \"N\") "
                              "VALUES (:K, :U, :S, :A, :N)");
    }
    // Builds the five named values of one row. Only the key is fixed as an int; the other four may
    // be null, invalid or text of any kind.
    static SqlParams row(int key, const QVariant& u, const QVariant& s, const QVariant& a,
                         const QVariant& n) {
        return {{QStringLiteral("K"), key},
                {QStringLiteral("U"), u},
                {QStringLiteral("S"), s},
                {QStringLiteral("A"), a},
                {QStringLiteral("N"), n}};
    }

    // The stored bytes of every column of a row ("NULL" for a null), read
    // through the driver.
    QStringList stored(int key) {
        // Each text is cast to OCTETS, so the driver returns the raw stored bytes. The comparison
        // then sees the encoding and any CHAR padding, not a decoded string.
        QSqlQuery query =
            master().select(QStringLiteral("SELECT CAST(\"U\" AS VARCHAR(40) CHARACTER SET OCTETS), "
                                           "CAST(\"S\" AS VARCHAR(40) CHARACTER SET OCTETS), "
                                           "CAST(\"A\" AS VARCHAR(40) CHARACTER SET OCTETS), \"N\" "
                                           "FROM \"DIRECT_VALUES\" WHERE \"K\" = :K"),
                            {{QStringLiteral("K"), key}});
        // The "no row" sentinel keeps a missing row apart from a row of NULLs.
        if (!query.next())
            return {QStringLiteral("no row")};
        QStringList values;
        // The three text columns become the hex of their bytes. The integer column is compared as
        // its text.
        for (int i = 0; i < 4; ++i) {
            values.append(query.isNull(i) ? QStringLiteral("NULL")
                          : i < 3         ? QString::fromLatin1(query.value(i).toByteArray().toHex())
                                          : query.value(i).toString());
        }
        return values;
    }

    // Reads through the driver's own transaction, so it only sees committed rows; the checks
    // before and after commitRetaining rely on that.
    QList<int> keys() {
        QList<int> found;
        QSqlQuery query =
            master().select(QStringLiteral("SELECT \"K\" FROM \"DIRECT_VALUES\" ORDER BY \"K\""));
        while (query.next())
            found.append(query.value(0).toInt());
        return found;
    }

    // The installed folder is declared before the module, so it is built first.
    InstalledFolder folder;
    Connections dataModule;
};

} // namespace

// Each case is stored twice: the driver's inTransaction writes it under the even key 2i, and
// DirectStatement writes it under the odd key 2i+1. Each pair must hold the same bytes. Case 2,
// the nulls, lands on keys 4 and 5, so stored(5) is all NULL. Case 4 lands on keys 8 and 9, so
// stored(9) holds the number 123 converted from text.
TEST_F(DirectStatementTest, StoresTheBytesTheDriverStores) {
    struct Case {
        const char* what;
        QVariant u, s, a, n;
    };
    const QList<Case> cases = {
        {"Japanese texts and a number", QStringLiteral("診療行為名称（検査）"), QStringLiteral("高血圧症"),
         QStringLiteral("093015"), 42},
        {"half-width kana, empty texts, a long long", QStringLiteral("ｼﾝﾘｮｳｺｳｲ"), QStringLiteral(""),
         QStringLiteral(""), QVariant(qlonglong(7))},
        {"null texts and an invalid value", QVariant(QString()), QVariant(QString()), QVariant(QString()),
         QVariant()},
        {"blanks kept, a CHAR padded", QStringLiteral("ab  "), QStringLiteral(" 糖 "), QStringLiteral("1"),
         0},
        {"a number given as text", QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"),
         QStringLiteral("123")},
    };
    // The driver's rows: one prepared statement with named values.
    ASSERT_TRUE(master().inTransaction([&] {
        for (qsizetype i = 0; i < cases.size(); ++i) {
            const Case& c = cases.at(i);
            master().changeUncommitted(insert(), row(int(2 * i), c.u, c.s, c.a, c.n));
        }
        return true;
    })) << master().lastError().toStdString();
    {
        // The direct transaction opens on the same connection while no unit of its own is open.
        // The statement is prepared once and then executed for every row.
        DirectTransaction transaction(master());
        DirectStatement statement(transaction, insert());
        for (qsizetype i = 0; i < cases.size(); ++i) {
            const Case& c = cases.at(i);
            statement.execute(row(int(2 * i + 1), c.u, c.s, c.a, c.n));
            // Each execute must report exactly one row changed.
            EXPECT_EQ(statement.rowsAffected(), 1) << c.what;
        }
        transaction.commit();
    }
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const QStringList driver = stored(int(2 * i));
        EXPECT_EQ(stored(int(2 * i + 1)), driver) << cases.at(i).what;
        // Without this check, two missing rows would give equal "no row" lists and pass.
        EXPECT_NE(driver.first(), QStringLiteral("no row")) << cases.at(i).what;
    }
    // The cases say what they claim: NULLs and a converted number.
    EXPECT_EQ(stored(5), QStringList(4, QStringLiteral("NULL")));
    EXPECT_EQ(stored(9).at(3), QStringLiteral("123"));
    // Key 1 is case 0 on the direct path; its UTF8 column must hold the plain UTF-8 bytes of the
    // text.
    EXPECT_EQ(stored(1).at(0), QString::fromLatin1(QStringLiteral("診療行為名称（検査）").toUtf8().toHex()));
}

// Each refused execute throws DbError carrying part of the engine's reason and the statement text.
// The transaction stays usable: after all the refusals, row 2 still goes in and commits beside row
// 1.
TEST_F(DirectStatementTest, ARefusedRowGivesTheEngineReasonAndTheTransactionGoesOn) {
    struct Case {
        const char* what;
        SqlParams params;
        const char* reason; // a part of the engine's text
    };
    const QList<Case> cases = {
        {"a text longer than its column (the driver cut it short)",
         row(10, QStringLiteral("12345678901"), QStringLiteral(""), QStringLiteral(""), 1),
         "string right truncation"},
        {"a text that is no number for an integer column",
         row(11, QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral("abc")),
         "conversion error"},
        {"a character the column's character set lacks",
         row(12, QStringLiteral(""), QStringLiteral("😀"), QStringLiteral(""), 1), "transliterate"},
        {"a key stored already", row(1, QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), 1),
         "PRIMARY or UNIQUE KEY"},
        {"a value missing", {{QStringLiteral("K"), 13}}, "parameter U has no value"},
    };
    DirectTransaction transaction(master());
    DirectStatement statement(transaction, insert());
    // Row 1 is stored first so that the duplicate case has a key to collide with.
    statement.execute(row(1, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), 1));
    for (const Case& c : cases) {
        try {
            statement.execute(c.params);
            ADD_FAILURE() << c.what << ": not refused";
        } catch (const DbError& error) {
            EXPECT_TRUE(error.reason().contains(QLatin1String(c.reason), Qt::CaseInsensitive))
                << c.what << ": " << error.reason().toStdString();
            EXPECT_EQ(error.statement(), insert()) << c.what;
        }
    }
    // The duplicate is recognised as one (the first load of a procedure
    // master falls back on it).
    try {
        // isDuplicateKey classifies this engine reason as a duplicate.
        statement.execute(row(1, QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), 1));
        ADD_FAILURE() << "a duplicate key was stored";
    } catch (const DbError& error) {
        EXPECT_TRUE(isDuplicateKey(error.reason())) << error.reason().toStdString();
    }
    statement.execute(row(2, QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f"), 2));
    transaction.commit();
    // Only rows 1 and 2 reach the commit; every refused row left nothing behind.
    EXPECT_EQ(keys(), QList<int>({1, 2}));
}

// A Savepoint undoes its rows when it leaves scope unless keep() was called. An inner savepoint
// left without keep() is undone even inside a kept one. So rows 2 and 4 go, while 1 and 3 stay
// uncommitted in the transaction.
TEST_F(DirectStatementTest, SavepointsUndoUnlessKeptAndSelectsSeeTheTransactionsRows) {
    DirectTransaction transaction(master());
    DirectStatement statement(transaction, insert());
    statement.execute(row(1, QStringLiteral("a"), QString(), QString(), 1));
    {
        DirectTransaction::Savepoint undone(transaction);
        statement.execute(row(2, QStringLiteral("b"), QString(), QString(), 2));
    }
    {
        DirectTransaction::Savepoint kept(transaction);
        statement.execute(row(3, QStringLiteral("c"), QString(), QString(), 3));
        {
            DirectTransaction::Savepoint inner(transaction);
            statement.execute(row(4, QStringLiteral("d"), QString(), QString(), 4));
        }
        kept.keep();
    }

    // A select in the transaction sees its uncommitted rows.
    DirectStatement select(transaction,
                           QStringLiteral("SELECT \"K\", \"U\", \"N\" * 1000000000000 FROM \"DIRECT_VALUES\" "
                                          "WHERE \"K\" >= :From ORDER BY \"K\""));
    // The select runs in the same transaction, so it sees the uncommitted rows 1 and 3.
    // Multiplying N by 1000000000000 passes the 32-bit range, so value(2) must come back whole:
    // row 3 gives 3000000000000.
    select.execute({{QStringLiteral("From"), 0}});
    QStringList rows;
    // next() steps through the result until it runs out; after the last row, value() gives an
    // invalid QVariant.
    while (select.next())
        rows.append(QStringLiteral("%1 %2 %3")
                        .arg(select.value(0).toInt())
                        .arg(select.value(1).toString())
                        .arg(select.value(2).toLongLong()));
    EXPECT_EQ(rows, QStringList({QStringLiteral("1 a 1000000000000"), QStringLiteral("3 c 3000000000000")}));
    EXPECT_EQ(select.value(0).metaType().id(), QMetaType::UnknownType) << "no row after the last";

    // A replacement with RETURNING gives the old value (NULL for a new row).
    DirectStatement replace(transaction,
                            QStringLiteral("UPDATE OR INSERT INTO \"DIRECT_VALUES\" (\"K\", \"U\") "
                                           "VALUES (:K, :U) MATCHING (\"K\") RETURNING OLD.\"U\""));
    // Row 3 already exists, so RETURNING OLD gives its former "c" as a single row. Key 5 is new,
    // so the returned old value is NULL.
    replace.execute({{QStringLiteral("K"), 3}, {QStringLiteral("U"), QStringLiteral("新")}});
    ASSERT_TRUE(replace.next());
    EXPECT_EQ(replace.value(0).toString(), QStringLiteral("c"));
    EXPECT_FALSE(replace.next());
    replace.execute({{QStringLiteral("K"), 5}, {QStringLiteral("U"), QStringLiteral("e")}});
    ASSERT_TRUE(replace.next());
    EXPECT_TRUE(replace.isNull(0));

    // Rows changed, by the kind of statement.
    DirectStatement insertNew(
        transaction, QStringLiteral("INSERT INTO \"DIRECT_VALUES\" (\"K\") SELECT :K FROM RDB$DATABASE "
                                    "WHERE NOT EXISTS (SELECT 1 FROM \"DIRECT_VALUES\" WHERE \"K\" = :K)"));
    // The insert only happens while key 6 is missing. The first run changes one row; the second
    // finds key 6 and changes none.
    insertNew.execute({{QStringLiteral("K"), 6}});
    EXPECT_EQ(insertNew.rowsAffected(), 1);
    insertNew.execute({{QStringLiteral("K"), 6}});
    EXPECT_EQ(insertNew.rowsAffected(), 0);
    DirectStatement remove(transaction, QStringLiteral("DELETE FROM \"DIRECT_VALUES\" WHERE \"K\" > :K"));
    // Deleting keys above 4 removes rows 5 and 6, the only rows left above 4, so the count is 2.
    remove.execute({{QStringLiteral("K"), 4}});
    EXPECT_EQ(remove.rowsAffected(), 2);

    // Nothing is visible to the driver's own transactions before the commit.
    EXPECT_EQ(keys(), QList<int>());
    // commitRetaining makes rows 1 and 3 visible to the driver and keeps the transaction open. The
    // statement prepared at the start still runs in it, and commit() then ends it.
    transaction.commitRetaining();
    EXPECT_EQ(keys(), QList<int>({1, 3}));
    statement.execute(row(7, QStringLiteral("g"), QString(), QString(), 7));
    transaction.commit();
    EXPECT_EQ(keys(), QList<int>({1, 3, 7}));
    // Row 3's text now holds the UTF-8 bytes of the value the replacement wrote.
    EXPECT_EQ(stored(3).at(0), QString::fromLatin1(QStringLiteral("新").toUtf8().toHex()));
}

// A database trigger on transaction commit raises the test exception while any key is negative.
// Both commitRetaining and commit must throw DbError with that message and the master connection's
// label. Neither round may keep a row, so the table ends empty.
TEST_F(DirectStatementTest, AFailingCommitGivesTheEngineReasonAndKeepsNothing) {
    ASSERT_TRUE(
        master().change(QStringLiteral("CREATE EXCEPTION TEST_NO_COMMIT 'commit refused by the test'")));
    ASSERT_TRUE(master().change(QStringLiteral(
        "CREATE TRIGGER TEST_REFUSE_COMMIT ON TRANSACTION COMMIT AS BEGIN "
        "IF (EXISTS (SELECT 1 FROM \"DIRECT_VALUES\" WHERE \"K\" < 0)) THEN EXCEPTION TEST_NO_COMMIT; END")))
        << master().lastError().toStdString();
    // Each round opens a fresh transaction and writes the same two rows, one of them with the
    // negative key.
    for (const bool retaining : {true, false}) {
        SCOPED_TRACE(retaining);
        DirectTransaction transaction(master());
        DirectStatement statement(transaction, insert());
        statement.execute(row(1, QStringLiteral("a"), QString(), QString(), 1));
        statement.execute(row(-1, QStringLiteral("b"), QString(), QString(), 2));
        try {
            if (retaining)
                transaction.commitRetaining();
            else
                transaction.commit();
            ADD_FAILURE() << "the commit was not refused";
        } catch (const DbError& error) {
            EXPECT_TRUE(error.reason().contains(QLatin1String("commit refused by the test")))
                << error.reason().toStdString();
            EXPECT_EQ(error.databaseLabel(), master().label());
        }
    }
    EXPECT_EQ(keys(), QList<int>());
}

// A DirectTransaction is refused while the connection's own Transaction is open, and also on a
// connection that was not opened. A statement the engine cannot prepare throws when it is built.
TEST_F(DirectStatementTest, IsRefusedBesideAnOpenUnitOfTheConnectionAndOnAClosedOne) {
    {
        Transaction unit(master());
        EXPECT_THROW(DirectTransaction transaction(master()), DbError);
    }
    // A statement the engine cannot prepare names its reason.
    DirectTransaction transaction(master());
    try {
        DirectStatement statement(transaction,
                                  QStringLiteral("SELECT \"NO_SUCH_COLUMN\" FROM \"DIRECT_VALUES\""));
        ADD_FAILURE() << "prepared";
    } catch (const DbError& error) {
        EXPECT_TRUE(error.reason().contains(QLatin1String("NO_SUCH_COLUMN"))) << error.reason().toStdString();
    }
    // This connection gets a driver and a label but is never opened here.
    SqlConnection closed(QStringLiteral("QIBASE"), QStringLiteral("閉じた接続"));
    EXPECT_THROW(DirectTransaction other(closed), DbError);
}

// The imports' and the numbered rows' way of writing: a bounded wait for a
// row another transaction holds, each kind of failure told apart, units
// undone and done again with the statements prepared once.
TEST_F(DirectStatementTest, ABoundedWaitTellsEachFailureAndAUndoneUnitKeepsItsStatements) {
    {
        // Commits rows 1 and 6 first, so the conflict and duplicate cases have rows to hit.
        DirectTransaction setup(master());
        DirectStatement initial(setup, insert());
        initial.execute(row(1, QStringLiteral("a"), QString(), QString(), 1));
        initial.execute(row(6, QStringLiteral("f"), QString(), QString(), 6));
        setup.commit();
    }

    // Another transaction holds row 1 (an unfinished change).
    DirectTransaction holder(master());
    // The temporary statement is gone after this line, but holder's transaction stays open with
    // its update, so row 1 stays held.
    DirectStatement(holder, QStringLiteral("UPDATE \"DIRECT_VALUES\" SET \"N\" = 2 WHERE \"K\" = 1"))
        .execute({});

    // BoundedWait makes the unit give up on a held row instead of waiting without end.
    DirectTransaction unit(master(), DirectTransaction::BoundedWait{1});
    DirectStatement change(unit, QStringLiteral("UPDATE \"DIRECT_VALUES\" SET \"U\" = :U WHERE \"K\" = :K"));
    DirectStatement add(unit, insert());
    // The case holds a reference, so every case reuses the two statements prepared once above.
    struct Case {
        const char* what;
        DirectStatement& statement;
        SqlParams params;
        WriteFailure failure;
        const char* reason; // a part of the engine's text
    };
    const QList<Case> cases = {
        {"a row another transaction holds past the wait",
         change,
         {{QStringLiteral("U"), QStringLiteral("b")}, {QStringLiteral("K"), 1}},
         WriteFailure::Conflict,
         "concurrent"},
        {"a key stored already", add, row(6, QStringLiteral(""), QString(), QString(), 1),
         WriteFailure::DuplicateKey, "PRIMARY or UNIQUE KEY"},
        {"a text longer than its column", add, row(2, QStringLiteral("12345678901"), QString(), QString(), 1),
         WriteFailure::Refused, "string right truncation"},
        {"a value missing",
         add,
         {{QStringLiteral("K"), 3}},
         WriteFailure::Refused,
         "parameter U has no value"},
    };
    // tryExecute returns false instead of throwing. failure() sorts the cause into Conflict,
    // DuplicateKey or Refused, and error() keeps the engine's text.
    for (const Case& c : cases) {
        EXPECT_FALSE(c.statement.tryExecute(c.params)) << c.what;
        EXPECT_EQ(c.statement.failure(), c.failure) << c.what;
        EXPECT_TRUE(c.statement.error().contains(QLatin1String(c.reason), Qt::CaseInsensitive))
            << c.what << ": " << c.statement.error().toStdString();
    }

    // A unit undone leaves nothing and the statements serve the next one.
    ASSERT_TRUE(add.tryExecute(row(4, QStringLiteral("d"), QString(), QString(), 4)))
        << add.error().toStdString();
    // A success resets failure() and error(), which still held the last refused case.
    EXPECT_EQ(add.failure(), WriteFailure::None);
    EXPECT_TRUE(add.error().isEmpty());
    // rollbackRetaining undoes row 4 but keeps the unit open, so both prepared statements can
    // still be used.
    unit.rollbackRetaining();
    // Committing the holder releases row 1 and makes its N = 2 visible.
    holder.commit();
    // Read committed: the holder's committed change is seen and changed.
    ASSERT_TRUE(change.tryExecute({{QStringLiteral("U"), QStringLiteral("b")}, {QStringLiteral("K"), 1}}))
        << change.error().toStdString();
    // changedRows() splits the count of changed rows into updated and inserted.
    EXPECT_EQ(change.changedRows().updated, 1);
    ASSERT_TRUE(add.tryExecute(row(5, QStringLiteral("e"), QString(), QString(), 5)));
    EXPECT_EQ(add.changedRows().inserted, 1);
    unit.commitRetaining();
    // Row 4 was undone and rows 2 and 3 were refused, so only 1, 5 and 6 remain. Row 1 holds the
    // unit's "b" together with the holder's N of 2.
    EXPECT_EQ(keys(), QList<int>({1, 5, 6}));
    EXPECT_EQ(stored(1), QStringList({QString::fromLatin1(QByteArray("b").toHex()), QStringLiteral("NULL"),
                                      QStringLiteral("NULL"), QStringLiteral("2")}));
    unit.commit();
}

// Statements with '?' take their values in order, and a count mismatch is refused. NullText
// decides what a null QString becomes: Null sends NULL, so NOT NULL column R refuses the row;
// Empty stores empty text; NullWhereAllowed stores empty text in R and NULL in nullable O.
TEST_F(DirectStatementTest, ValuesInOrderAndNullTextsAsTheStatementSays) {
    ASSERT_TRUE(
        master().change(QStringLiteral("CREATE TABLE \"DIRECT_TEXTS\" (\"K\" INTEGER NOT NULL PRIMARY "
                                       "KEY, \"R\" VARCHAR(5) NOT NULL, \"O\" VARCHAR(5))")))
        << master().lastError().toStdString();
    const QString replace = QStringLiteral(
        "UPDATE OR INSERT INTO \"DIRECT_TEXTS\" (\"K\", \"R\", \"O\") VALUES (?, ?, ?) MATCHING (\"K\")");
    const QString named =
        QStringLiteral("INSERT INTO \"DIRECT_TEXTS\" (\"K\", \"R\", \"O\") VALUES (:K, :R, :O)");
    auto textRow = [](int key, const QString& r, const QString& o) {
        return SqlParams{{QStringLiteral("K"), key}, {QStringLiteral("R"), r}, {QStringLiteral("O"), o}};
    };
    DirectTransaction unit(master(), DirectTransaction::BoundedWait{1});
    DirectStatement inOrder(unit, replace);
    // The first run inserts key 1. The second matches key 1 and updates it, so inserted is 0 and
    // updated is 1.
    ASSERT_TRUE(inOrder.tryExecuteInOrder({1, QStringLiteral("一"), QString()}))
        << inOrder.error().toStdString();
    EXPECT_EQ(inOrder.changedRows().inserted, 1);
    ASSERT_TRUE(inOrder.tryExecuteInOrder({1, QStringLiteral("二"), QStringLiteral("x")}));
    EXPECT_EQ(inOrder.changedRows().inserted, 0);
    EXPECT_EQ(inOrder.changedRows().updated, 1);
    // Two values for three markers are refused as a parameter count mismatch.
    EXPECT_FALSE(inOrder.tryExecuteInOrder({2, QStringLiteral("三")}));
    EXPECT_EQ(inOrder.failure(), WriteFailure::Refused);
    EXPECT_TRUE(inOrder.error().contains(QLatin1String("parameter count mismatch")))
        << inOrder.error().toStdString();
    // Named values cannot fill '?' markers, so an execute with them fails.
    EXPECT_FALSE(inOrder.tryExecute(SqlParams{})) << "values of a statement with '?' go in order";

    DirectStatement nulls(unit, named, NullText::Null);
    // Row 3 is refused because NULL may not go into R.
    EXPECT_FALSE(nulls.tryExecute(textRow(3, QString(), QString())));
    EXPECT_EQ(nulls.failure(), WriteFailure::Refused);
    DirectStatement empties(unit, named, NullText::Empty);
    ASSERT_TRUE(empties.tryExecute(textRow(4, QString(), QString()))) << empties.error().toStdString();
    DirectStatement whereAllowed(unit, named, NullText::NullWhereAllowed);
    ASSERT_TRUE(whereAllowed.tryExecute(textRow(5, QString(), QString())))
        << whereAllowed.error().toStdString();
    unit.commit();

    // The rows show that 3 is absent, 4 holds two empty texts, and 5 has an empty R and a NULL O.
    QStringList rows;
    QSqlQuery query = master().select(QStringLiteral(
        "SELECT \"K\", \"R\", COALESCE(\"O\", '<null>') FROM \"DIRECT_TEXTS\" ORDER BY \"K\""));
    while (query.next())
        rows.append(QStringLiteral("%1 [%2] [%3]")
                        .arg(query.value(0).toInt())
                        .arg(query.value(1).toString(), query.value(2).toString()));
    // The nullable column's parameter as the engine describes it: a NULL
    // where it is allowed.
    EXPECT_EQ(rows, QStringList({QStringLiteral("1 [二] [x]"), QStringLiteral("4 [] []"),
                                 QStringLiteral("5 [] [<null>]")}));
}
