#include "master/MasterLoader.h"

#include "core/Clock.h"
#include "core/DiseaseKind.h"
#include "core/Errors.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/TextFileReader.h"
#include "core/TextHelpers.h"
#include "core/WorkControl.h"
#include "db/ClinicStores.h"
#include "db/DbError.h"
#include "db/InputCheck.h"
#include "db/MasterStore.h"
#include "db/Phrase2024Rows.h"
#include "db/TableDefinitions.h"
#include "master/BatchWriter.h"
#include "master/MasterFile.h"
#include "master/MasterFileKind.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <array>
#include <utility>

namespace tesmarin {

namespace {

// What the rule of a kind made of one line.
enum class RowOutcome {
    Added,    // a new row was stored
    Replaced, // a row replaced the rows of its key
    LeftOut,  // left out by the kind's rules ("ZZZ", another kind, present already)
    Skipped,  // cannot be a row of the table; the reason is in the line's check
};

// The moment a load stamps on its rows.
struct Stamp {
    QString date;
    QString time;
};

Stamp stampNow() {
    const QDateTime now = Clock::now();
    return {stampDate(now), stampTime(now)};
}

// Sets the registration date, the update date and the update time of a row.
template <typename Row> void stampRow(Row& row, const Stamp& stamp) {
    row.RDATE = stamp.date;
    row.UDATE = stamp.date;
    row.UTIME = stamp.time;
}

// The largest number in an integer column.
constexpr qint64 largestNumber = 2147483647;

// Codes a disease-kind list may hold; the national disease master has a few
// tens of thousands of codes in all.
constexpr qsizetype largestCodeList = 100000;

// A number field; empty or non-numeric text reads as 0.
int numberOrZero(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// One line of a master file as the rule of its kind sees it.
struct MasterLine {
    const QStringList& fields;
    const Stamp& stamp; // the moment of the load
    // The checks of the line's values; a rule that returns Skipped leaves
    // the reason here.
    FieldCheck& check;

    QString field(qsizetype position) const { return fieldAt(fields, position); }
    RowOutcome skip(const QString& problem) {
        check.fail(problem);
        return RowOutcome::Skipped;
    }
};

// How a kind of master file is read and logged.
struct FileKind {
    ColumnWidths widths;     // of the table it fills
    QString title;           // its line in master.log; none when empty
    bool headerLine = false; // the first line names the columns
    // The count reported is the rows inserted, not the lines read.
    bool countsInserted = false;
    // What the first records must look like; Unknown: not checked.
    MasterFileKind content = MasterFileKind::Unknown;
};

// A kind's rule over a line whose rows go into a batch of the master
// database, and over a line whose row it stores on its own.
using BatchRule = std::function<RowOutcome(MasterLine& line, BatchWriter::Statements& statements)>;
using LineRule = std::function<RowOutcome(MasterLine& line)>;

// Reads a master file line by line and hands each line to the rule of its
// kind. Every line is counted once (lines == written + leftOut + skipped);
// here, and only here, a line that is no row is counted and described.
class FileLoad {
public:
    FileLoad(const QString& path, FileKind kind, const MasterProgress& progress)
        : m_reader(path), m_kind(std::move(kind)), m_progress(progress), m_stamp(stampNow()) {}

    // Reads every line, writing its rows in transactions of
    // rowsPerTransaction rows, to the end of the file or to the first row
    // that the database refuses (the rows before it stay).
    MasterLoadResult inBatches(SqlConnection& connection, int rowsPerTransaction, const BatchRule& rule) {
        if (!open())
            return m_result;
        if (!connection.isOpen()) {
            m_result.error = DbError(connection.label(), connection.openError()).message();
            return m_result;
        }
        BatchWriter writer(connection, rowsPerTransaction);
        // A stop request is looked at only where a transaction begins: the
        // rows before it are committed, none after it is read.
        bool unitBegins = true;
        const BatchWriter::Outcome outcome = writer.run(
            [&](BatchWriter::Statements& statements) {
                if (unitBegins && stopRequested())
                    return false;
                unitBegins = false;
                return nextLine([&](MasterLine& line) { return rule(line, statements); });
            },
            [&] {
                countStored();
                unitBegins = true;
            });
        if (!m_reader.error().isEmpty()) {
            m_result.error = m_reader.error();
        } else if (outcome.commitFailed) {
            const bool logged = logDatabaseRefusal(
                m_reader.path() + QStringLiteral(" %1 行目まで").arg(m_reader.lineNumber()), outcome.error);
            m_result.error = QStringLiteral("%1 行目までの登録を確定できません: %2\n理由: %3")
                                 .arg(m_reader.lineNumber())
                                 .arg(m_reader.path(), databaseRefusalMessage(outcome.error, logged));
        } else if (!outcome.error.isEmpty()) {
            const bool logged = logDatabaseRefusal(
                m_reader.path() + QStringLiteral(" %1 行目").arg(m_reader.lineNumber()), outcome.error);
            m_result.error = QStringLiteral("%1 行目を登録できません: %2\n理由: %3")
                                 .arg(m_reader.lineNumber())
                                 .arg(m_reader.path(), databaseRefusalMessage(outcome.error, logged));
        } else if (m_result.cancelled) {
            m_result.error = cancelledMessage();
        }
        return finish();
    }

    // Reads every line; the rule stores each row on its own and reports a
    // row the database refuses as a skipped line.
    MasterLoadResult rowByRow(const LineRule& rule) {
        if (!open())
            return m_result;
        while (!stopRequested() && nextLine(rule))
            countStored();
        m_result.error = m_reader.error();
        if (m_result.error.isEmpty() && m_result.cancelled)
            m_result.error = cancelledMessage();
        return finish();
    }

private:
    // Whether the long work running this load was asked to stop (noted in
    // the result once asked).
    bool stopRequested() {
        const WorkControl* control = WorkControl::ofThisThread();
        if (control != nullptr && control->cancelRequested())
            m_result.cancelled = true;
        return m_result.cancelled;
    }

    QString cancelledMessage() const {
        return QStringLiteral("キャンセルしたため、登録を途中で中止しました: %1\n"
                              "%2 行目までの登録は確定しています（登録 %3 件）。")
            .arg(m_reader.path())
            .arg(m_result.lines)
            .arg(m_result.written);
    }

    // Opens the file and refuses a file of another kind before anything of
    // it is stored.
    bool open() {
        if (!m_reader.open()) {
            m_result.error = m_reader.error();
            return false;
        }
        if (m_kind.content == MasterFileKind::Unknown)
            return true;
        const QString problem = masterFileKindProblem(m_reader, m_kind.content);
        if (problem.isEmpty())
            return true;
        m_result.error = fileRefusedMessage(m_reader.path(), problem);
        return false;
    }

    // Reads the next line and hands it to the rule; false at the end of the
    // file or when the file cannot be read further.
    template <typename Rule> bool nextLine(const Rule& rule) {
        const TextFileReader::Status status = m_reader.nextFields(m_fields);
        if (status == TextFileReader::Status::End || status == TextFileReader::Status::Error)
            return false;
        ++m_result.lines;
        if (m_kind.headerLine && m_reader.lineNumber() == 1) {
            ++m_result.leftOut;
        } else if (status == TextFileReader::Status::TooLong) {
            noteSkipped(tooLongLineProblem(m_reader.maxLineBytes()));
        } else {
            FieldCheck check(m_kind.widths);
            MasterLine line{m_fields, m_stamp, check};
            switch (rule(line)) {
            case RowOutcome::Added:
                ++m_storedAdded;
                break;
            case RowOutcome::Replaced:
                ++m_storedReplaced;
                break;
            case RowOutcome::LeftOut:
                ++m_result.leftOut;
                break;
            case RowOutcome::Skipped:
                noteSkipped(check.problem());
                break;
            }
        }
        if (m_progress)
            m_progress(m_result.lines);
        return true;
    }

    void noteSkipped(const QString& problem) {
        ++m_result.skipped;
        if (m_result.skippedLines.size() < LineProblems::describedLimit)
            m_result.skippedLines.append(lineProblem(m_reader.lineNumber(), problem));
    }

    // Counts the rows stored since the last count as written (a batch's rows
    // once they are committed).
    void countStored() {
        m_result.written += m_storedAdded + m_storedReplaced;
        m_result.replaced += m_storedReplaced;
        m_storedAdded = 0;
        m_storedReplaced = 0;
    }

    // The count, and the line of a completed load in master.log.
    MasterLoadResult finish() {
        m_result.count = m_kind.countsInserted ? m_result.written : m_result.lines;
        if (!m_result.ok() || m_kind.title.isEmpty())
            return m_result;
        try {
            appendLogLine(ProgramFolder::filePath(QStringLiteral("master.log")),
                          masterLogLine(m_kind.title, m_reader.path(), m_result.count));
        } catch (const FileError& error) {
            // The rows are stored; only the record of the load is missing.
            m_result.warnings.append(QStringLiteral("master.log に書けません: ") + error.message());
        }
        return m_result;
    }

    TextFileReader m_reader;
    const FileKind m_kind;
    const MasterProgress& m_progress;
    const Stamp m_stamp;
    QStringList m_fields;
    MasterLoadResult m_result;
    qint64 m_storedAdded = 0;
    qint64 m_storedReplaced = 0;
};

// Deletes the rows of a key and inserts the row that replaces them, as one
// unit of the batch (a savepoint): for a row whose replacement takes more
// than the rows of its table key.
RowOutcome replaceRows(BatchWriter::Statements& statements, const QString& deleteSql, const SqlParams& key,
                       const QString& insertSql, const SqlParams& row) {
    return statements.asOneUnit([&] {
        const int removed = statements.change(deleteSql, key);
        statements.exec(insertSql, row);
        return removed > 0 ? RowOutcome::Replaced : RowOutcome::Added;
    });
}

// The insert statement as one that replaces the row of the same values in
// keyColumns (UPDATE OR INSERT ... MATCHING): one statement, so a failing row
// leaves nothing of itself without a unit of its own. It returns the old
// value of returnedColumn, NULL when the row is new.
QString replacingStatement(const QString& insertSql, const QString& keyColumns,
                           const QString& returnedColumn) {
    return QStringLiteral("UPDATE OR ") + insertSql + QStringLiteral(" MATCHING (") + keyColumns +
           QStringLiteral(") RETURNING OLD.") + returnedColumn;
}

// Stores a row with a replacingStatement.
RowOutcome replaceRow(BatchWriter::Statements& statements, const QString& replacingSql,
                      const SqlParams& row) {
    DirectStatement& old = statements.select(replacingSql, row);
    const bool replaced = old.next() && !old.isNull(0);
    old.finish();
    return replaced ? RowOutcome::Replaced : RowOutcome::Added;
}

QString withoutTrailingBlanks(QString text) {
    while (!text.isEmpty() && text.back() == QLatin1Char(' '))
        text.chop(1);
    return text;
}

// The codes of a load whose rows one replacingStatement cannot replace (a
// disease code that also has rows of another kind, an excluding code stored
// more than once): their rows are deleted and the new one inserted as one
// unit. Read by query once, in the load's transaction, when the first row
// asks; the engine compares codes without trailing blanks, so the set does
// too.
class CodesReplacedInTwoSteps {
public:
    explicit CodesReplacedInTwoSteps(QString query) : m_query(std::move(query)) {}

    // Stores the row of a code: one replacingSql statement, or for a code of
    // the set the delete of its rows (deleteSql, the code as sData1) and the
    // insert of the row, after which the code has the one row of the load.
    RowOutcome store(BatchWriter::Statements& statements, const QString& code, const QString& replacingSql,
                     const QString& deleteSql, const QString& insertSql, const SqlParams& row) {
        if (!contains(statements, code))
            return replaceRow(statements, replacingSql, row);
        const RowOutcome stored =
            replaceRows(statements, deleteSql, {{QStringLiteral("sData1"), code}}, insertSql, row);
        m_codes.remove(withoutTrailingBlanks(code));
        return stored;
    }

    // Whether the code is one of the set (read when first asked).
    bool contains(BatchWriter::Statements& statements, const QString& code) {
        if (!m_read) {
            DirectStatement& codes = statements.select(m_query, {});
            while (codes.next())
                m_codes.insert(withoutTrailingBlanks(codes.value(0).toString()));
            codes.finish();
            m_read = true;
        }
        return m_codes.contains(withoutTrailingBlanks(code));
    }

private:
    const QString m_query;
    QSet<QString> m_codes;
    bool m_read = false;
};

// True when the query finds a row.
bool anyRow(BatchWriter::Statements& statements, const QString& sql, const SqlParams& params) {
    DirectStatement& query = statements.select(sql, params);
    const bool found = query.next();
    query.finish();
    return found;
}

// The insert statement as one that inserts its row only where condition
// holds (INSERT ... SELECT ... WHERE condition): a row is looked up and
// stored by one statement. The values of the select list take the types of
// their columns; condition may use the insert's parameters.
QString conditionalInsert(const QString& insertSql, const QString& table, const QString& condition) {
    const qsizetype columnsStart = insertSql.indexOf(QLatin1Char('('));
    const qsizetype valuesStart = insertSql.indexOf(QLatin1String(") VALUES ("), columnsStart);
    const QStringList columns =
        insertSql.mid(columnsStart + 1, valuesStart - columnsStart - 1).split(QStringLiteral(", "));
    const QStringList values = insertSql.mid(valuesStart + 10).chopped(1).split(QStringLiteral(", "));
    Q_ASSERT(columns.size() == values.size());
    QStringList typed;
    for (qsizetype i = 0; i < columns.size(); ++i)
        typed.append(
            QStringLiteral("CAST(%1 AS TYPE OF COLUMN %2.%3)").arg(values.at(i), table, columns.at(i)));
    return insertSql.left(valuesStart + 1) + QStringLiteral(" SELECT ") + typed.join(QStringLiteral(", ")) +
           QStringLiteral(" FROM RDB$DATABASE WHERE ") + condition;
}

// ---- Diseases ----

// The codes of diabetes, hypertension and dyslipidaemia (SSKBN 1, 2, 3).
using DiseaseKinds = std::array<QSet<QString>, 3>;

// Reads position 0 (trimmed) of every line of a disease-kind list file.
// Lines without a usable code are passed over: a code that is not in the
// list only leaves its disease without a kind. A file without a code is
// refused: it would take every disease's kind away.
bool readCodeList(const QString& path, const QString& what, QSet<QString>& codes, QString& error) {
    if (path.trimmed().isEmpty()) {
        error = what + QStringLiteral("が指定されていません");
        return false;
    }
    const auto refuse = [&](const QString& problem) {
        error = what + QStringLiteral("を読み込めません: ") + path + QStringLiteral("\n理由: ") + problem;
        return false;
    };
    TextFileReader reader(path);
    if (!reader.open()) {
        error = reader.error();
        return false;
    }
    const QString problem = masterFileKindProblem(reader, MasterFileKind::DiseaseCodes);
    if (!problem.isEmpty())
        return refuse(problem);
    QStringList fields;
    TextFileReader::Status status;
    while ((status = reader.nextFields(fields)) == TextFileReader::Status::Line ||
           status == TextFileReader::Status::TooLong) {
        const QString code = fieldAt(fields, 0).trimmed();
        if (code.isEmpty() || hasControlCharacter(code))
            continue;
        codes.insert(code);
        if (codes.size() > largestCodeList) {
            error = QStringLiteral("%1のコードが多すぎます (%2 件まで): %3")
                        .arg(what)
                        .arg(largestCodeList)
                        .arg(path);
            return false;
        }
    }
    error = reader.error();
    if (!error.isEmpty())
        return false;
    if (codes.isEmpty())
        return refuse(emptyFileProblem() + QStringLiteral("病名コードがありません。何も登録していません。"));
    return true;
}

// The codes (trimmed) that a disease file stores: its lines with a code and
// a name that does not begin "ZZZ". A file of another kind, or one without
// names (a disease-kind list given as the disease file), is refused.
bool readDiseaseFileCodes(const QString& path, QSet<QString>& codes, QString& error) {
    TextFileReader reader(path);
    if (!reader.open()) {
        error = reader.error();
        return false;
    }
    const QString problem = masterFileKindProblem(reader, MasterFileKind::Diseases);
    if (!problem.isEmpty()) {
        error = fileRefusedMessage(path, problem);
        return false;
    }
    QStringList fields;
    TextFileReader::Status status;
    while ((status = reader.nextFields(fields)) == TextFileReader::Status::Line ||
           status == TextFileReader::Status::TooLong) {
        const QString code = fieldAt(fields, 0).trimmed();
        if (!code.isEmpty() && !fieldAt(fields, 1).startsWith(QLatin1String("ZZZ")))
            codes.insert(code);
    }
    error = reader.error();
    return error.isEmpty();
}

// Why a disease-kind list cannot be the list of its kind for the master's
// disease codes; empty when it can.
QString codeListProblem(const QSet<QString>& list, const QSet<QString>& diseaseCodes) {
    const qsizetype inFile = std::count_if(list.begin(), list.end(),
                                           [&](const QString& code) { return diseaseCodes.contains(code); });
    if (inFile * 2 > diseaseCodes.size())
        return QStringLiteral("病名マスターの病名の半分より多く（%1 件中 %2 件）を含んでいます。"
                              "病名マスターそのものではないか確かめてください。何も登録していません。")
            .arg(diseaseCodes.size())
            .arg(inFile);
    QStringList lacking;
    for (const QString& code : list) {
        if (!diseaseCodes.contains(code))
            lacking.append(code);
    }
    if (lacking.isEmpty())
        return QString();
    std::sort(lacking.begin(), lacking.end());
    const qsizetype shown = std::min<qsizetype>(lacking.size(), 5);
    return QStringLiteral("病名マスターにないコードが %1 件あります（%2%3）。"
                          "別のファイルではないか確かめてください。何も登録していません。")
        .arg(lacking.size())
        .arg(lacking.mid(0, shown).join(QStringLiteral(", ")),
             lacking.size() > shown ? QStringLiteral(" ほか") : QString());
}

// The kind each stored disease has (codes without trailing blanks).
QHash<QString, int> storedDiseaseKinds(SqlConnection& connection) {
    QHash<QString, int> kinds;
    QSqlQuery query = connection.select(
        QStringLiteral("SELECT \"BYOMEICD\", \"SSKBN\" FROM \"tbl_byomei\" WHERE \"KBN\" = '1'"));
    while (query.next())
        kinds.insert(query.value(0).toString().trimmed(), query.value(1).toInt());
    return kinds;
}

// TKSKBN from the special-disease class of the disease file.
QString specialDiseaseClass(const QString& source) {
    static const QHash<QString, QString> classes = {
        {QStringLiteral("3"), QStringLiteral("1")}, {QStringLiteral("4"), QStringLiteral("2")},
        {QStringLiteral("5"), QStringLiteral("3")}, {QStringLiteral("7"), QStringLiteral("4")},
        {QStringLiteral("8"), QStringLiteral("5")}, {QStringLiteral("9"), QStringLiteral("6")},
    };
    return classes.value(source.trimmed());
}

// Disease codes that have no row at all when a disease load begins (the
// diseases stored then are known, those with rows of another kind are
// CodesReplacedInTwoSteps). Such a disease has nothing to replace unless the
// load itself stored its code before, so it is inserted as it is, without
// the look-up of the replacing statement. A code the load has stored
// already, and a row whose key appears all the same (another workstation's
// load storing it at the same time), go through the replacing statement.
class NewDiseaseCodes {
public:
    // stored: the disease codes (trimmed) stored when the load begins.
    explicit NewDiseaseCodes(QSet<QString> stored) : m_stored(std::move(stored)) {}

    // Inserts the row when its code is new to the table and to the load;
    // false when it was not inserted (the row is to be replaced). Raises
    // DbError as Statements::exec does, but for a duplicate key.
    bool insert(BatchWriter::Statements& statements, const QString& code, CodesReplacedInTwoSteps& otherKinds,
                const SqlParams& row) {
        // Trimmed on both sides: a code that the engine would take for a
        // stored one (it compares without trailing blanks) is never new.
        const QString key = code.trimmed();
        if (m_stored.contains(key))
            return false;
        m_stored.insert(key);
        if (otherKinds.contains(statements, code))
            return false;
        static const QString insertRow = masterstatements::insertDiseaseRow();
        return statements.insertUnlessDuplicate(insertRow, row);
    }

private:
    QSet<QString> m_stored;
};

RowOutcome storeDisease(MasterLine& line, BatchWriter::Statements& statements, const DiseaseKinds& kinds,
                        CodesReplacedInTwoSteps& otherKinds, NewDiseaseCodes& newCodes) {
    DiseaseRecord record;
    record.BYOMEICD = line.field(0);
    record.BYOMEI = line.field(1);
    if (record.BYOMEI.startsWith(QLatin1String("ZZZ")))
        return RowOutcome::LeftOut;
    record.KBN = QStringLiteral("1");
    record.HDATE = line.field(3);
    record.TKSKBN = specialDiseaseClass(line.field(2));
    const QString code = record.BYOMEICD.trimmed();
    for (int i = 0; i < 3; ++i) {
        if (kinds[i].contains(code))
            record.SSKBN = i + 1;
    }
    stampRow(record, line.stamp);
    // A blank code would delete every disease (the delete goes by code
    // alone).
    if (!line.check.key(QStringLiteral("病名コード"), "BYOMEICD", record.BYOMEICD)
             .text(QStringLiteral("病名"), "BYOMEI", record.BYOMEI)
             .text(QStringLiteral("日付"), "HDATE", record.HDATE)
             .ok())
        return RowOutcome::Skipped;
    // A disease replaces every row of its code. Usually that is the disease
    // row of the code alone, replaced in one statement; a code without rows
    // is inserted.
    static const QString replaceDisease =
        replacingStatement(masterstatements::insertDiseaseRow(), QStringLiteral("\"BYOMEICD\", \"KBN\""),
                           QStringLiteral("\"BYOMEICD\""));
    const SqlParams row = masterstatements::diseaseRowParams(record);
    if (newCodes.insert(statements, record.BYOMEICD, otherKinds, row))
        return RowOutcome::Added;
    return otherKinds.store(statements, record.BYOMEICD, replaceDisease,
                            masterstatements::deleteDiseaseRows(), masterstatements::insertDiseaseRow(), row);
}

// The disease codes that have rows of another kind (modifiers).
CodesReplacedInTwoSteps diseaseCodesWithOtherKinds() {
    return CodesReplacedInTwoSteps(
        QStringLiteral("SELECT DISTINCT \"BYOMEICD\" FROM \"tbl_byomei\" WHERE \"KBN\" <> '1'"));
}

// ---- Modifiers ----

RowOutcome storeModifier(MasterLine& line, BatchWriter::Statements& statements) {
    static const QString replaceModifier =
        replacingStatement(masterstatements::insertDiseaseRow(), QStringLiteral("\"BYOMEICD\", \"KBN\""),
                           QStringLiteral("\"BYOMEICD\""));
    DiseaseRecord record;
    record.BYOMEICD = line.field(2);
    record.BYOMEI = line.field(6);
    record.KBN = QStringLiteral("2");
    record.HDATE = QStringLiteral("");
    record.TKSKBN = QStringLiteral("");
    record.SSKBN = 0;
    stampRow(record, line.stamp);
    if (!line.check.key(QStringLiteral("修飾語コード"), "BYOMEICD", record.BYOMEICD)
             .text(QStringLiteral("修飾語"), "BYOMEI", record.BYOMEI)
             .ok())
        return RowOutcome::Skipped;
    // The row of the same code and kind is replaced, so the load works over
    // the default master and again over its own earlier load.
    return replaceRow(statements, replaceModifier, masterstatements::diseaseRowParams(record));
}

// ---- Procedures (ORCA master and national basic master) ----

// False, with the reason in check, when the record cannot be a row of
// tbl_srymst.
bool fitsProcedureColumns(FieldCheck& check, const ProcedureRecord& record) {
    return check.key(QStringLiteral("コード"), "SRYCD", record.SRYCD)
        .key(QStringLiteral("開始日"), "STRDATE", record.STRDATE)
        .key(QStringLiteral("終了日"), "ENDDATE", record.ENDDATE)
        .text(QStringLiteral("名称"), "NAME", record.NAME)
        .text(QStringLiteral("カナ名称"), "KANANAME", record.KANANAME)
        .text(QStringLiteral("単位名"), "TANINAME", record.TANINAME)
        .text(QStringLiteral("点数"), "TNS", record.TNS)
        .text(QStringLiteral("薬価基準コード"), "YAKAKJNCD", record.YAKAKJNCD)
        .text(QStringLiteral("診療区分"), "SRYKBN", record.SRYKBN)
        .ok();
}

// Procedure rows loaded into a tbl_srymst that held no row when the load
// began. Such a row has nothing to meet unless the load itself stored its
// code before, so it is inserted as it is, without the look-ups of the
// conditional insert, which a first load of a whole master would pay for
// every row. A row whose code the load has stored already, any row of a
// load into a table that held rows, and a row whose key appears all the
// same (another workstation's load storing it at the same time) go through
// the conditional insert.
class ProcedureCodesOfALoad {
public:
    // Stores the row: as it is when its code is new to the table and to
    // the load, else through conditionalInsert (with params). 1 when the
    // row was stored, 0 when it was left out; raises DbError as
    // Statements::change does.
    int store(BatchWriter::Statements& statements, const QString& code, const QString& conditionalInsert,
              const SqlParams& params) {
        if (!m_tableLookedAt) {
            m_tableWasEmpty = !anyRow(statements, QStringLiteral("SELECT FIRST 1 1 FROM \"tbl_srymst\""), {});
            m_tableLookedAt = true;
        }
        if (!m_tableWasEmpty)
            return statements.change(conditionalInsert, params);
        const qsizetype storedBefore = m_storedCodes.size();
        m_storedCodes.insert(code);
        // An insert of values stores its one row or fails: there is no
        // count to ask the engine for.
        static const QString insertRow = masterstatements::insertProcedureRow();
        if (m_storedCodes.size() > storedBefore && statements.insertUnlessDuplicate(insertRow, params))
            return 1;
        return statements.change(conditionalInsert, params);
    }

private:
    bool m_tableLookedAt = false;
    bool m_tableWasEmpty = false;
    QSet<QString> m_storedCodes;
};

RowOutcome storeOrcaProcedure(MasterLine& line, BatchWriter::Statements& statements,
                              ProcedureCodesOfALoad& codes) {
    static const QString firstDate = QStringLiteral("20120401");
    ProcedureRecord record;
    record.SRYCD = line.field(0).trimmed();
    record.STRDATE = line.field(1).trimmed();
    // The code and its period are the key; a line holding a code alone is no
    // row (an empty start date would become the first date below).
    if (isBlank(record.STRDATE))
        return line.skip(QStringLiteral("開始日がありません"));
    if (record.STRDATE < firstDate)
        record.STRDATE = firstDate;
    record.ENDDATE = line.field(2).trimmed();
    record.SRYKBN = line.field(3).trimmed();
    record.NAME = line.field(5);
    record.TNS = line.field(6);
    record.TANINAME = line.field(8).trimmed();
    record.YKBN = numberOrZero(line.field(9));
    record.GAIRAIKBN = numberOrZero(line.field(10));
    record.YAKAKJNCD = line.field(11).trimmed();
    record.SPKBN = record.YAKAKJNCD.startsWith(QLatin1String("2649")) ? 1 : 0;
    record.KANANAME = line.field(12);
    record.GZKBN = 1;
    stampRow(record, line.stamp);
    if (!fitsProcedureColumns(line.check, record))
        return RowOutcome::Skipped;
    // Stored unless its code and period are present.
    static const QString insertNew = conditionalInsert(
        masterstatements::insertProcedureRow(), QStringLiteral("\"tbl_srymst\""),
        QStringLiteral("NOT EXISTS (SELECT 1 FROM \"tbl_srymst\" WHERE \"SRYCD\"=:Act1 AND \"STRDATE\"=:Act2 "
                       "AND \"ENDDATE\"=:Act3)"));
    return codes.store(statements, record.SRYCD, insertNew, masterstatements::procedureRowParams(record)) > 0
               ? RowOutcome::Added
               : RowOutcome::LeftOut;
}

// The validity period of every row of the national basic master.
const QString openStart = QStringLiteral("00000000");
const QString openEnd = QStringLiteral("99999999");

// Fills the record from a line of the national basic master by its kind
// (position 1): S, Y, T or C. Records of other kinds are left out.
RowOutcome readBasicProcedure(MasterLine& line, ProcedureRecord& record) {
    const QString kind = line.field(1).trimmed();
    record.SRYCD = line.field(2).trimmed();
    record.NAME = line.field(4);
    record.TNS = line.field(11);
    record.KANANAME = QStringLiteral("");
    record.TANINAME = QStringLiteral("");
    record.YAKAKJNCD = QStringLiteral("");
    record.SRYKBN = QStringLiteral("");
    record.GZKBN = 1;
    record.STRDATE = openStart;
    record.ENDDATE = openEnd;
    if (kind == QLatin1String("S")) {
        record.SRYKBN = record.SRYCD.left(2);
        record.GAIRAIKBN = numberOrZero(line.field(55));
    } else if (kind == QLatin1String("Y")) {
        record.TANINAME = line.field(9);
        record.YAKAKJNCD = line.field(31);
        record.YKBN = numberOrZero(line.field(27));
        record.SPKBN = record.YAKAKJNCD.trimmed().startsWith(QLatin1String("2649")) ? 1 : 0;
    } else if (kind == QLatin1String("T")) {
        record.TANINAME = line.field(9);
    } else if (kind == QLatin1String("C")) {
        if (isBlank(line.field(2)) && isBlank(line.field(3)) && isBlank(line.field(4)))
            return line.skip(QStringLiteral("コードがありません"));
        record.SRYCD = procedureCode(line.field(2), line.field(3), line.field(4));
        record.NAME = line.field(6);
        record.KANANAME = convertWidthAndKana(line.field(8), kStrConvWide);
        int* const embedded[] = {&record.STR1,  &record.MJIS1, &record.STR2,  &record.MJIS2, &record.STR3,
                                 &record.MJIS3, &record.STR4,  &record.MJIS4, &record.STR5,  &record.MJIS5};
        for (int i = 0; i < 10; ++i)
            *embedded[i] = numberOrZero(line.field(9 + i));
    } else {
        // Records of other kinds are not for this table.
        return RowOutcome::LeftOut;
    }
    return RowOutcome::Added;
}

RowOutcome storeBasicProcedure(MasterLine& line, BatchWriter::Statements& statements,
                               ProcedureCodesOfALoad& codes) {
    // Stored only when the code has no row valid on the date of the load
    // priced other than "0" (the first valid row counts; a NULL price is a
    // price), and its key (the open period) is not present: a code priced
    // "0" is loaded once, not again on every load.
    static const QString insertNew = conditionalInsert(
        masterstatements::insertProcedureRow(), QStringLiteral("\"tbl_srymst\""),
        QStringLiteral("NOT EXISTS (SELECT 1 FROM \"tbl_srymst\" WHERE \"SRYCD\"=:Act1 AND \"STRDATE\"=:Act2 "
                       "AND \"ENDDATE\"=:Act3) AND COALESCE((SELECT FIRST 1 IIF(\"TNS\" IS NULL, 'NULL', "
                       "\"TNS\") FROM \"tbl_srymst\" WHERE \"SRYCD\"=:Act1 AND \"STRDATE\"<=:LoadDate AND "
                       "\"ENDDATE\">=:LoadDate), '0') = '0'"));
    ProcedureRecord record;
    const RowOutcome read = readBasicProcedure(line, record);
    if (read != RowOutcome::Added)
        return read;
    stampRow(record, line.stamp);
    if (!fitsProcedureColumns(line.check, record))
        return RowOutcome::Skipped;
    SqlParams params = masterstatements::procedureRowParams(record);
    params.append({QStringLiteral("LoadDate"), line.stamp.date});
    return codes.store(statements, record.SRYCD, insertNew, params) > 0 ? RowOutcome::Added
                                                                        : RowOutcome::LeftOut;
}

// ---- Excluding codes ----

RowOutcome storeOmitCode(MasterLine& line, BatchWriter::Statements& statements, int kind,
                         CodesReplacedInTwoSteps& storedTwice) {
    static const QString replaceOmit = replacingStatement(
        masterstatements::insertOmit(), QStringLiteral("\"SRYCD\""), QStringLiteral("\"SRYCD\""));
    OmitCodeRecord record;
    record.SRYCD = line.field(0);
    record.SSKBN = kind;
    stampRow(record, line.stamp);
    if (!line.check.key(QStringLiteral("除外コード"), "SRYCD", record.SRYCD).ok())
        return RowOutcome::Skipped;
    // Each code's rows are replaced by the one row of the load.
    return storedTwice.store(statements, record.SRYCD, replaceOmit, masterstatements::deleteOmit(),
                             masterstatements::insertOmit(), masterstatements::omitParams(record));
}

// The excluding codes stored more than once (the table has no key).
CodesReplacedInTwoSteps omitCodesStoredTwice() {
    return CodesReplacedInTwoSteps(
        QStringLiteral("SELECT \"SRYCD\" FROM \"tbl_omit\" GROUP BY \"SRYCD\" HAVING COUNT(*) > 1"));
}

// ---- Phrases ----

// The (category, number) keys a load of 2022 phrases has written.
using Phrase2022Keys = QSet<QPair<QString, int>>;

// A key repeated in the file is reported; a key present from before (an
// earlier load; the clinic may have edited the phrase since) is left as it
// is. Each row is stored on its own in the clinic database.
RowOutcome storePhrase2022(MasterLine& line, ClinicStores& clinic, Phrase2022Keys& writtenKeys) {
    if (line.field(2).isEmpty())
        return RowOutcome::LeftOut;
    Phrase2022Record record;
    record.NAIYO = line.field(2);
    record.TK_KBN = line.field(0);
    record.RDATE = line.stamp.date;
    record.RTIME = line.stamp.time;
    if (!line.check.key(QStringLiteral("区分"), "TK_KBN", record.TK_KBN)
             .integer(QStringLiteral("番号"), line.field(1), 1, largestNumber, record.TK_CD)
             .text(QStringLiteral("定型文"), "NAIYO", record.NAIYO)
             .ok())
        return RowOutcome::Skipped;
    if (writtenKeys.contains({record.TK_KBN, record.TK_CD}))
        return line.skip(QStringLiteral("区分 %1 の番号 %2 の定型文はすでに登録されています")
                             .arg(record.TK_KBN)
                             .arg(record.TK_CD));
    Phrase2022Record present = record;
    if (clinic.phrases.find2022(present))
        return RowOutcome::LeftOut;
    if (!clinic.phrases.insert2022(record)) // the engine's text is in SYSTEM.log, where the disk took it
        return line.skip(
            QStringLiteral("登録できません: ") +
            databaseRefusalMessage(clinic.connection().lastError(), clinic.connection().lastErrorLogged()));
    writtenKeys.insert({record.TK_KBN, record.TK_CD});
    return RowOutcome::Added;
}

RowOutcome storePhrase2024(MasterLine& line, BatchWriter::Statements& statements) {
    static const QString maxStatement = QStringLiteral(
        "SELECT max(\"TK_CD\") FROM \"TEIKEI2024\" WHERE \"TK_KBN\"=:sData1 AND \"TK_KBN2\"=:sData2");
    static const QString presentStatement =
        QStringLiteral("SELECT 1 FROM \"TEIKEI2024\" WHERE \"TK_KBN\"=:sData1 AND \"TK_KBN2\"=:sData2 AND "
                       "\"NAIYO\"=:sData3");
    Phrase2024Record record;
    record.NAIYO = line.field(3).trimmed();
    if (record.NAIYO.isEmpty())
        return RowOutcome::LeftOut;
    record.NUM = line.field(2).trimmed();
    record.UKBN = 0;
    record.RDATE = line.stamp.date;
    record.RTIME = line.stamp.time;
    if (!line.check.integer(QStringLiteral("種類"), line.field(0), 1, largestNumber, record.TK_KBN)
             .integer(QStringLiteral("項目"), line.field(1), 1, largestNumber, record.TK_KBN2)
             .text(QStringLiteral("番号表示"), "NUM", record.NUM)
             .text(QStringLiteral("定型文"), "NAIYO", record.NAIYO)
             .ok())
        return RowOutcome::Skipped;
    // A phrase already under its kind and subject (an earlier load of the
    // same file, the default master) is not added a second time.
    if (anyRow(statements, presentStatement,
               {{QStringLiteral("sData1"), record.TK_KBN},
                {QStringLiteral("sData2"), record.TK_KBN2},
                {QStringLiteral("sData3"), record.NAIYO}}))
        return RowOutcome::LeftOut;
    DirectStatement& highest = statements.select(maxStatement, {{QStringLiteral("sData1"), record.TK_KBN},
                                                                {QStringLiteral("sData2"), record.TK_KBN2}});
    record.TK_CD = highest.next() && !highest.isNull(0) ? highest.value(0).toInt() + 1 : 1;
    highest.finish();
    statements.exec(phrase2024InsertStatement(), phrase2024InsertParams(record));
    return RowOutcome::Added;
}

} // namespace

QString procedureCode(const QString& part1, const QString& part2, const QString& part3) {
    const QString a = part1.trimmed();
    const QString b = part2.trimmed();
    const QString c = part3.trimmed();
    const qsizetype zeros = 9 - (a.size() + b.size() + c.size());
    return a + b + QString(zeros > 0 ? zeros : 0, QLatin1Char('0')) + c;
}

QString masterLogLine(const QString& title, const QString& file, qint64 count) {
    return title + file + QStringLiteral(" ") + QString::number(count) + QStringLiteral("件");
}

MasterLoader::MasterLoader(MasterStore& master, ClinicStores* clinic) : m_master(master), m_clinic(clinic) {}

QString DiseaseKindChange::text() const {
    return diseaseKindName(kind) + QStringLiteral(": %1 件 → %2 件（追加 %3 件、除外 %4 件）")
                                       .arg(before)
                                       .arg(after())
                                       .arg(entering)
                                       .arg(leaving);
}

MasterLoadResult MasterLoader::loadDiseases(const QString& file, const QString& diabetesFile,
                                            const QString& hypertensionFile, const QString& dyslipidaemiaFile,
                                            DiseaseKindLosses losses) {
    MasterLoadResult result;
    QSet<QString> diseaseCodes;
    if (!readDiseaseFileCodes(file, diseaseCodes, result.error))
        return result;
    // The kinds in the order they are applied: a later list wins.
    const std::pair<QString, QString> listFiles[] = {
        {diabetesFile, QStringLiteral("糖尿病ファイル")},
        {hypertensionFile, QStringLiteral("高血圧症ファイル")},
        {dyslipidaemiaFile, QStringLiteral("脂質異常症ファイル")},
    };
    SqlConnection& connection = m_master.connection();
    if (!connection.isOpen()) {
        result.error = DbError(connection.label(), connection.openError()).message();
        return result;
    }
    // The master's diseases: those of the file and those stored (a file may
    // hold only some of them).
    const QHash<QString, int> stored = storedDiseaseKinds(connection);
    QSet<QString> masterCodes = diseaseCodes;
    for (auto it = stored.begin(); it != stored.end(); ++it)
        masterCodes.insert(it.key());
    DiseaseKinds kinds;
    for (int i = 0; i < 3; ++i) {
        if (!readCodeList(listFiles[i].first, listFiles[i].second, kinds[i], result.error))
            return result;
        if (const QString problem = codeListProblem(kinds[i], masterCodes); !problem.isEmpty()) {
            result.error = listFiles[i].second + QStringLiteral("を読み込めません: ") + listFiles[i].first +
                           QStringLiteral("\n理由: ") + problem;
            return result;
        }
    }

    // What the load does to each kind, against the kinds stored now.
    for (int kind = 1; kind <= 3; ++kind)
        result.kindChanges.append(DiseaseKindChange{.kind = kind});
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (it.value() >= 1 && it.value() <= 3)
            ++result.kindChanges[it.value() - 1].before;
    }
    for (const QString& code : diseaseCodes) {
        int newKind = 0;
        for (int i = 0; i < 3; ++i) {
            if (kinds[i].contains(code))
                newKind = i + 1;
        }
        const int oldKind = stored.value(code, 0);
        if (newKind == oldKind)
            continue;
        if (oldKind >= 1 && oldKind <= 3)
            ++result.kindChanges[oldKind - 1].leaving;
        if (newKind >= 1)
            ++result.kindChanges[newKind - 1].entering;
    }
    if (losses == DiseaseKindLosses::Refuse) {
        QStringList losing;
        for (const DiseaseKindChange& change : result.kindChanges) {
            if (change.losesMostCodes())
                losing.append(change.text());
        }
        if (!losing.isEmpty()) {
            result.refusedForKindLosses = true;
            result.error = QStringLiteral("病名の分類の半分より多くが外れるため、登録しませんでした。\n") +
                           losing.join(QLatin1Char('\n')) +
                           QStringLiteral("\n分類のファイルを確かめてください。何も登録していません。");
            return result;
        }
    }

