#include "master/MasterLoader.h"

#include "core/Clock.h"
#include "core/Errors.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/TextFileReader.h"
#include "core/TextHelpers.h"
#include "db/DbError.h"
#include "db/FBDataAccess.h"
#include "db/InputCheck.h"
#include "db/MSTDataAccess.h"
#include "db/TableDefinitions.h"
#include "db/Teikei2024Rows.h"
#include "master/BatchWriter.h"
#include "master/MasterFile.h"

#include <QHash>
#include <QSet>
#include <utility>

namespace tesmarin {

namespace {

enum class RowOutcome {
    Added,    // a new row was stored
    Replaced, // a row replaced the rows of its key
    LeftOut,  // left out by the loader's rules ("ZZZ", another kind, present already)
    Skipped,  // cannot be a row of the table; described in the result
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

// TKSKBN from the special-disease class of the disease file.
QString specialDiseaseClass(const QString& source) {
    static const QHash<QString, QString> classes = {
        {QStringLiteral("3"), QStringLiteral("1")}, {QStringLiteral("4"), QStringLiteral("2")},
        {QStringLiteral("5"), QStringLiteral("3")}, {QStringLiteral("7"), QStringLiteral("4")},
        {QStringLiteral("8"), QStringLiteral("5")}, {QStringLiteral("9"), QStringLiteral("6")},
    };
    return classes.value(source.trimmed());
}

void noteSkipped(MasterLoadResult& result, qint64 lineNumber, const QString& problem) {
    ++result.skipped;
    if (result.skippedLines.size() < LineProblems::describedLimit)
        result.skippedLines.append(lineProblem(lineNumber, problem));
}

// Runs the lines of one file through a row handler, writing in batches.
class FileLoad {
public:
    using Handler = std::function<RowOutcome(const QStringList& fields, BatchWriter::Statements& statements,
                                             QString& problem)>;

    FileLoad(const QString& path, const MasterProgress& progress) : m_reader(path), m_progress(progress) {}

    bool open(MasterLoadResult& result) {
        if (m_reader.open())
            return true;
        result.error = m_reader.error();
        return false;
    }

