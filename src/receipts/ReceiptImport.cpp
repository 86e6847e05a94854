#include "receipts/ReceiptImport.h"

#include "core/Clock.h"
#include "core/FileErrorText.h"
#include "core/SaveFileCommit.h"
#include "core/TextFileReader.h"
#include "core/TextHelpers.h"
#include "db/ClinicStoreRows.h"
#include "db/ClinicStores.h"
#include "db/DbError.h"
#include "db/InputCheck.h"
#include "db/MasterRecords.h"
#include "db/MasterStore.h"
#include "db/RetriedWrites.h"
#include "patients/ReceiptFileVerdict.h"
#include "patients/ReceiptPatientRows.h"
#include "receipts/ReceiptKeyCheck.h"
#include "receipts/ReceiptSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <tuple>
#include <variant>
#include <vector>

namespace tesmarin {

namespace {

// A row of the file to store, with the line of the RE record of its receipt.
struct PendingRow {
    std::variant<PatientRecord, TargetReceiptRecord> values;
    qint64 line = 0;
};

// What the writes of a batch's rows did.
struct ReceiptBatchWrite {
    BoundedWriteEnd end;
    int patients = 0;
    int targets = 0;
    int staged = 0; // of the targets, those kept apart until the import completes
    std::vector<std::pair<const PendingRow*, QString>> refusals; // in file order, with the engine's text
};

// Stores the rows of a batch of receipts in one unit of the import's
// transaction, tried again while it meets another workstation's work. The
// patients go first in chart-number order, then the targets in key order (rows of the
// same key in the file's order, so the last one still wins): workstations
// that store the same rows at once then take them in the same order, so
// none can hold a row that another needs while it waits for one that the
// other holds. A refused row changes nothing and the batch goes on; nothing
// stays unless the transaction is committed.
//
// newMonths says of each month (month and payer kind) the import has
// written to whether it was new: neither a KNJINF row nor a header when the
// import came to it; the first batch with a month not yet in it looks the
// month up. A target of a new month is a plain insert into KNJINF: the
// month's rows are new (the import lock keeps other imports out), and an
// insert does not first look for the row it would replace. When the key is
// there all the same (a receipt repeated in the file, a row that another
// workstation added meanwhile) the failed insert leaves nothing behind and
// the row is replaced as any other. A target of a month that was there goes
// to the import's staging table (KNJINF_NEW, rows of this connection only),
// replacing a row of the same key there: the month's stored rows and header
// stay as they are until the import completes (commitImport), so an
// import that stops leaves them as they were.
//
// clearStaging empties the staging table first (the first batch of an
// import: nothing of an earlier import that stopped is carried over).
using TargetMonth = std::pair<QString, QString>;

QString stagingClearStatement() {
    return QStringLiteral("delete from \"%1\"").arg(QLatin1String(receiptStagingTable().name));
}

// Stages the stored row of a key (:month, :kind, :type, :chart) when the
// staging table has none of it.
QString keepStoredRowStatement() {
    const ColumnTable& columns = clinicrows::targetReceiptColumns();
    QStringList names;
    for (const QString& column : columns.columns)
        names.append(QLatin1Char('"') + column + QLatin1Char('"'));
    const QString key = QStringLiteral("\"SRYNGT\" = :month and \"SNSKBN\" = :kind and \"RECESBT\" = :type "
                                       "and \"PATIENT_NO\" = :chart");
    return QStringLiteral("insert into \"%1\" (%2) select %2 from \"%3\" where %4 and not exists (select 1 "
                          "from \"%1\" where %4)")
        .arg(QLatin1String(receiptStagingTable().name), names.join(QStringLiteral(", ")), columns.table, key);
}

const ColumnTable& stagedTargetColumns() {
    static const ColumnTable table = [] {
        ColumnTable staged = clinicrows::targetReceiptColumns();
        staged.table = QLatin1String(receiptStagingTable().name);
        return staged;
    }();
    return table;
}

// The import's transaction and its statements, prepared once: every batch,
// and the completion, is a unit of the transaction (writeWithRetries),
// committed or rolled back with the transaction and the statements kept
// open.
struct ReceiptWrites {
    ReceiptWrites(SqlConnection& connection, int lockTimeoutSeconds)
        : unit(connection, DirectTransaction::BoundedWait{lockTimeoutSeconds}),
          patientRows(unit, receiptPatientStoreStatement(), NullText::NullWhereAllowed),
          targetRows(unit, clinicrows::targetReceiptColumns().replaceStatement(), NullText::NullWhereAllowed),
          newTargetRows(unit, clinicrows::targetReceiptColumns().insertStatement(),
                        NullText::NullWhereAllowed),
          stagedTargetRows(unit, stagedTargetColumns().replaceStatement(), NullText::NullWhereAllowed),
          keepStoredRow(unit, keepStoredRowStatement(), NullText::NullWhereAllowed),
          monthTargets(
              unit,
              QStringLiteral("select 1 from rdb$database where exists (select 1 from \"KNJINF\" where "
                             "\"SRYNGT\" = :month and \"SNSKBN\" = :kind) or exists (select 1 from "
                             "\"RECEHEADER\" where \"SRYNGT\" = :month and \"SNSKBN\" = :kind)"),
              NullText::NullWhereAllowed),
          emptyStaging(unit, stagingClearStatement()) {}
    DirectTransaction unit;
    DirectStatement patientRows;
    // Each row one "update or insert" of its key (or an insert, see
    // writeReceiptRows): replacing a row is one atomic statement, and a row
    // that another workstation stored a moment ago is replaced rather than
    // refused.
    DirectStatement targetRows;
    DirectStatement newTargetRows;
    DirectStatement stagedTargetRows;
    DirectStatement keepStoredRow;
    DirectStatement monthTargets;
    DirectStatement emptyStaging;
};

ReceiptBatchWrite writeReceiptRows(ReceiptWrites& writes, const BoundedWriteRetries& retries,
                                   const std::vector<PendingRow>& batch, bool clearStaging,
                                   std::map<TargetMonth, bool>& newMonths) {
    std::vector<const PendingRow*> rows;
    rows.reserve(batch.size());
    for (const PendingRow& row : batch)
        rows.push_back(&row);
    // The key as references into the row: the sort compares without
    // copying a text.
    static const QString none;
    const auto key = [](const PendingRow* row) {
        if (const auto* patient = std::get_if<PatientRecord>(&row->values))
            return std::tuple<int, const QString&, const QString&, const QString&, const QString&>(
                0, patient->PATIENT_NO, none, none, none);
        const auto& target = std::get<TargetReceiptRecord>(row->values);
        return std::tuple<int, const QString&, const QString&, const QString&, const QString&>(
            1, target.SRYNGT, target.SNSKBN, target.RECESBT, target.PATIENT_NO);
    };
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const PendingRow* a, const PendingRow* b) { return key(a) < key(b); });

