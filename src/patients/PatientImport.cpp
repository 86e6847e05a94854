#include "patients/PatientImport.h"

#include "core/Clock.h"
#include "core/DateHelpers.h"
#include "core/Errors.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/TextFileReader.h"
#include "core/TextHelpers.h"
#include "db/ClinicStores.h"
#include "db/DbError.h"
#include "db/MasterStore.h"
#include "db/RetriedWrites.h"
#include "patients/ReceiptFileVerdict.h"
#include "patients/ReceiptPatientRows.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <climits>
#include <iterator>
#include <optional>

namespace tesmarin {

// A patient read from an RE record, with the line it came from.
struct ReceiptPatientLine {
    PatientRecord patient;
    qint64 line = 0;
};

// A transaction of the import and its statement, prepared once: every batch
// is a unit of the transaction (writeWithRetries), committed or rolled back
// with the transaction and the statement kept open.
struct PatientWrites {
    PatientWrites(SqlConnection& connection, int lockTimeoutSeconds)
        : unit(connection, DirectTransaction::BoundedWait{lockTimeoutSeconds}),
          statement(unit, receiptPatientStoreStatement(), NullText::NullWhereAllowed) {}
    DirectTransaction unit;
    DirectStatement statement;
};

namespace {

// Main-disease kinds remembered per disease code. A file of endless distinct
// codes must not grow the memory without bound: past this many the
// remembered kinds are forgotten and looked up again.
constexpr qsizetype rememberedDiseaseKinds = 10000;

QString field(const QStringList& fields, int index) {
    return fields.value(index).trimmed();
}

// Reads the receipt file and hands out the patients to store, in file order.
class ReceiptPatientReader {
public:
    ReceiptPatientReader(TextFileReader& reader, MasterStore& master,
                         const std::function<void(int)>& progress, PatientImportResult& result)
        : m_reader(reader), m_master(master), m_progress(progress), m_result(result),
          m_patients(Clock::now()), m_patientWidths(ColumnWidths::clinic("PATIENT")),
          m_diseaseCodeWidth(ColumnWidths::master("tbl_byomei").width("BYOMEICD")) {}

    // The next patient to store; false when the file is done (or cannot be
    // read further: the result's readError says why). Raises DbError when
    // the master cannot be read.
    bool next(ReceiptPatientLine& out) {
        for (;;) {
            if (!m_ready.has_value() && !readRecord())
                break;
            if (m_ready.has_value()) {
                out = std::move(*m_ready);
                m_ready.reset();
                return true;
            }
        }
        return false;
    }

private:
    // Reads one line (or the end of the file); true while there is more.
    bool readRecord() {
        QStringList fields;
        // The other records (insurance, procedures, ...) are only counted.
        switch (m_reader.nextFieldsOfKinds(fields, {"RE", "SY"})) {
        case TextFileReader::Status::Error:
            m_result.readError = m_reader.error();
            [[fallthrough]];
        case TextFileReader::Status::End:
            if (m_pending.has_value()) {
                m_ready = std::move(m_pending);
                m_pending.reset();
                return true;
            }
            return false;
        case TextFileReader::Status::TooLong:
            ++m_result.lines;
            ++m_result.longLines;
            m_result.problems.add(m_reader.lineNumber(), tooLongLineProblem(m_reader.maxLineBytes()));
            return true;
        case TextFileReader::Status::Line:
            break;
        }
        ++m_result.lines;
        const QString kind = field(fields, 0);
        if (kind == QLatin1String("RE"))
            receipt(fields);
        else if (kind == QLatin1String("SY"))
            disease(fields);
        return true;
    }

    void receipt(const QStringList& fields) {
        ++m_result.receipts;
        if (m_progress)
            m_progress(m_result.receipts);
        ReceiptPatientLine read;
        read.line = m_reader.lineNumber();
        read.patient = m_patients.read(fields);
        const PatientRecord& patient = read.patient;

        if (m_pending.has_value()) {
            if (m_pending->patient.PATIENT_NO == patient.PATIENT_NO)
                ++m_result.replaced; // the later receipt of the patient takes its place
            else
                m_ready = std::move(m_pending);
            m_pending.reset();
        }
        FieldCheck check(m_patientWidths);
        check.key(QStringLiteral("カルテ番号"), "PATIENT_NO", patient.PATIENT_NO)
            .text(QStringLiteral("氏名"), "PATIENT_NM", patient.PATIENT_NM)
            .text(QStringLiteral("カナ氏名"), "PATIENT_KN", patient.PATIENT_KN)
            .text(QStringLiteral("生年月日"), "BIRTHDAY", patient.BIRTHDAY);
        if (!check.ok()) {
            ++m_result.skipped;
            m_result.problems.add(read.line, check.problem());
            return;
        }
        m_pending = std::move(read);
    }

