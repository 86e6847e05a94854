#include "master/MasterLoader.h"

#include "core/Clock.h"
#include "core/Errors.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "db/DbError.h"
#include "db/FBDataAccess.h"
#include "db/MSTDataAccess.h"
#include "db/TableDefinitions.h"
#include "db/Teikei2024Rows.h"
#include "master/BatchWriter.h"
#include "master/MasterFile.h"

#include <QHash>
#include <QSet>
#include <initializer_list>
#include <utility>

namespace tesmarin {

namespace {

// How many skipped lines a result describes one by one.
constexpr qsizetype describedSkips = 20;

enum class RowOutcome {
    Written,    // a row was stored
    NotWritten, // left out by the loader's rules (blank line, "ZZZ", present already)
    Skipped,    // cannot be a row of the table; described in the result
};

// The moment a load stamps on its rows.
struct Stamp {
    QString date;
    QString time;
};

Stamp stampNow() {
    const QDateTime now = Clock::now();
    return {now.toString(QStringLiteral("yyyyMMdd")), now.toString(QStringLiteral("HHmmss"))};
}

// Characters as the engine counts them (a surrogate pair is one).
qsizetype characterCount(const QString& text) {
    qsizetype count = text.size();
    for (const QChar c : text) {
        if (c.isLowSurrogate())
            --count;
    }
    return count;
}

// Widths of the text columns of one table of a new database.
class ColumnWidths {
public:
    ColumnWidths(const QList<TableDef>& tables, const char* tableName) {
        for (const TableDef& table : tables) {
            if (QLatin1String(table.name) != QLatin1String(tableName))
                continue;
            for (const ColumnDef& column : table.columns) {
                if (column.kind == ColumnKind::Text)
                    m_widths.insert(QLatin1String(column.name), column.width);
            }
        }
    }