    ReceiptBatchWrite written;
    DirectStatement& patientRows = writes.patientRows;
    DirectStatement& targetRows = writes.targetRows;
    DirectStatement& newTargetRows = writes.newTargetRows;
    DirectStatement& stagedTargetRows = writes.stagedTargetRows;
    DirectStatement& keepStoredRow = writes.keepStoredRow;
    DirectStatement& monthTargets = writes.monthTargets;
    written.end = writeWithRetries(writes.unit, retries, [&] {
        written.patients = 0;
        written.targets = 0;
        written.staged = 0;
        written.refusals.clear();
        if (clearStaging && !writes.emptyStaging.tryExecute(SqlParams{}))
            return BoundedWriteEnd::after(writes.emptyStaging);
        // Whether the target's month was new when the import came to it.
        auto monthIsNew = [&](const TargetReceiptRecord& target, bool& isNew) {
            const TargetMonth month{target.SRYNGT, target.SNSKBN};
            if (const auto known = newMonths.find(month); known != newMonths.end()) {
                isNew = known->second;
                return true;
            }
            qint64 found = 0;
            if (!readInteger(
                    monthTargets,
                    SqlParams{{QStringLiteral("month"), month.first}, {QStringLiteral("kind"), month.second}},
                    found))
                return false;
            isNew = found == 0;
            newMonths.emplace(month, isNew);
            return true;
        };
        for (const PendingRow* row : rows) {
            const auto* patient = std::get_if<PatientRecord>(&row->values);
            DirectStatement* statement = patient != nullptr ? &patientRows : &targetRows;
            bool stored = false;
            if (patient != nullptr) {
                stored = statement->tryExecuteInOrder(receiptPatientValues(*patient));
            } else {
                const TargetReceiptRecord& target = std::get<TargetReceiptRecord>(row->values);
                bool newMonth = false;
                if (!monthIsNew(target, newMonth))
                    return BoundedWriteEnd::after(monthTargets);
                const SqlParams params = clinicrows::targetReceiptInsertParams(target);
                if (!newMonth) {
                    statement = &stagedTargetRows;
                    stored = statement->tryExecute(params);
                    // A refused row keeps the stored row of its key: it is
                    // staged as it is, unless a row of the file holds the
                    // key already.
                    if (!stored && statement->failure() == WriteFailure::Refused &&
                        !keepStoredRow.tryExecute(SqlParams{{QStringLiteral("month"), target.SRYNGT},
                                                            {QStringLiteral("kind"), target.SNSKBN},
                                                            {QStringLiteral("type"), target.RECESBT},
                                                            {QStringLiteral("chart"), target.PATIENT_NO}}))
                        return BoundedWriteEnd::after(keepStoredRow);
                } else {
                    statement = &newTargetRows;
                    stored = statement->tryExecute(params);
                    if (!stored && statement->failure() == WriteFailure::DuplicateKey) {
                        statement = &targetRows;
                        stored = statement->tryExecute(params);
                    }
                }
            }
            if (stored) {
                ++(patient != nullptr ? written.patients : written.targets);
                if (statement == &stagedTargetRows)
                    ++written.staged;
                continue;
            }
            if (statement->failure() != WriteFailure::Refused)
                return BoundedWriteEnd::after(*statement);
            written.refusals.emplace_back(row, statement->error());
        }
        return BoundedWriteEnd{};
    });
    std::sort(written.refusals.begin(), written.refusals.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return written;
}

// Completes an import in one transaction, tried again while it meets
// another workstation's work: with replaceMonth the file's month loses its
// stored rows (the file replaces the month as a whole); the staged rows
// replace the stored rows of their keys; the staging table is emptied; the
// header, when given, replaces the month's. Nothing changes unless all of
// it is committed, so a month stays as it was until then. One statement
// each, so that another workstation storing the same month at once meets
// the rows rather than a gap between a delete and an insert; empty texts of
// the header stored as the clinic's other writes store them ('').
BoundedWriteEnd commitImport(ReceiptWrites& writes, const BoundedWriteRetries& retries,
                             const ReceiptMonthRecord* header, bool replaceMonth) {
    static const QString mergeStaged = [] {
        const ColumnTable& columns = clinicrows::targetReceiptColumns();
        QStringList matches;
        for (const QString& key : columns.keyColumns)
            matches.append(QStringLiteral("k.\"%1\" = n.\"%1\"").arg(key));
        QStringList updates;
        QStringList names;
        QStringList values;
        for (const QString& column : columns.columns) {
            if (!columns.keyColumns.contains(column))
                updates.append(QStringLiteral("k.\"%1\" = n.\"%1\"").arg(column));
            names.append(QStringLiteral("\"%1\"").arg(column));
            values.append(QStringLiteral("n.\"%1\"").arg(column));
        }
        return QStringLiteral("merge into \"%1\" k using \"%2\" n on %3 when matched then update set %4 "
                              "when not matched then insert (%5) values (%6)")
            .arg(columns.table, stagedTargetColumns().table, matches.join(QStringLiteral(" and ")),
                 updates.join(QStringLiteral(", ")), names.join(QStringLiteral(", ")),
                 values.join(QStringLiteral(", ")));
    }();
    // Prepared once for the attempts of the unit.
    DirectTransaction& unit = writes.unit;
    std::optional<DirectStatement> monthRows;
    std::optional<DirectStatement> headerRow;
    std::optional<DirectStatement> staged;
    try {
        staged.emplace(unit, mergeStaged, NullText::NullWhereAllowed);
        if (header != nullptr && replaceMonth)
            monthRows.emplace(
                unit,
                QStringLiteral("delete from \"KNJINF\" where \"SRYNGT\" = :month and \"SNSKBN\" "
                               "= :kind"),
                NullText::NullWhereAllowed);
        if (header != nullptr)
            headerRow.emplace(unit, clinicrows::receHeaderColumns().replaceStatement(), NullText::Empty);
    } catch (const DbError& error) {
        return {BoundedWriteEnd::Kind::Failed, error.reasonOrMessage()};
    }
    return writeWithRetries(unit, retries, [&] {
        if (monthRows.has_value() &&
            !monthRows->tryExecute(SqlParams{{QStringLiteral("month"), header->SRYNGT},
                                             {QStringLiteral("kind"), header->SNSKBN}}))
            return BoundedWriteEnd::after(*monthRows);
        if (!staged->tryExecute(SqlParams{}))
            return BoundedWriteEnd::after(*staged);
        if (!writes.emptyStaging.tryExecute(SqlParams{}))
            return BoundedWriteEnd::after(writes.emptyStaging);
        if (headerRow.has_value() && !headerRow->tryExecute(clinicrows::receHeaderInsertParams(*header)))
            return BoundedWriteEnd::after(*headerRow);
        return BoundedWriteEnd{};
    });
}

bool isRecordKind(const QStringList& fields, const char* kind) {
    return fields.value(0).trimmed() == QLatin1String(kind);
}

// Copies the file over an older copy, never leaving a half-written copy.
QString copyReceiptFile(const QString& source, const QString& target) {
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("フォルダを作成できません: ") + folder;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fileErrorReason(in);
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return fileErrorReason(out);
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return fileErrorReason(in);
        if (out.write(chunk) != chunk.size())
            return fileErrorReason(out);
    }
    // On a full disk the older copy stays as it was.
    return commitSaveFile(out);
}

} // namespace