    void disease(const QStringList& fields) {
        if (!m_pending.has_value() || field(fields, 6) != QLatin1String("01"))
            return;
        const QString code = field(fields, 1);
        // A code that cannot be in the master is not looked up.
        if (code.isEmpty() || code.size() > m_diseaseCodeWidth || hasControlCharacter(code))
            return;
        auto found = m_kinds.constFind(code);
        if (found == m_kinds.constEnd()) {
            if (m_kinds.size() >= rememberedDiseaseKinds)
                m_kinds.clear();
            found = m_kinds.insert(code, m_master.diseaseKind(code));
        }
        if (*found > 0)
            m_pending->patient.SYUBYO = *found;
    }

    TextFileReader& m_reader;
    MasterStore& m_master;
    const std::function<void(int)>& m_progress;
    PatientImportResult& m_result;
    // The patients of the file are registered at the moment the import
    // starts.
    ReceiptRecordPatients m_patients;
    const ColumnWidths m_patientWidths;
    const int m_diseaseCodeWidth;
    std::optional<ReceiptPatientLine> m_pending;
    std::optional<ReceiptPatientLine> m_ready;
    QHash<QString, int> m_kinds;
};

// Whether the database holds the patient with the values the file gives
// (what the import keeps of a stored patient aside): another workstation
// stored it.
bool storedAlready(ClinicStores& clinic, const PatientRecord& patient) {
    PatientRecord stored;
    stored.PATIENT_NO = patient.PATIENT_NO;
    return clinic.patients.find(stored) && stored.PATIENT_NM == patient.PATIENT_NM &&
           (patient.PATIENT_KN.isEmpty() || stored.PATIENT_KN == patient.PATIENT_KN) &&
           stored.SEX == patient.SEX && stored.BIRTHDAY == patient.BIRTHDAY &&
           (patient.SYUBYO <= 0 || stored.SYUBYO == patient.SYUBYO);
}

// What the writes of a batch's patients did.
struct BatchWrite {
    BoundedWriteEnd end;
    int stored = 0;
    int replaced = 0;
    std::vector<std::pair<const ReceiptPatientLine*, QString>> refusals; // with the engine's text
};

// Stores the patients in one unit of the writes' transaction, tried again
// while it meets another workstation's work, with the receipt patients'
// statement (receiptPatientStoreStatement): the engine's row counts tell a
// new patient from a replaced one. A refused row changes nothing and the
// batch goes on. Nothing stays unless the unit is committed.
BatchWrite writePatients(PatientWrites& writes, const BoundedWriteRetries& retries,
                         const std::vector<const ReceiptPatientLine*>& rows) {
    BatchWrite written;
    DirectStatement& statement = writes.statement;
    written.end = writeWithRetries(writes.unit, retries, [&] {
        written.stored = 0;
        written.replaced = 0;
        written.refusals.clear();
        for (const ReceiptPatientLine* read : rows) {
            if (statement.tryExecuteInOrder(receiptPatientValues(read->patient))) {
                ++(statement.changedRows().inserted > 0 ? written.stored : written.replaced);
                continue;
            }
            if (statement.failure() != WriteFailure::Refused)
                return BoundedWriteEnd::after(statement);
            written.refusals.emplace_back(read, statement.error());
        }
        return BoundedWriteEnd{};
    });
    return written;
}

} // namespace

PatientImporter::PatientImporter(ClinicStores& clinic, MasterStore& master)
    : ReceiptFileImporter(clinic, master, QStringLiteral("患者基本データセット")) {}

void PatientImporter::refuse(ReceiptFileImportRun& run, PatientImportResult& result,
                             const ReceiptPatientLine& read, const QString& engineText) {
    run.logRefusal(read.line, engineText);
    const QString reason = databaseRefusalReason(engineText);
    run.countRefusal(reason);
    result.problems.add(
        read.line, QStringLiteral("カルテ番号 %1 を登録できません: %2").arg(read.patient.PATIENT_NO, reason));
}

void PatientImporter::storeBatch(PatientWrites& writes, const std::vector<ReceiptPatientLine>& batch,
                                 ReceiptFileImportRun& run, PatientImportResult& result) {
    // In chart-number order (the receipts of one patient in the file's
    // order, so the last one still wins): workstations that store the same
    // patients at once then take their rows in the same order, so none can
    // hold a row that another needs while it waits for one that the other
    // holds.
    std::vector<const ReceiptPatientLine*> rows;
    rows.reserve(batch.size());
    for (const ReceiptPatientLine& read : batch)
        rows.push_back(&read);
    std::stable_sort(rows.begin(), rows.end(), [](const ReceiptPatientLine* a, const ReceiptPatientLine* b) {
        return a->patient.PATIENT_NO < b->patient.PATIENT_NO;
    });

    const BatchWrite written = writePatients(writes, retries(), rows);
    std::vector<std::pair<const ReceiptPatientLine*, QString>> refusals;
    auto reportRefusals = [&] {
        std::sort(refusals.begin(), refusals.end(),
                  [](const auto& a, const auto& b) { return a.first->line < b.first->line; });
        for (const auto& [read, engineText] : refusals)
            refuse(run, result, *read, engineText);
    };
    switch (written.end.kind) {
    case BoundedWriteEnd::Kind::Committed:
        result.stored += written.stored;
        result.replaced += written.replaced;
        refusals = written.refusals;
        reportRefusals();
        // A full disk refuses every patient that follows: the import stops.
        for (const auto& [read, engineText] : refusals) {
            if (isDiskFull(engineText)) {
                run.stop(engineText);
                break;
            }
        }
        return;
    case BoundedWriteEnd::Kind::Failed:
        run.stop(written.end.error);
        return;
    case BoundedWriteEnd::Kind::Conflict:
        // Stopped while waiting for another workstation's rows: the batch
        // stays undone.
        if (ReceiptFileImportRun::stopRequested()) {
            result.cancelled = true;
            return;
        }
        break;
    }
    // Other workstations kept the rows busy through every attempt. The
    // patients go one per transaction, each waiting a second at most, so a
    // patient that a stuck transaction holds keeps out only itself. A
    // patient still held that one of them stored with the file's values is
    // stored; the others are refused with the reason. Their transaction and
    // statement are prepared once for the batch's patients.
    try {
        PatientWrites singles(m_clinic.connection(), 1);
        for (const ReceiptPatientLine* read : rows) {
            const BatchWrite single = writePatients(singles, {1, 1}, {read});
            if (single.end.kind == BoundedWriteEnd::Kind::Failed) {
                reportRefusals();
                run.stop(single.end.error);
                return;
            }
            if (single.end.committed()) {
                result.stored += single.stored;
                result.replaced += single.replaced;
                refusals.insert(refusals.end(), single.refusals.begin(), single.refusals.end());
            } else if (storedAlready(m_clinic, read->patient)) {
                ++result.stored;
            } else {
                refusals.emplace_back(read, single.end.error);
            }
        }
    } catch (const DbError& error) {
        reportRefusals();
        run.stop(error.reasonOrMessage());
        return;
    }
    reportRefusals();
}

PatientImportResult PatientImporter::importPatientFile(const QString& file) {
    PatientImportResult result;
    result.file = file;
    TextFileReader in(file, TextFileReader::Encoding::Detect);
    if (!in.open()) {
        result.openError = in.errorReason();
        return result;
    }
    if (const QString problem = receiptFileProblem(in); !problem.isEmpty()) {
        result.openError = problem;
        result.fileRefused = true;
        return result;
    }
    result.opened = true;
    result.utf8 = in.isUtf8();
    // Imports of receipt files on other workstations are waited for: they
    // write the same patients.
    ReceiptFileImportRun run(*this, result);
    if (!run.takeTurn())
        return result;

    ReceiptPatientReader reader(in, m_master, progress(), result);
    // The import's transaction and statement, prepared with the first batch.
    std::optional<PatientWrites> writes;
    std::vector<ReceiptPatientLine> batch;
    bool more = true;
    while (more && !result.databaseFailed && !result.cancelled) {
        batch.clear();
        try {
            while (int(batch.size()) < batchSize()) {
                ReceiptPatientLine read;
                if (!reader.next(read)) {
                    more = false;
                    break;
                }
                batch.push_back(std::move(read));
            }
        } catch (const DbError& error) {
            // The master could not be read: the patients of this batch are
            // not stored, those of earlier batches stay.
            run.stop(error.reasonOrMessage());
            break;
        }
        if (!batch.empty() && !writes.has_value()) {
            try {
                writes.emplace(m_clinic.connection(), retries().lockTimeoutSeconds);
            } catch (const DbError& error) {
                run.stop(error.reasonOrMessage());
                break;
            }
        }
        if (!batch.empty())
            storeBatch(*writes, batch, run, result);
        // Between two transactions: a stop keeps what is stored.
        run.stoppedBetweenBatches(more);
    }

    // A file that could not be read has already been reported.
    const QString masterLog = ProgramFolder::filePath(QStringLiteral("master.log"));
    try {
        if (result.complete())
            appendLogLine(masterLog, QStringLiteral("患者基本データセット ") + file + QStringLiteral(" ") +
                                         QString::number(result.receipts) + QStringLiteral("件"));
        else
            appendLogLine(masterLog,
                          QStringLiteral("患者基本データセット中断 ") + file + QStringLiteral(" 登録 ") +
                              QString::number(result.stored + result.replaced) + QStringLiteral("件: ") +
                              (result.databaseFailed ? result.databaseError
                               : result.cancelled    ? QStringLiteral("キャンセル")
                                                     : result.readError));
    } catch (const FileError&) {
        // The patients are stored; a log that cannot be written changes nothing.
    }
    return result;
}

QString patientImportMessage(const PatientImportResult& result) {
    if (result.fileRefused)
        return QStringLiteral("レセ電データを取り込めません。何も登録していません。\n") + result.file +
               QStringLiteral("\n理由: ") + result.openError;
    if (!result.opened)
        return QStringLiteral("レセ電データを開けません。\n") + result.file + QStringLiteral("\n理由: ") +
               result.openError;
    const QString counts = QStringLiteral("登録 %1件, 置換 %2件, 読み飛ばし %3件, 登録できず %4件")
                               .arg(result.stored)
                               .arg(result.replaced)
                               .arg(result.skipped)
                               .arg(result.refused);
    if (result.otherImportRunning)
        return otherImportRunningMessage(result.waitedSeconds);
    QString text;
    if (result.cancelled)
        text = QStringLiteral("キャンセルしたため、患者の登録を途中で中止しました。\n登録できた患者: ") +
               QString::number(result.stored + result.replaced) + QStringLiteral("件");
    else if (result.databaseFailed)
        text =
            QStringLiteral("データベースのエラーのため、患者の登録を途中で中止しました。\n登録できた患者: ") +
            QString::number(result.stored + result.replaced) + QStringLiteral("件\n理由: ") +
            result.databaseError;
    else if (!result.readError.isEmpty())
        text = QStringLiteral("レセ電データを最後まで読めませんでした。\n登録できた患者: ") +
               QString::number(result.stored + result.replaced) + QStringLiteral("件\n") + result.readError;
    else if (result.refused > 0)
        text = QStringLiteral("登録できなかった患者が%1件あります。\n理由: %2\n%3")
                   .arg(result.refused)
                   .arg(result.refusedReason, counts);
    else if (result.problems.count() > 0)
        text = QStringLiteral("読み飛ばした行があります。\n") + counts;
    if (result.problems.count() > 0)
        text += QStringLiteral("\n") + result.problems.summary();
    return text;
}

ImportClosing patientImportClosing(const PatientImportResult& result) {
    const QString stored =
        QStringLiteral("新規 %1件、更新 %2件").arg(groupDigits(result.stored), groupDigits(result.replaced));
    return receiptFileImportClosing(result, result.complete(), patientImportMessage(result),
                                    QStringLiteral("患者データの取込が終わりました。"), stored,
                                    countWithUnit(result.skipped, QStringLiteral("件")),
                                    MessageIcon::Warning);
}

} // namespace tesmarin
