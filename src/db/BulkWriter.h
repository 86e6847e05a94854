#pragma once

#include "db/BoundedWaitTransaction.h"
#include "db/SqlConnection.h"

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tesmarin {

class DbError;
struct TableDef;

// Writing many rows with one statement each costs a call through the driver
// and the engine's start of a statement per row, more than the engine's own
// work on the row. The bulk writer hands the rows over many at a time
// instead: one EXECUTE BLOCK runs the row's statement for each of its rows,
// whose values are the block's parameters. A block is prepared once per
// number of rows and takes as many rows as the engine's message (64 KB of
// parameters) and statement text allow. Every value is a parameter; no
// value ever becomes text of a statement.

// A parameter of a row's statement.
struct BulkParameter {
    QString name;  // its :name in the row's statement
    QString type;  // its type in the block: TYPE OF COLUMN "T"."C", VARCHAR(8), INTEGER
    int bytes = 8; // the most bytes its value takes in the engine's message
    // Its column takes no NULL: a null text is bound as an empty one in a
    // BoundedWaitTransaction, as its statements bind it.
    bool notNull = false;
};

// The statement of one row, run by a bulk block for each of its rows.
struct BulkRowStatement {
    enum class Outcome {
        // The rows the statement changed: a conditional insert that stored
        // its row (1) or left it out (0).
        ChangedRows,
        // The statement ends "RETURNING OLD.<column>" (an UPDATE OR INSERT):
        // a value when the row replaced one, NULL when it was new.
        ReturnedOld,
    };

    // One or more statements of PSQL (separated by ';', without a last one)
    // with :name markers of the parameters; with ChangedRows the last
    // statement's row count is the outcome.
    QString sql;
    QList<BulkParameter> parameters; // in the order a row's values are given
    Outcome outcome = Outcome::ChangedRows;
    QString returnedType; // ReturnedOld: the type of the returned column

    // The row statement of an "INSERT INTO "T" ("A", ...) VALUES (:a, ...)"
    // (or a statement built on one, such as an UPDATE OR INSERT or an
    // insert with a condition): each parameter of the VALUES list takes the
    // type of its column, named in tables.
    static BulkRowStatement ofInsert(const QString& insertSql, const QList<TableDef>& tables,
                                     const QString& sql = QString());

    // A row's values in the order of the parameters, taken by name from
    // params (which may hold more).
    QVariantList valuesOf(const SqlParams& params) const;
};

// The EXECUTE BLOCK statements of one row statement. A block returns one
// integer: the rows whose outcome was 1 (ChangedRows: rows that changed
// one; ReturnedOld: rows that replaced one).
class BulkBlock {
public:
    explicit BulkBlock(BulkRowStatement row);

    // The most rows one block takes.
    int largestBlock() const { return m_largestBlock; }
    // Limits the rows of a block (at least 1), as for a test of a block
    // boundary.
    void limitRows(int rows);
    // The statement for `rows` rows (1 ... largestBlock()): its parameters
    // are the rows' values one row after the other, positional ('?') or
    // named (parameterName(row, parameter)).
    enum class Markers { Positional, Named };
    QString sql(int rows, Markers markers = Markers::Positional) const;
    static QString parameterName(int row, int parameter);
    const BulkRowStatement& row() const { return m_row; }

private:
    BulkRowStatement m_row;
    QStringList m_rowParts;        // the row's statement split at its parameter markers
    QList<int> m_markerParameters; // which parameter each marker names
    int m_largestBlock = 1;
};

// Bulk writes in the connection's open transaction through Qt's driver (the
// master loads, inside a BatchWriter's transaction).
//
// Rows are queued with add() and written when a block is full or flush() is
// called; the statements of other rows that must see them (another row
// statement, a select, a commit) come after a flush(). A block that the
// engine refuses leaves nothing behind; its rows are then written one by
// one, in order, to find the refused one: refused() decides about it (true:
// it was dealt with, the next rows go on) or the DbError passes on with the
// rows before it written. written() hears of every written row.
class BulkWriter {
public:
    // written(rows, rows whose outcome was 1); refused(row tag, its values,
    // error): true when the refusal was dealt with.
    using Written = std::function<void(qint64 rows, qint64 outcomes)>;
    using Refused = std::function<bool(qint64 tag, const QVariantList& values, const DbError& error)>;

    BulkWriter(SqlConnection& connection, BulkRowStatement row);
    ~BulkWriter();
    BulkWriter(const BulkWriter&) = delete;
    BulkWriter& operator=(const BulkWriter&) = delete;

    void setWritten(Written written) { m_written = std::move(written); }
    void setRefused(Refused refused) { m_refused = std::move(refused); }
    void limitRows(int rows) { m_block.limitRows(rows); }

    // Queues a row (values in the order of the parameters); raises DbError
    // as flush() does when the block it fills is written.
    void add(QVariantList values, qint64 tag);
    // Writes the queued rows; raises DbError for a refused row that
    // refused() did not deal with (the rows before it are written, those
    // after it are dropped).
    void flush();
    bool isEmpty() const { return m_tags.empty(); }

private:
    QSqlQuery& prepared(int rows);
    // Runs a block of `rows` rows starting at row `first`; the count of
    // rows whose outcome was 1, or -1 with the error when it failed.
    qint64 run(qsizetype first, int rows, QString& error, QString& sql);

    SqlConnection& m_connection;
    BulkBlock m_block;
    Written m_written;
    Refused m_refused;
    std::map<int, std::unique_ptr<QSqlQuery>> m_queries;
    QList<QVariantList> m_rows;
    std::vector<qint64> m_tags;
};

// Bulk writes in a BoundedWaitTransaction (the imports): each call of
// write() runs one block of the given rows, whose statement is prepared in
// the unit once per number of rows. A failing block leaves nothing behind;
// failed() says why, as BoundedWaitStatement does, and the caller writes
// the block's rows one by one to find the refused one.
class BulkUnitWriter {
public:
    BulkUnitWriter(BoundedWaitTransaction& unit, const BulkBlock& block);
    ~BulkUnitWriter();
    BulkUnitWriter(const BulkUnitWriter&) = delete;
    BulkUnitWriter& operator=(const BulkUnitWriter&) = delete;

    // The most rows of one block; 0 when no block can be prepared (the rows
    // go one by one).
    int largestBlock() const { return m_largestBlock; }
    // Writes the rows (1 ... largestBlock(), values in the order of the
    // parameters); false when the block failed, or when it could not be
    // prepared: then nothing was run, failed() is null and largestBlock()
    // smaller. outcomes: the rows whose outcome was 1.
    bool write(const QList<QVariantList>& rows, qint64& outcomes);
    // The statement of the last failed block; null when it was not run.
    const BoundedWaitStatement* failed() const { return m_failed; }

private:
    BoundedWaitTransaction& m_unit;
    const BulkBlock& m_block;
    std::map<int, std::unique_ptr<BoundedWaitStatement>> m_statements;
    const BoundedWaitStatement* m_failed = nullptr;
    int m_largestBlock = 1;
    SqlParams m_params;
    QStringList m_names; // of the parameters of the largest block
};

} // namespace tesmarin