ReceiptImporter::ReceiptImporter(ClinicStores& clinic, MasterStore& master)
    : ReceiptFileImporter(clinic, master, QStringLiteral("レセプト取込")) {}

void ReceiptImporter::loadCodeLists() {
    OmitCodeRecords omit;
    m_master.listOmitCodes(omit);
    m_codes = ReceiptCodeLists();
    for (const OmitCodeRecord& row : omit) {
        const QString code = row.SRYCD.trimmed();
        if (code.isEmpty())
            continue;
        m_codes.omit.insert(code);
        if (row.SSKBN == 1)
            m_codes.alreadyBilled.insert(code);
    }
    m_codesLoaded = true;
}

ReceiptImportResult ReceiptImporter::importReceiptFile(const QString& file) {
    ReceiptImportResult result;
    result.file = file;
    TextFileReader reader(file, TextFileReader::Encoding::Detect, m_maxLineBytes);
    if (!reader.open()) {
        result.openError = reader.error();
        result.fileRefused = reader.refused();
        return result;
    }
    if (const QString problem = receiptFileProblem(reader); !problem.isEmpty()) {
        result.openError = fileRefusedMessage(file, problem);
        result.fileRefused = true;
        return result;
    }
    result.opened = true;
    result.utf8 = reader.isUtf8();
    // A failure of the master database while the rows are read stops the
    // import as a failure of the clinic database does: what was committed
    // stays, and the result says how far it got.
    QString masterFailure;
    auto masterFailed = [&](const DbError& error) {
        masterFailure = QStringLiteral("マスターデータベースを読めません: ") + error.reasonOrMessage();
    };
    ReceiptFileImportRun run(*this, result);
    try {
        if (!m_codesLoaded)
            loadCodeLists();
    } catch (const DbError& error) {
        masterFailed(error);
        run.stop(masterFailure, FailureText::OwnMessage);
        return result;
    }
    SqlConnection& connection = m_clinic.connection();
    // Imports of receipt files on other workstations are waited for: they
    // write the same rows, and the month's rows must come from one file.
    if (!run.takeTurn())
        return result;

    QHash<QString, int> kinds;
    auto diseaseKind = [&](const QString& code) {
        auto found = kinds.constFind(code);
        if (found == kinds.constEnd()) {
            DiseaseRecord disease;
            int kind = 0;
            try {
                kind = m_master.findDisease(code, QStringLiteral("1"), disease) ? disease.SSKBN : 0;
            } catch (const DbError& error) {
                // The receipt being read is not stored; see below.
                masterFailed(error);
                return 0;
            }
            found = kinds.insert(code, kind);
        }
        return *found;
    };
    // The rows of the receipts read; the line of the last line read and of
    // the RE record of the receipt being read.
    std::deque<PendingRow> pending;
    qint64 lastLine = 0;
    qint64 receiptLine = 0;
    ReceiptSummaryBuilder builder(diseaseKind, m_codes);
    builder.setNow(Clock::now());
    // A patient comes with its RE record; a target when its receipt ends.
    builder.setPatientSink([&](const PatientRecord& patient) { pending.push_back({patient, lastLine}); });
    builder.setTargetSink([&](const TargetReceiptRecord& row) { pending.push_back({row, receiptLine}); });

    std::vector<PendingRow> batch;
    // The import's transaction and statements, prepared with the first batch.
    std::optional<ReceiptWrites> writes;
    bool stagingCleared = false;
    int stagedTargets = 0;
    std::map<TargetMonth, bool> newMonths;
    // Moves the pending rows into the batch; with untilPatient the rows of
    // the receipt that starts now stay for the next batch.
    auto take = [&](bool untilPatient) {
        while (!pending.empty()) {
            if (untilPatient && std::holds_alternative<PatientRecord>(pending.front().values))
                return;
            batch.push_back(std::move(pending.front()));
            pending.pop_front();
        }
    };
    bool more = true;
    // One list for every line, so that its room is allocated once.
    QStringList fields;
    while (more && !result.databaseFailed && !result.cancelled) {
        batch.clear();
        int committedReceipts = result.committedReceipts;
        qint64 committedLine = result.committedLine;
        // Rows still pending from the receipt that ended the last batch.
        take(false);
        for (;;) {
            const TextFileReader::Status status = reader.nextFields(fields);
            if (status == TextFileReader::Status::End) {
                builder.finish();
                more = false;
                take(false);
                committedReceipts = builder.receipts();
                committedLine = reader.lineNumber();
                break;
            }
            if (status == TextFileReader::Status::Error) {
                // What was read is kept; the header is not written.
                result.readFailed = true;
                result.readError = reader.error();
                more = false;
                break;
            }
            lastLine = reader.lineNumber();
            if (status == TextFileReader::Status::TooLong) {
                builder.skipLine(
                    lastLine,
                    QStringLiteral("1行が長すぎます（%1バイトを超えています）").arg(reader.maxLineBytes()));
                continue;
            }
            const bool receiptStarts = isRecordKind(fields, "RE");
            builder.record(fields, lastLine);
            if (!masterFailure.isEmpty())
                break;
            if (receiptStarts) {
                receiptLine = lastLine;
                if (const auto& report = progress())
                    report(builder.receipts());
                // The receipt before this one is complete.
                if (builder.receipts() - 1 - result.committedReceipts >= batchSize()) {
                    take(true);
                    committedReceipts = builder.receipts() - 1;
                    committedLine = lastLine - 1;
                    break;
                }
            }
            take(false);
        }

        if (!masterFailure.isEmpty()) {
            // The rows of this batch are not stored: the receipts read since
            // the last commit may carry a kind the master could not give.
            run.stop(masterFailure, FailureText::OwnMessage);
            break;
        }
        if (!writes.has_value()) {
            try {
                writes.emplace(connection, retries().lockTimeoutSeconds);
            } catch (const DbError& error) {
                run.stop(error.reasonOrMessage());
                break;
            }
        }
        const ReceiptBatchWrite written =
            writeReceiptRows(*writes, retries(), batch, !stagingCleared, newMonths);
        if (written.end.committed()) {
            stagingCleared = true;
            result.targets += written.targets;
            stagedTargets += written.staged;
            result.patients += written.patients;
            result.committedReceipts = committedReceipts;
            result.committedLine = committedLine;
            for (const auto& [row, engineText] : written.refusals) {
                const bool logged = run.logRefusal(row->line, engineText);
                // The reason in Japanese with the line of the receipt.
                run.countRefusal(lineProblem(row->line, databaseRefusalMessage(engineText, logged)));
                // A full disk refuses every row that follows: the import stops.
                if (isDiskFull(engineText) && !result.databaseFailed) {
                    result.databaseFailed = true;
                    result.databaseError = databaseRefusalMessage(engineText, logged);
                }
            }
            // Between two transactions: a stop keeps what is committed.
            run.stoppedBetweenBatches(more);
        } else {
            // Stopped while waiting for another workstation's rows (the
            // batch stays undone), another workstation kept the rows busy
            // through every attempt, or the database failed (a lost
            // connection, a full disk).
            run.stopAfter(written.end);
        }
    }
    result.receipts = builder.receipts();
    result.header = builder.header();
    result.skipped = builder.skipped();
    result.skippedCount = builder.skippedCount();

    // Whether the file's month had rows or a header before: they stay as
    // they were unless the import completes.
    const TargetMonth fileMonth{result.header.SRYNGT, result.header.SNSKBN};
    const auto looked = newMonths.find(fileMonth);
    const bool fileMonthNew = looked != newMonths.end() && looked->second;
    result.monthKept = builder.hasHeader() && !fileMonthNew;
    // The staged rows go when the import does not complete; a failure here
    // leaves them to the end of the connection, which drops them (and the
    // next import empties the table first).
    // Done in a transaction of its own, after the import's has ended (it
    // may have met a connection that is gone).
    auto discardStaged = [&connection, &writes] {
        writes.reset();
        writeWithRetries(connection, {1, 1}, [](DirectTransaction& unit) {
            DirectStatement emptyStaging(unit, stagingClearStatement());
            return emptyStaging.tryExecute(SqlParams{}) ? BoundedWriteEnd{}
                                                        : BoundedWriteEnd::after(emptyStaging);
        });
    };
    if (!result.complete()) {
        result.headerProblem = QStringLiteral("取込が途中で止まったため、集計は登録していません");
        discardStaged();
        return result;
    }
    if (!builder.hasHeader()) {
        result.noClaimMonthReceipts = builder.hasClaim();
        result.headerProblem =
            result.noClaimMonthReceipts
                ? QStringLiteral(
                      "請求年月 %1 の診療分（当月または前月）のレセプトがないため、月の集計は登録して"
                      "いません（返戻分のみ、または0件のファイルです）")
                      .arg(builder.claimMonth())
                : QStringLiteral("請求年月（IR）または保険者区分が読めないため、集計は登録していません");
    } else {
        const QDateTime now = Clock::now();
        result.header.RDATE = stampDate(now);
        result.header.RTIME = stampTime(now);
    }
    const BoundedWriteEnd end =
        commitImport(*writes, retries(), builder.hasHeader() ? &result.header : nullptr, result.monthKept);
    if (!end.committed()) {
        // Nothing of the staged months changed; no header, no copy.
        run.stopAfter(end);
        result.targets -= stagedTargets;
        result.headerProblem = QStringLiteral("取込が途中で止まったため、集計は登録していません");
        discardStaged();
        return result;
    }
    result.headerWritten = builder.hasHeader();
    // The copy follows the rows it describes (the detail view reads it).
    const QString copyName = result.header.FNAME_1 + result.header.FNAME_2 + result.header.FNAME_3;
    if (result.headerWritten && !copyName.isEmpty()) {
        result.storedCopy = storedReceiptFilePath(copyName);
        result.copyError = copyReceiptFile(file, result.storedCopy);
    }
    return result;
}