    const QList<DiseaseKindChange> changes = result.kindChanges;
    QSet<QString> storedCodes;
    storedCodes.reserve(stored.size());
    for (auto it = stored.begin(); it != stored.end(); ++it)
        storedCodes.insert(it.key());
    result = FileLoad(file,
                      {.widths = ColumnWidths::master("tbl_byomei"),
                       .title = titleDiseases(),
                       .content = MasterFileKind::Diseases},
                      m_progress)
                 .inBatches(connection, m_rowsPerTransaction,
                            [&kinds, otherKinds = diseaseCodesWithOtherKinds(),
                             newCodes = NewDiseaseCodes(storedCodes)](
                                MasterLine& line, BatchWriter::Statements& statements) mutable {
                                return storeDisease(line, statements, kinds, otherKinds, newCodes);
                            });
    result.kindChanges = changes;
    return result;
}

MasterLoadResult MasterLoader::loadModifiers(const QString& file) {
    return FileLoad(file,
                    {.widths = ColumnWidths::master("tbl_byomei"),
                     .title = titleModifiers(),
                     .content = MasterFileKind::Modifiers},
                    m_progress)
        .inBatches(m_master.connection(), m_rowsPerTransaction, storeModifier);
}

MasterLoadResult MasterLoader::loadOrcaProcedures(const QString& file) {
    return FileLoad(file,
                    {.widths = ColumnWidths::master("tbl_srymst"),
                     .title = titleOrcaProcedures(),
                     .headerLine = true,
                     .countsInserted = true,
                     .content = MasterFileKind::OrcaProcedures},
                    m_progress)
        .inBatches(
            m_master.connection(), m_rowsPerTransaction,
            [codes = ProcedureCodesOfALoad()](MasterLine& line, BatchWriter::Statements& statements) mutable {
                return storeOrcaProcedure(line, statements, codes);
            });
}

MasterLoadResult MasterLoader::loadBasicMaster(const QString& file) {
    return FileLoad(file,
                    {.widths = ColumnWidths::master("tbl_srymst"),
                     .title = titleBasicMaster(),
                     .countsInserted = true,
                     .content = MasterFileKind::BasicMaster},
                    m_progress)
        .inBatches(
            m_master.connection(), m_rowsPerTransaction,
            [codes = ProcedureCodesOfALoad()](MasterLine& line, BatchWriter::Statements& statements) mutable {
                return storeBasicProcedure(line, statements, codes);
            });
}

MasterLoadResult MasterLoader::loadOmitCodes(const QString& file) {
    const int kind =
        file.contains(QStringLiteral("オンライン")) || file.contains(QStringLiteral("コロナ")) ? 2 : 1;
    // A load of excluding codes writes no line in master.log.
    return FileLoad(file,
                    {.widths = ColumnWidths::master("tbl_omit"),
                     .title = QString(),
                     .content = MasterFileKind::OmitCodes},
                    m_progress)
        .inBatches(m_master.connection(), m_rowsPerTransaction,
                   [kind, storedTwice = omitCodesStoredTwice()](MasterLine& line,
                                                                BatchWriter::Statements& statements) mutable {
                       return storeOmitCode(line, statements, kind, storedTwice);
                   });
}

MasterLoadResult MasterLoader::loadPhrases2022(const QString& file) {
    if (!m_clinic) {
        MasterLoadResult result;
        result.error = QStringLiteral("診療データベースが開かれていません");
        return result;
    }
    Phrase2022Keys writtenKeys;
    return FileLoad(file,
                    {.widths = ColumnWidths::clinic("TEIKEI"),
                     .title = titlePhrases2022(),
                     .content = MasterFileKind::Phrases2022},
                    m_progress)
        .rowByRow([&](MasterLine& line) { return storePhrase2022(line, *m_clinic, writtenKeys); });
}

MasterLoadResult MasterLoader::loadPhrases2024(const QString& file) {
    return FileLoad(file,
                    {.widths = ColumnWidths::master("TEIKEI2024"),
                     .title = titlePhrases2024(),
                     .content = MasterFileKind::Phrases2024},
                    m_progress)
        .inBatches(m_master.connection(), m_rowsPerTransaction, storePhrase2024);
}

MasterLoadResult MasterLoader::setMasterVersion(const QString& version) {
    MasterLoadResult result;
    SqlConnection& connection = m_master.connection();
    if (!connection.isOpen()) {
        result.error = DbError(connection.label(), connection.openError()).message();
        return result;
    }
    MasterVersionRecord record;
    record.VERSION = version.trimmed();
    stampRow(record, stampNow());
    const ColumnWidths widths = ColumnWidths::master("tbl_mstmng");
    FieldCheck check(widths);
    check.key(QStringLiteral("バージョン"), "VERSION", record.VERSION);
    if (!check.ok()) {
        result.error = QStringLiteral("バージョンを登録できません: ") + check.problem();
        return result;
    }
    // The old row is replaced in one transaction, so a failed insert keeps it.
    const bool done = connection.inTransaction([&] {
        connection.changeUncommitted(masterstatements::deleteMasterVersionRows());
        connection.changeUncommitted(masterstatements::insertMasterVersionRow(),
                                     masterstatements::versionRowParams(record));
        return true;
    });
    if (!done) {
        // The engine's text is in SYSTEM.log, where the disk took it.
        result.error = QStringLiteral("バージョンを登録できません\n理由: ") +
                       databaseRefusalMessage(connection.lastError(), connection.lastErrorLogged());
        return result;
    }
    result.lines = 1;
    result.written = 1;
    result.count = 1;
    return result;
}

} // namespace tesmarin