    // Empty when every value fits its column; otherwise why the line cannot
    // be stored.
    QString check(std::initializer_list<std::pair<const char*, const QString&>> values) const {
        for (const auto& [column, value] : values) {
            const int width = m_widths.value(QLatin1String(column), -1);
            const qsizetype length = characterCount(value);
            if (width >= 0 && length > width)
                return QStringLiteral("%1 が長すぎます (%2 文字、上限 %3 文字)")
                    .arg(QLatin1String(column))
                    .arg(length)
                    .arg(width);
        }
        return QString();
    }

private:
    QHash<QString, int> m_widths;
};

// A number field; empty or non-numeric text reads as 0.
int numberOrZero(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// A number field that must hold a number.
bool strictNumber(const QString& text, int& value) {
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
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

// Runs the lines of one file through a row handler, writing in batches.
class FileLoad {
public:
    using Handler = std::function<RowOutcome(const QStringList& fields, BatchWriter::Statements& statements,
                                             QString& reason)>;

    FileLoad(const QString& path, const MasterProgress& progress) : m_reader(path), m_progress(progress) {}

    bool open(MasterLoadResult& result) {
        if (m_reader.open())
            return true;
        result.error = m_reader.error();
        return false;
    }

    // Reads the file to its end (or to the first row that cannot be
    // stored). skipFirstLine leaves out a header line.
    void run(SqlConnection& connection, int rowsPerTransaction, bool skipFirstLine, const Handler& handler,
             MasterLoadResult& result) {
        if (!connection.isOpen()) {
            result.error = DbError(connection.label(), connection.openError()).message();
            return;
        }
        qint64 pending = 0;
        QStringList fields;
        BatchWriter writer(connection, rowsPerTransaction);
        const BatchWriter::Outcome outcome = writer.run(
            [&](BatchWriter::Statements& statements) {
                if (!m_reader.next(fields))
                    return false;
                ++result.lines;
                if (!(skipFirstLine && m_reader.lineNumber() == 1)) {
                    QString reason;
                    switch (handler(fields, statements, reason)) {
                    case RowOutcome::Written:
                        ++pending;
                        break;
                    case RowOutcome::Skipped:
                        noteSkipped(result, m_reader.lineNumber(), reason);
                        break;
                    case RowOutcome::NotWritten:
                        break;
                    }
                }
                if (m_progress)
                    m_progress(result.lines);
                return true;
            },
            [&] {
                result.written += pending;
                pending = 0;
            });
        if (!m_reader.error().isEmpty()) {
            result.error = m_reader.error();
        } else if (outcome.commitFailed) {
            result.error = QStringLiteral("%1 行目までの登録を確定できません: %2\n理由: %3")
                               .arg(m_reader.lineNumber())
                               .arg(m_reader.path(), outcome.error);
        } else if (!outcome.error.isEmpty()) {
            result.error = QStringLiteral("%1 行目を登録できません: %2\n理由: %3")
                               .arg(m_reader.lineNumber())
                               .arg(m_reader.path(), outcome.error);
        }
    }

    static void noteSkipped(MasterLoadResult& result, qint64 lineNumber, const QString& reason) {
        ++result.skipped;
        if (result.skippedLines.size() < describedSkips)
            result.skippedLines.append(QStringLiteral("%1行目: %2").arg(lineNumber).arg(reason));
    }

private:
    MasterFileReader m_reader;
    const MasterProgress& m_progress;
};

// Reads position 0 (trimmed) of every line of a disease-kind list file.
bool readCodeList(const QString& path, const QString& what, QSet<QString>& codes, QString& error) {
    if (path.trimmed().isEmpty()) {
        error = what + QStringLiteral("が指定されていません");
        return false;
    }
    MasterFileReader reader(path);
    if (!reader.open()) {
        error = reader.error();
        return false;
    }
    QStringList fields;
    while (reader.next(fields)) {
        const QString code = fieldAt(fields, 0).trimmed();
        if (!code.isEmpty())
            codes.insert(code);
    }
    error = reader.error();
    return error.isEmpty();
}

void finish(MasterLoadResult& result, const QString& title, const QString& file, bool countInserted) {
    result.count = countInserted ? result.written : result.lines;
    if (!result.ok() || title.isEmpty())
        return;
    try {
        WrtLog(ProgramFolder::filePath(QStringLiteral("master.log")),
               masterLogLine(title, file, result.count));
    } catch (const FileError& error) {
        // The rows are stored; only the record of the load is missing.
        result.warnings.append(QStringLiteral("master.log に書けません: ") + error.message());
    }
}

} // namespace

QString GetSryCd(const QString& part1, const QString& part2, const QString& part3) {
    const QString a = part1.trimmed();
    const QString b = part2.trimmed();
    const QString c = part3.trimmed();
    const qsizetype zeros = 9 - (a.size() + b.size() + c.size());
    return a + b + QString(zeros > 0 ? zeros : 0, QLatin1Char('0')) + c;
}

QString masterLogLine(const QString& title, const QString& file, qint64 count) {
    return title + file + QStringLiteral(" ") + QString::number(count) + QStringLiteral("件");
}

MasterLoader::MasterLoader(TMSTDataAccess& master, TFBDataAccess* clinic)
    : m_master(master), m_clinic(clinic) {}

MasterLoadResult MasterLoader::CsvSet2(const QString& file, const QString& diabetesFile,
                                       const QString& hypertensionFile, const QString& dyslipidaemiaFile) {
    MasterLoadResult result;
    // The kinds in the order they are applied: a later list wins.
    const std::pair<QString, QString> listFiles[] = {
        {diabetesFile, QStringLiteral("糖尿病ファイル")},
        {hypertensionFile, QStringLiteral("高血圧症ファイル")},
        {dyslipidaemiaFile, QStringLiteral("脂質異常症ファイル")},
    };
    QSet<QString> kinds[3];
    for (int i = 0; i < 3; ++i) {
        if (!readCodeList(listFiles[i].first, listFiles[i].second, kinds[i], result.error))
            return result;
    }
    FileLoad load(file, m_progress);
    if (!load.open(result))
        return result;

    const Stamp stamp = stampNow();
    const ColumnWidths widths(masterTables(), "tbl_byomei");
    load.run(
        m_master.connection(), m_rowsPerTransaction, false,
        [&](const QStringList& fields, BatchWriter::Statements& statements, QString& reason) {
            TByomei record;
            record.BYOMEICD = fieldAt(fields, 0);
            record.BYOMEI = fieldAt(fields, 1);
            // A blank line would delete every disease (an empty code deletes
            // the whole table).
            if (record.BYOMEICD.trimmed().isEmpty() || record.BYOMEI.startsWith(QLatin1String("ZZZ")))
                return RowOutcome::NotWritten;
            record.KBN = QStringLiteral("1");
            record.HDATE = fieldAt(fields, 3);
            record.TKSKBN = specialDiseaseClass(fieldAt(fields, 2));
            const QString code = record.BYOMEICD.trimmed();
            for (int i = 0; i < 3; ++i) {
                if (kinds[i].contains(code))
                    record.SSKBN = i + 1;
            }
            record.RDATE = stamp.date;
            record.UDATE = stamp.date;
            record.UTIME = stamp.time;
            reason = widths.check(
                {{"BYOMEICD", record.BYOMEICD}, {"BYOMEI", record.BYOMEI}, {"HDATE", record.HDATE}});
            if (!reason.isEmpty())
                return RowOutcome::Skipped;
            statements.exec(mststatements::deleteByomei(), {{QStringLiteral("sData1"), record.BYOMEICD}});
            statements.exec(mststatements::insertByomei(), mststatements::byomeiParams(record));
            return RowOutcome::Written;
        },
        result);
    finish(result, titleCsvSet2(), file, false);
    return result;
}

MasterLoadResult MasterLoader::CsvSet(const QString& file) {
    const QString deleteByomeiOfKind =
        QStringLiteral("DELETE FROM \"tbl_byomei\" WHERE \"BYOMEICD\"=:sData1 AND \"KBN\"=:sData2");
    MasterLoadResult result;
    FileLoad load(file, m_progress);
    if (!load.open(result))
        return result;
    const Stamp stamp = stampNow();
    const ColumnWidths widths(masterTables(), "tbl_byomei");
    load.run(
        m_master.connection(), m_rowsPerTransaction, false,
        [&](const QStringList& fields, BatchWriter::Statements& statements, QString& reason) {
            TByomei record;
            record.BYOMEICD = fieldAt(fields, 2);
            if (record.BYOMEICD.trimmed().isEmpty())
                return RowOutcome::NotWritten;
            record.BYOMEI = fieldAt(fields, 6);
            record.KBN = QStringLiteral("2");
            record.HDATE = QStringLiteral("");
            record.TKSKBN = QStringLiteral("");
            record.SSKBN = 0;
            record.RDATE = stamp.date;
            record.UDATE = stamp.date;
            record.UTIME = stamp.time;
            reason = widths.check({{"BYOMEICD", record.BYOMEICD}, {"BYOMEI", record.BYOMEI}});
            if (!reason.isEmpty())
                return RowOutcome::Skipped;
            // The row of the same code and kind is replaced, so the load works
            // over the default master and again over its own earlier load.
            statements.exec(deleteByomeiOfKind, {{QStringLiteral("sData1"), record.BYOMEICD},
                                                 {QStringLiteral("sData2"), record.KBN}});
            statements.exec(mststatements::insertByomei(), mststatements::byomeiParams(record));
            return RowOutcome::Written;
        },
        result);
    finish(result, titleCsvSet(), file, false);
    return result;
}

namespace {
QString sryMstTooLong(const ColumnWidths& widths, const TSryMst& record) {
    return widths.check({{"SRYCD", record.SRYCD},
                         {"STRDATE", record.STRDATE},
                         {"ENDDATE", record.ENDDATE},
                         {"NAME", record.NAME},
                         {"KANANAME", record.KANANAME},
                         {"TANINAME", record.TANINAME},
                         {"TNS", record.TNS},
                         {"YAKAKJNCD", record.YAKAKJNCD},
                         {"SRYKBN", record.SRYKBN}});
}

SqlParams keyParams(const TSryMst& record) {
    return {{QStringLiteral("sData1"), record.SRYCD},
            {QStringLiteral("sData2"), record.STRDATE},
            {QStringLiteral("sData3"), record.ENDDATE}};
}

void stampSryMst(TSryMst& record, const Stamp& stamp) {
    record.RDATE = stamp.date;
    record.UDATE = stamp.date;
    record.UTIME = stamp.time;
}
} // namespace

MasterLoadResult MasterLoader::OrcaMstSet(const QString& file) {
    MasterLoadResult result;
    FileLoad load(file, m_progress);
    if (!load.open(result))
        return result;
    const Stamp stamp = stampNow();
    const ColumnWidths widths(masterTables(), "tbl_srymst");
    const QString firstDate = QStringLiteral("20120401");
    load.run(
        m_master.connection(), m_rowsPerTransaction, true,
        [&](const QStringList& fields, BatchWriter::Statements& statements, QString& reason) {
            TSryMst record;
            record.SRYCD = fieldAt(fields, 0).trimmed();
            if (record.SRYCD.isEmpty())
                return RowOutcome::NotWritten;
            record.STRDATE = fieldAt(fields, 1).trimmed();
            if (record.STRDATE < firstDate)
                record.STRDATE = firstDate;
            record.ENDDATE = fieldAt(fields, 2).trimmed();
            record.SRYKBN = fieldAt(fields, 3).trimmed();
            record.NAME = fieldAt(fields, 5);
            record.TNS = fieldAt(fields, 6);
            record.TANINAME = fieldAt(fields, 8).trimmed();
            record.YKBN = numberOrZero(fieldAt(fields, 9));
            record.GAIRAIKBN = numberOrZero(fieldAt(fields, 10));
            record.YAKAKJNCD = fieldAt(fields, 11).trimmed();
            record.SPKBN = record.YAKAKJNCD.startsWith(QLatin1String("2649")) ? 1 : 0;
            record.KANANAME = fieldAt(fields, 12);
            record.GZKBN = 1;
            stampSryMst(record, stamp);
            reason = sryMstTooLong(widths, record);
            if (!reason.isEmpty())
                return RowOutcome::Skipped;
            QSqlQuery& present = statements.select(mststatements::sryMstKeyExists(), keyParams(record));
            const bool exists = present.next();
            present.finish();
            if (exists)
                return RowOutcome::NotWritten;
            statements.exec(mststatements::insertSryMst(), mststatements::sryMstParams(record));
            return RowOutcome::Written;
        },
        result);
    finish(result, titleOrcaMstSet(), file, true);
    return result;
}

MasterLoadResult MasterLoader::SryMstSet(const QString& file) {
    MasterLoadResult result;
    FileLoad load(file, m_progress);
    if (!load.open(result))
        return result;
    const Stamp stamp = stampNow();
    const ColumnWidths widths(masterTables(), "tbl_srymst");
    const QString openStart = QStringLiteral("00000000");
    const QString openEnd = QStringLiteral("99999999");
    load.run(
        m_master.connection(), m_rowsPerTransaction, false,
        [&](const QStringList& fields, BatchWriter::Statements& statements, QString& reason) {
            const QString kind = fieldAt(fields, 1).trimmed();
            TSryMst record;
            record.SRYCD = fieldAt(fields, 2).trimmed();
            record.NAME = fieldAt(fields, 4);
            record.TNS = fieldAt(fields, 11);
            record.KANANAME = QStringLiteral("");
            record.TANINAME = QStringLiteral("");
            record.YAKAKJNCD = QStringLiteral("");
            record.SRYKBN = QStringLiteral("");
            record.GZKBN = 1;
            record.STRDATE = openStart;
            record.ENDDATE = openEnd;
            if (kind == QLatin1String("S")) {
                record.SRYKBN = record.SRYCD.left(2);
                record.GAIRAIKBN = numberOrZero(fieldAt(fields, 55));
            } else if (kind == QLatin1String("Y")) {
                record.TANINAME = fieldAt(fields, 9);
                record.YAKAKJNCD = fieldAt(fields, 31);
                record.YKBN = numberOrZero(fieldAt(fields, 27));
                record.SPKBN = record.YAKAKJNCD.trimmed().startsWith(QLatin1String("2649")) ? 1 : 0;
            } else if (kind == QLatin1String("T")) {
                record.TANINAME = fieldAt(fields, 9);
            } else if (kind == QLatin1String("C")) {
                if (fieldAt(fields, 2).trimmed().isEmpty() && fieldAt(fields, 3).trimmed().isEmpty() &&
                    fieldAt(fields, 4).trimmed().isEmpty())
                    return RowOutcome::NotWritten;
                record.SRYCD = GetSryCd(fieldAt(fields, 2), fieldAt(fields, 3), fieldAt(fields, 4));
                record.NAME = fieldAt(fields, 6);
                record.KANANAME = StrConv(fieldAt(fields, 8), kStrConvWide);
                int* const embedded[] = {&record.STR1, &record.MJIS1, &record.STR2, &record.MJIS2,
                                         &record.STR3, &record.MJIS3, &record.STR4, &record.MJIS4,
                                         &record.STR5, &record.MJIS5};
                for (int i = 0; i < 10; ++i)
                    *embedded[i] = numberOrZero(fieldAt(fields, 9 + i));
            } else {
                return RowOutcome::NotWritten;
            }
            if (record.SRYCD.isEmpty())
                return RowOutcome::NotWritten;
            stampSryMst(record, stamp);
            reason = sryMstTooLong(widths, record);
            if (!reason.isEmpty())
                return RowOutcome::Skipped;

            // The price of the row valid today ("0" when there is none), and
            // whether this row's key is already present: a code priced "0" is
            // loaded once, not again on every load.
            QSqlQuery& valid =
                statements.select(mststatements::sryMstValidOn(), {{QStringLiteral("sData1"), record.SRYCD},
                                                                   {QStringLiteral("sData2"), stamp.date},
                                                                   {QStringLiteral("sData3"), stamp.date}});
            QString price = QStringLiteral("0");
            bool first = true;
            bool keyPresent = false;
            while (valid.next()) {
                if (first) {
                    price = valid.isNull(2) ? QString() : valid.value(2).toString();
                    while (price.endsWith(QLatin1Char(' ')))
                        price.chop(1);
                    first = false;
                }
                if (valid.value(0).toString().trimmed() == openStart &&
                    valid.value(1).toString().trimmed() == openEnd)
                    keyPresent = true;
            }
            valid.finish();
            if (price != QLatin1String("0") || keyPresent)
                return RowOutcome::NotWritten;
            statements.exec(mststatements::insertSryMst(), mststatements::sryMstParams(record));
            return RowOutcome::Written;
        },
        result);
    finish(result, titleSryMstSet(), file, true);
    return result;
}

MasterLoadResult MasterLoader::CsvSet4(const QString& file) {
    MasterLoadResult result;
    FileLoad load(file, m_progress);
    if (!load.open(result))
        return result;
    const Stamp stamp = stampNow();
    const ColumnWidths widths(masterTables(), "tbl_omit");
    const int kind =
        file.contains(QStringLiteral("オンライン")) || file.contains(QStringLiteral("コロナ")) ? 2 : 1;
    load.run(
        m_master.connection(), m_rowsPerTransaction, false,
        [&](const QStringList& fields, BatchWriter::Statements& statements, QString& reason) {
            TOmit record;
            record.SRYCD = fieldAt(fields, 0);
            if (record.SRYCD.isEmpty())
                return RowOutcome::NotWritten;
            record.SSKBN = kind;
            record.RDATE = stamp.date;
            record.UDATE = stamp.date;
            record.UTIME = stamp.time;
            reason = widths.check({{"SRYCD", record.SRYCD}});
            if (!reason.isEmpty())
                return RowOutcome::Skipped;
            statements.exec(mststatements::deleteOmit(), {{QStringLiteral("sData1"), record.SRYCD}});
            statements.exec(mststatements::insertOmit(), mststatements::omitParams(record));
            return RowOutcome::Written;
        },
        result);
    finish(result, QString(), file, false);
    return result;
}

MasterLoadResult MasterLoader::CsvSet3(const QString& file) {
    MasterLoadResult result;
    if (!m_clinic) {
        result.error = QStringLiteral("診療データベースが開かれていません");
        return result;
    }
    MasterFileReader reader(file);
    if (!reader.open()) {
        result.error = reader.error();
        return result;
    }
    const Stamp stamp = stampNow();
    const ColumnWidths widths(clinicTables(), "TEIKEI");
    // Keys written by this load: a key repeated in the file is reported,
    // a key present from before (an earlier load; the clinic may have edited
    // the phrase since) is left as it is.
    QSet<QPair<QString, int>> writtenKeys;
    QStringList fields;
    while (reader.next(fields)) {
        ++result.lines;
        TTeikei record;
        record.NAIYO = fieldAt(fields, 2);
        if (!record.NAIYO.isEmpty()) {
            record.TK_KBN = fieldAt(fields, 0);
            record.RDATE = stamp.date;
            record.RTIME = stamp.time;
            QString reason;
            if (!strictNumber(fieldAt(fields, 1), record.TK_CD))
                reason = QStringLiteral("番号が数字ではありません");
            else
                reason = widths.check({{"TK_KBN", record.TK_KBN}, {"NAIYO", record.NAIYO}});
            const QPair<QString, int> key{record.TK_KBN, record.TK_CD};
            TTeikei present;
            present.TK_KBN = record.TK_KBN;
            present.TK_CD = record.TK_CD;
            if (!reason.isEmpty()) {
                FileLoad::noteSkipped(result, reader.lineNumber(), reason);
            } else if (writtenKeys.contains(key)) {
                FileLoad::noteSkipped(result, reader.lineNumber(),
                                      QStringLiteral("区分と番号が前の行と重複しています"));
            } else if (m_clinic->IFGetTeikei(present)) {
                // Already there from before.
            } else if (m_clinic->IFInsTeikei(record)) {
                writtenKeys.insert(key);
                ++result.written;
            } else {
                // A phrase already present under the category and number.
                FileLoad::noteSkipped(result, reader.lineNumber(),
                                      QStringLiteral("登録できません: ") +
                                          m_clinic->connection().lastError());
            }
        }
        if (m_progress)
            m_progress(result.lines);
    }
    result.error = reader.error();
    finish(result, titleCsvSet3(), file, false);
    return result;
}

MasterLoadResult MasterLoader::CsvSet5(const QString& file) {
    MasterLoadResult result;
    FileLoad load(file, m_progress);
    if (!load.open(result))
        return result;
    const Stamp stamp = stampNow();
    const ColumnWidths widths(masterTables(), "TEIKEI2024");
    const QString maxStatement = QStringLiteral(
        "SELECT max(\"TK_CD\") FROM \"TEIKEI2024\" WHERE \"TK_KBN\"=:sData1 AND \"TK_KBN2\"=:sData2");
    const QString presentStatement =
        QStringLiteral("SELECT 1 FROM \"TEIKEI2024\" WHERE \"TK_KBN\"=:sData1 AND \"TK_KBN2\"=:sData2 AND "
                       "\"NAIYO\"=:sData3");
    load.run(
        m_master.connection(), m_rowsPerTransaction, false,
        [&](const QStringList& fields, BatchWriter::Statements& statements, QString& reason) {
            TTeikei2024 record;
            record.NAIYO = fieldAt(fields, 3).trimmed();
            if (record.NAIYO.isEmpty())
                return RowOutcome::NotWritten;
            if (!strictNumber(fieldAt(fields, 0), record.TK_KBN) ||
                !strictNumber(fieldAt(fields, 1), record.TK_KBN2)) {
                reason = QStringLiteral("区分が数字ではありません");
                return RowOutcome::Skipped;
            }
            record.NUM = fieldAt(fields, 2).trimmed();
            record.UKBN = 0;
            record.RDATE = stamp.date;
            record.RTIME = stamp.time;
            reason = widths.check({{"NUM", record.NUM}, {"NAIYO", record.NAIYO}});
            if (!reason.isEmpty())
                return RowOutcome::Skipped;
            // A phrase already under its kind and subject (an earlier load of
            // the same file, the default master) is not added a second time.
            QSqlQuery& present =
                statements.select(presentStatement, {{QStringLiteral("sData1"), record.TK_KBN},
                                                     {QStringLiteral("sData2"), record.TK_KBN2},
                                                     {QStringLiteral("sData3"), record.NAIYO}});
            const bool alreadyThere = present.next();
            present.finish();
            if (alreadyThere)
                return RowOutcome::NotWritten;
            QSqlQuery& highest =
                statements.select(maxStatement, {{QStringLiteral("sData1"), record.TK_KBN},
                                                 {QStringLiteral("sData2"), record.TK_KBN2}});
            record.TK_CD = highest.next() && !highest.isNull(0) ? highest.value(0).toInt() + 1 : 1;
            highest.finish();
            statements.exec(teikei2024InsertStatement(), teikei2024InsertParams(record));
            return RowOutcome::Written;
        },
        result);
    finish(result, titleCsvSet5(), file, false);
    return result;
}

MasterLoadResult MasterLoader::VersionSet(const QString& version) {
    MasterLoadResult result;
    SqlConnection& connection = m_master.connection();
    if (!connection.isOpen()) {
        result.error = DbError(connection.label(), connection.openError()).message();
        return result;
    }
    const Stamp stamp = stampNow();
    TMstMng record;
    record.VERSION = version.trimmed();
    record.RDATE = stamp.date;
    record.UDATE = stamp.date;
    record.UTIME = stamp.time;
    const QString tooLong = ColumnWidths(masterTables(), "tbl_mstmng").check({{"VERSION", record.VERSION}});
    if (!tooLong.isEmpty()) {
        result.error = QStringLiteral("バージョンを登録できません: ") + tooLong;
        return result;
    }
    // The old row is replaced in one transaction, so a failed insert keeps it.
    const bool done = connection.inTransaction([&] {
        connection.changeUncommitted(mststatements::deleteMstMng());
        connection.changeUncommitted(mststatements::insertMstMng(), mststatements::mstMngParams(record));
        return true;
    });
    if (!done) {
        result.error = QStringLiteral("バージョンを登録できません\n理由: ") + connection.lastError();
        return result;
    }
    result.lines = 1;
    result.written = 1;
    result.count = 1;
    return result;
}

} // namespace tesmarin