    // Reads the file to its end (or to the first row that the database
    // refuses). skipFirstLine leaves out a header line.
    void run(SqlConnection& connection, int rowsPerTransaction, bool skipFirstLine, const Handler& handler,
             MasterLoadResult& result) {
        if (!connection.isOpen()) {
            result.error = DbError(connection.label(), connection.openError()).message();
            return;
        }
        qint64 pendingAdded = 0;
        qint64 pendingReplaced = 0;
        QStringList fields;
        BatchWriter writer(connection, rowsPerTransaction);
        const BatchWriter::Outcome outcome = writer.run(
            [&](BatchWriter::Statements& statements) {
                const TextFileReader::Status status = m_reader.nextFields(fields);
                if (status == TextFileReader::Status::End || status == TextFileReader::Status::Error)
                    return false;
                ++result.lines;
                if (skipFirstLine && m_reader.lineNumber() == 1) {
                    ++result.leftOut;
                } else if (status == TextFileReader::Status::TooLong) {
                    noteSkipped(result, m_reader.lineNumber(), tooLongLineProblem(m_reader.maxLineBytes()));
                } else {
                    QString problem;
                    switch (handler(fields, statements, problem)) {
                    case RowOutcome::Added:
                        ++pendingAdded;
                        break;
                    case RowOutcome::Replaced:
                        ++pendingReplaced;
                        break;
                    case RowOutcome::LeftOut:
                        ++result.leftOut;
                        break;
                    case RowOutcome::Skipped:
                        noteSkipped(result, m_reader.lineNumber(), problem);
                        break;
                    }
                }
                if (m_progress)
                    m_progress(result.lines);
                return true;
            },
            [&] {
                result.written += pendingAdded + pendingReplaced;
                result.replaced += pendingReplaced;
                pendingAdded = 0;
                pendingReplaced = 0;
            });
        if (!m_reader.error().isEmpty()) {
            result.error = m_reader.error();
        } else if (outcome.commitFailed) {
            logDatabaseRefusal(m_reader.path() + QStringLiteral(" %1 行目まで").arg(m_reader.lineNumber()),
                               outcome.error);
            result.error = QStringLiteral("%1 行目までの登録を確定できません: %2\n理由: %3")
                               .arg(m_reader.lineNumber())
                               .arg(m_reader.path(), databaseRefusalMessage(outcome.error));
        } else if (!outcome.error.isEmpty()) {
            logDatabaseRefusal(m_reader.path() + QStringLiteral(" %1 行目").arg(m_reader.lineNumber()),
                               outcome.error);
            result.error = QStringLiteral("%1 行目を登録できません: %2\n理由: %3")
                               .arg(m_reader.lineNumber())
                               .arg(m_reader.path(), databaseRefusalMessage(outcome.error));
        }
    }

private:
    TextFileReader m_reader;
    const MasterProgress& m_progress;
};

// Reads position 0 (trimmed) of every line of a disease-kind list file.
// Lines without a usable code are passed over: a code that is not in the
// list only leaves its disease without a kind.
bool readCodeList(const QString& path, const QString& what, QSet<QString>& codes, QString& error) {
    if (path.trimmed().isEmpty()) {
        error = what + QStringLiteral("が指定されていません");
        return false;
    }
    TextFileReader reader(path);
    if (!reader.open()) {
        error = reader.error();
        return false;
    }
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
    const ColumnWidths widths = ColumnWidths::master("tbl_byomei");
    load.run(
        m_master.connection(), m_rowsPerTransaction, false,
        [&](const QStringList& fields, BatchWriter::Statements& statements, QString& problem) {
            TByomei record;
            record.BYOMEICD = fieldAt(fields, 0);
            record.BYOMEI = fieldAt(fields, 1);
            if (record.BYOMEI.startsWith(QLatin1String("ZZZ")))
                return RowOutcome::LeftOut;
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
            // A blank code would delete every disease (the delete goes by
            // code alone).
            FieldCheck check(widths);
            check.key(QStringLiteral("病名コード"), "BYOMEICD", record.BYOMEICD)
                .text(QStringLiteral("病名"), "BYOMEI", record.BYOMEI)
                .text(QStringLiteral("日付"), "HDATE", record.HDATE);
            if (!check.ok()) {
                problem = check.problem();
                return RowOutcome::Skipped;
            }
            const int replaced = statements.change(mststatements::deleteByomei(),
                                                   {{QStringLiteral("sData1"), record.BYOMEICD}});
            statements.exec(mststatements::insertByomei(), mststatements::byomeiParams(record));
            return replaced > 0 ? RowOutcome::Replaced : RowOutcome::Added;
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
    const ColumnWidths widths = ColumnWidths::master("tbl_byomei");
    load.run(
        m_master.connection(), m_rowsPerTransaction, false,
        [&](const QStringList& fields, BatchWriter::Statements& statements, QString& problem) {
            TByomei record;
            record.BYOMEICD = fieldAt(fields, 2);
            record.BYOMEI = fieldAt(fields, 6);
            record.KBN = QStringLiteral("2");
            record.HDATE = QStringLiteral("");
            record.TKSKBN = QStringLiteral("");
            record.SSKBN = 0;
            record.RDATE = stamp.date;
            record.UDATE = stamp.date;
            record.UTIME = stamp.time;
            FieldCheck check(widths);
            check.key(QStringLiteral("修飾語コード"), "BYOMEICD", record.BYOMEICD)
                .text(QStringLiteral("修飾語"), "BYOMEI", record.BYOMEI);
            if (!check.ok()) {
                problem = check.problem();
                return RowOutcome::Skipped;
            }
            // The row of the same code and kind is replaced, so the load works
            // over the default master and again over its own earlier load.
            const int removed =
                statements.change(deleteByomeiOfKind, {{QStringLiteral("sData1"), record.BYOMEICD},
                                                       {QStringLiteral("sData2"), record.KBN}});
            statements.exec(mststatements::insertByomei(), mststatements::byomeiParams(record));
            return removed > 0 ? RowOutcome::Replaced : RowOutcome::Added;
            statements.exec(mststatements::insertByomei(), mststatements::byomeiParams(record));
            return RowOutcome::Added;
        },
        result);
    finish(result, titleCsvSet(), file, false);
    return result;
}

namespace {
// Empty when the record can be a row of tbl_srymst; otherwise why not.
QString sryMstProblem(const ColumnWidths& widths, const TSryMst& record) {
    FieldCheck check(widths);
    check.key(QStringLiteral("コード"), "SRYCD", record.SRYCD)
        .key(QStringLiteral("開始日"), "STRDATE", record.STRDATE)
        .key(QStringLiteral("終了日"), "ENDDATE", record.ENDDATE)
        .text(QStringLiteral("名称"), "NAME", record.NAME)
        .text(QStringLiteral("カナ名称"), "KANANAME", record.KANANAME)
        .text(QStringLiteral("単位名"), "TANINAME", record.TANINAME)
        .text(QStringLiteral("点数"), "TNS", record.TNS)
        .text(QStringLiteral("薬価基準コード"), "YAKAKJNCD", record.YAKAKJNCD)
        .text(QStringLiteral("診療区分"), "SRYKBN", record.SRYKBN);
    return check.problem();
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
    const ColumnWidths widths = ColumnWidths::master("tbl_srymst");
    const QString firstDate = QStringLiteral("20120401");
    load.run(
        m_master.connection(), m_rowsPerTransaction, true,
        [&](const QStringList& fields, BatchWriter::Statements& statements, QString& problem) {
            TSryMst record;
            record.SRYCD = fieldAt(fields, 0).trimmed();
            record.STRDATE = fieldAt(fields, 1).trimmed();
            // The code and its period are the key; a line holding a code
            // alone is no row (an empty start date would become the first
            // date below).
            if (isBlank(record.STRDATE)) {
                problem = QStringLiteral("開始日がありません");
                return RowOutcome::Skipped;
            }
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
            problem = sryMstProblem(widths, record);
            if (!problem.isEmpty())
                return RowOutcome::Skipped;
            QSqlQuery& present = statements.select(mststatements::sryMstKeyExists(), keyParams(record));
            const bool exists = present.next();
            present.finish();
            if (exists)
                return RowOutcome::LeftOut;
            statements.exec(mststatements::insertSryMst(), mststatements::sryMstParams(record));
            return RowOutcome::Added;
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
    const ColumnWidths widths = ColumnWidths::master("tbl_srymst");
    const QString openStart = QStringLiteral("00000000");
    const QString openEnd = QStringLiteral("99999999");
    load.run(
        m_master.connection(), m_rowsPerTransaction, false,
        [&](const QStringList& fields, BatchWriter::Statements& statements, QString& problem) {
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
                if (isBlank(fieldAt(fields, 2)) && isBlank(fieldAt(fields, 3)) &&
                    isBlank(fieldAt(fields, 4))) {
                    problem = QStringLiteral("コードがありません");
                    return RowOutcome::Skipped;
                }
                record.SRYCD = GetSryCd(fieldAt(fields, 2), fieldAt(fields, 3), fieldAt(fields, 4));
                record.NAME = fieldAt(fields, 6);
                record.KANANAME = StrConv(fieldAt(fields, 8), kStrConvWide);
                int* const embedded[] = {&record.STR1, &record.MJIS1, &record.STR2, &record.MJIS2,
                                         &record.STR3, &record.MJIS3, &record.STR4, &record.MJIS4,
                                         &record.STR5, &record.MJIS5};
                for (int i = 0; i < 10; ++i)
                    *embedded[i] = numberOrZero(fieldAt(fields, 9 + i));
            } else {
                // Records of other kinds are not for this table.
                return RowOutcome::LeftOut;
            }
            stampSryMst(record, stamp);
            problem = sryMstProblem(widths, record);
            if (!problem.isEmpty())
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
                return RowOutcome::LeftOut;
            statements.exec(mststatements::insertSryMst(), mststatements::sryMstParams(record));
            return RowOutcome::Added;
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
    const ColumnWidths widths = ColumnWidths::master("tbl_omit");
    const int kind =
        file.contains(QStringLiteral("オンライン")) || file.contains(QStringLiteral("コロナ")) ? 2 : 1;
    load.run(
        m_master.connection(), m_rowsPerTransaction, false,
        [&](const QStringList& fields, BatchWriter::Statements& statements, QString& problem) {
            TOmit record;
            record.SRYCD = fieldAt(fields, 0);
            record.SSKBN = kind;
            record.RDATE = stamp.date;
            record.UDATE = stamp.date;
            record.UTIME = stamp.time;
            FieldCheck check(widths);
            check.key(QStringLiteral("除外コード"), "SRYCD", record.SRYCD);
            if (!check.ok()) {
                problem = check.problem();
                return RowOutcome::Skipped;
            }
            const int replaced =
                statements.change(mststatements::deleteOmit(), {{QStringLiteral("sData1"), record.SRYCD}});
            statements.exec(mststatements::insertOmit(), mststatements::omitParams(record));
            return replaced > 0 ? RowOutcome::Replaced : RowOutcome::Added;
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
    TextFileReader reader(file);
    if (!reader.open()) {
        result.error = reader.error();
        return result;
    }
    const Stamp stamp = stampNow();
    const ColumnWidths widths = ColumnWidths::clinic("TEIKEI");
    // Keys written by this load: a key repeated in the file is reported,
    // a key present from before (an earlier load; the clinic may have edited
    // the phrase since) is left as it is.
    QSet<QPair<QString, int>> writtenKeys;
    QStringList fields;
    for (;;) {
        const TextFileReader::Status status = reader.nextFields(fields);
        if (status == TextFileReader::Status::End || status == TextFileReader::Status::Error)
            break;
        ++result.lines;
        if (status == TextFileReader::Status::TooLong) {
            noteSkipped(result, reader.lineNumber(), tooLongLineProblem(reader.maxLineBytes()));
        } else if (fieldAt(fields, 2).isEmpty()) {
            ++result.leftOut;
        } else {
            TTeikei record;
            record.NAIYO = fieldAt(fields, 2);
            record.TK_KBN = fieldAt(fields, 0);
            record.RDATE = stamp.date;
            record.RTIME = stamp.time;
            FieldCheck check(widths);
            check.key(QStringLiteral("区分"), "TK_KBN", record.TK_KBN)
                .integer(QStringLiteral("番号"), fieldAt(fields, 1), 1, largestNumber, record.TK_CD)
                .text(QStringLiteral("定型文"), "NAIYO", record.NAIYO);
            bool presentBefore = false;
            if (check.ok()) {
                const QPair<QString, int> key{record.TK_KBN, record.TK_CD};
                TTeikei present = record;
                if (writtenKeys.contains(key))
                    check.fail(QStringLiteral("区分 %1 の番号 %2 の定型文はすでに登録されています")
                                   .arg(record.TK_KBN)
                                   .arg(record.TK_CD));
                else
                    presentBefore = m_clinic->IFGetTeikei(present);
            }
            if (presentBefore) {
                ++result.leftOut;
            } else if (!check.ok()) {
                noteSkipped(result, reader.lineNumber(), check.problem());
            } else if (m_clinic->IFInsTeikei(record)) {
                writtenKeys.insert({record.TK_KBN, record.TK_CD});
                ++result.written;
            } else { // the engine's text is in SYSTEM.log already
                noteSkipped(result, reader.lineNumber(),
                            QStringLiteral("登録できません: ") +
                                databaseRefusalMessage(m_clinic->connection().lastError()));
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
    const ColumnWidths widths = ColumnWidths::master("TEIKEI2024");
    const QString maxStatement = QStringLiteral(
        "SELECT max(\"TK_CD\") FROM \"TEIKEI2024\" WHERE \"TK_KBN\"=:sData1 AND \"TK_KBN2\"=:sData2");
    const QString presentStatement =
        QStringLiteral("SELECT 1 FROM \"TEIKEI2024\" WHERE \"TK_KBN\"=:sData1 AND \"TK_KBN2\"=:sData2 AND "
                       "\"NAIYO\"=:sData3");
    load.run(
        m_master.connection(), m_rowsPerTransaction, false,
        [&](const QStringList& fields, BatchWriter::Statements& statements, QString& problem) {
            TTeikei2024 record;
            record.NAIYO = fieldAt(fields, 3).trimmed();
            if (record.NAIYO.isEmpty())
                return RowOutcome::LeftOut;
            record.NUM = fieldAt(fields, 2).trimmed();
            record.UKBN = 0;
            record.RDATE = stamp.date;
            record.RTIME = stamp.time;
            FieldCheck check(widths);
            check.integer(QStringLiteral("種類"), fieldAt(fields, 0), 1, largestNumber, record.TK_KBN)
                .integer(QStringLiteral("項目"), fieldAt(fields, 1), 1, largestNumber, record.TK_KBN2)
                .text(QStringLiteral("番号表示"), "NUM", record.NUM)
                .text(QStringLiteral("定型文"), "NAIYO", record.NAIYO);
            if (!check.ok()) {
                problem = check.problem();
                return RowOutcome::Skipped;
            }
            // A phrase already under its kind and subject (an earlier load of
            // the same file, the default master) is not added a second time.
            QSqlQuery& present =
                statements.select(presentStatement, {{QStringLiteral("sData1"), record.TK_KBN},
                                                     {QStringLiteral("sData2"), record.TK_KBN2},
                                                     {QStringLiteral("sData3"), record.NAIYO}});
            const bool alreadyThere = present.next();
            present.finish();
            if (alreadyThere)
                return RowOutcome::LeftOut;
            QSqlQuery& highest =
                statements.select(maxStatement, {{QStringLiteral("sData1"), record.TK_KBN},
                                                 {QStringLiteral("sData2"), record.TK_KBN2}});
            record.TK_CD = highest.next() && !highest.isNull(0) ? highest.value(0).toInt() + 1 : 1;
            highest.finish();
            statements.exec(teikei2024InsertStatement(), teikei2024InsertParams(record));
            return RowOutcome::Added;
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
    const ColumnWidths widths = ColumnWidths::master("tbl_mstmng");
    FieldCheck check(widths);
    check.key(QStringLiteral("バージョン"), "VERSION", record.VERSION);
    if (!check.ok()) {
        result.error = QStringLiteral("バージョンを登録できません: ") + check.problem();
        return result;
    }
    // The old row is replaced in one transaction, so a failed insert keeps it.
    const bool done = connection.inTransaction([&] {
        connection.changeUncommitted(mststatements::deleteMstMng());
        connection.changeUncommitted(mststatements::insertMstMng(), mststatements::mstMngParams(record));
        return true;
    });
    if (!done) {
        // The engine's text is in SYSTEM.log already.
        result.error = QStringLiteral("バージョンを登録できません\n理由: ") +
                       databaseRefusalMessage(connection.lastError());
        return result;
    }
    result.lines = 1;
    result.written = 1;
    result.count = 1;
    return result;
}

} // namespace tesmarin