QString receiptImportMessage(const ReceiptImportResult& result) {
    if (result.fileRefused)
        return QStringLiteral("レセ電データを取り込めません。何も登録していません。\n") + result.openError;
    if (!result.opened)
        return QStringLiteral("レセ電データを開けません。\n") + result.openError;
    if (result.otherImportRunning)
        return otherImportRunningMessage(result.waitedSeconds);
    QStringList parts;
    // How far a stopped import got, and what it left of the file's month.
    QString stored = QStringLiteral("登録済み: %1件目のレセプトまで（ファイルの%2行目まで）")
                         .arg(result.committedReceipts)
                         .arg(result.committedLine);
    QString month;
    if (!result.header.SRYNGT.isEmpty()) {
        if (result.monthKept) {
            stored = QStringLiteral("患者の登録済み: %1件目のレセプトまで（ファイルの%2行目まで）")
                         .arg(result.committedReceipts)
                         .arg(result.committedLine);
            month = QStringLiteral("\n診療月 %1 のレセプトと集計は、取込前のまま残しています。")
                        .arg(result.header.SRYNGT);
        } else {
            month = QStringLiteral("\n診療月 %1 の集計は登録していないため、この月は一覧に表示されません。"
                                   "もう一度取り込んでください。")
                        .arg(result.header.SRYNGT);
        }
    }
    if (result.cancelled)
        parts.append(result.committedReceipts > 0
                         ? QStringLiteral("キャンセルしたため、取込を途中で中止しました。\n") + stored + month
                         : QStringLiteral("キャンセルしたため、取込を中止しました。何も登録していません。"));
    if (result.databaseFailed)
        parts.append(QStringLiteral("データベースのエラーのため、取込を途中で中止しました。\n") + stored +
                     month + QStringLiteral("\n") + result.databaseError);
    if (result.readFailed)
        parts.append(QStringLiteral("ファイルを最後まで読めませんでした（%1件目のレセプトまで登録）。")
                         .arg(result.committedReceipts) +
                     month + QStringLiteral("\n") + result.readError);
    if (result.refused > 0)
        parts.append(QStringLiteral("登録できなかった行が%1件あります。\n").arg(result.refused) +
                     result.refusedReason);
    if (result.skippedCount > 0) {
        QString text = QStringLiteral("読み飛ばした行が%1行あります。").arg(result.skippedCount);
        const int shown = int(std::min<qsizetype>(result.skipped.size(), 10));
        for (int i = 0; i < shown; ++i)
            text += QStringLiteral("\n%1行目: ").arg(result.skipped.at(i).line) + result.skipped.at(i).reason;
        if (result.skippedCount > shown)
            text += QStringLiteral("\nほか%1行").arg(result.skippedCount - shown);
        parts.append(text);
    }
    if (result.complete() && !result.headerWritten && !result.headerProblem.isEmpty())
        parts.append(result.headerProblem);
    if (!result.copyError.isEmpty())
        parts.append(QStringLiteral("レセ電データの控えを保存できません: ") + result.storedCopy +
                     QStringLiteral("\n") + result.copyError);
    return parts.join(QStringLiteral("\n\n"));
}

ImportClosing receiptImportClosing(const ReceiptImportResult& result) {
    const bool complete = result.complete();
    return receiptFileImportClosing(result, complete, receiptImportMessage(result),
                                    QStringLiteral("レセ電データの取込が終わりました。"),
                                    QStringLiteral("対象レセプト %1件、患者 %2件")
                                        .arg(groupDigits(result.targets), groupDigits(result.patients)),
                                    countWithUnit(result.skippedCount, QStringLiteral("行")),
                                    complete || result.cancelled ? MessageIcon::Warning : MessageIcon::Error);
}

} // namespace tesmarin
