#include "receipts/ReceiptImport.h"

#include "core/Clock.h"
#include "core/TextFileReader.h"
#include "db/DbError.h"
#include "db/FBDataAccess.h"
#include "db/FBDataAccessRows.h"
#include "db/MSTDataAccess.h"
#include "db/MasterRecords.h"
#include "patients/ReceiptPatientRows.h"
#include "receipts/ReceiptSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <deque>
#include <variant>

namespace tesmarin {

namespace {

// The statement that replaces a KNJINF row inside the open transaction: one
// "update or insert" matching the key, so the replacement is one atomic
// statement. When the database refuses the row (a value too long for its
// column), the statement changes nothing, the old row stays and the
// transaction stays usable.
class KnjInfStatements {
public:
    enum class Outcome { Stored, Refused, DatabaseFailed };

    explicit KnjInfStatements(const QSqlDatabase& db) : m_replace(db), m_probe(db) {
        QString statement = clinicrows::knjInfInsertStatement();
        statement.replace(QStringLiteral("insert into"), QStringLiteral("update or insert into"));
        statement += QStringLiteral(" matching (\"SRYNGT\", \"SNSKBN\", \"RECESBT\", \"PATIENT_NO\")");
        m_prepared =
            m_replace.prepare(statement) && m_probe.prepare(QStringLiteral("select 1 from RDB$DATABASE"));
        if (!m_prepared)
            m_error = statementFailureReason(m_replace);
    }

    bool prepared() const { return m_prepared; }
    const QString& error() const { return m_error; }

    Outcome store(const TKnjInf& row) {
        for (const auto& [name, value] : clinicrows::knjInfInsertParams(row))
            m_replace.bindValue(QLatin1Char(':') + name, value);
        if (m_replace.exec())
            return Outcome::Stored;
        m_error = statementFailureReason(m_replace);
        // A refused row leaves the database usable; anything else ends the
        // import.
        return m_probe.exec() ? Outcome::Refused : Outcome::DatabaseFailed;
    }

private:
    QSqlQuery m_replace;
    QSqlQuery m_probe;
    bool m_prepared = false;
    QString m_error;
};

using PendingRow = std::variant<TPatient, TKnjInf>;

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
        return in.errorString();
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return out.errorString();
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return in.errorString();
        if (out.write(chunk) != chunk.size())
            return out.errorString();
    }
    if (!out.commit())
        return out.errorString();
    return QString();
}

} // namespace

ReceiptImporter::ReceiptImporter(TFBDataAccess& clinic, TMSTDataAccess& master)
    : m_clinic(clinic), m_master(master) {}

void ReceiptImporter::setBatchSize(int receipts) {
    m_batchSize = std::max(1, receipts);
}

void ReceiptImporter::loadCodeLists() {
    TOmitList omit;
    m_master.IFMakeOmitList(omit);
    m_codes = ReceiptCodeLists();
    for (const TOmit& row : omit) {
        const QString code = row.SRYCD.trimmed();
        if (code.isEmpty())
            continue;
        m_codes.omit.insert(code);
        if (row.SSKBN == 1)
            m_codes.alreadyBilled.insert(code);
    }
    m_codesLoaded = true;
}

ReceiptImportResult ReceiptImporter::ReceDataSave(const QString& file) {
    ReceiptImportResult result;
    result.file = file;
    TextFileReader reader(file, TextFileReader::Encoding::Detect, m_maxLineBytes);
    if (!reader.open()) {
        result.openError = reader.error();
        return result;
    }
    result.opened = true;
    result.utf8 = reader.isUtf8();
    if (!m_codesLoaded)
        loadCodeLists();

    QHash<QString, int> kinds;
    auto diseaseKind = [&](const QString& code) {
        auto found = kinds.constFind(code);
        if (found == kinds.constEnd()) {
            TByomei disease;
            const int kind = m_master.IFGetByomei(code, QStringLiteral("1"), disease) ? disease.SSKBN : 0;
            found = kinds.insert(code, kind);
        }
        return *found;
    };
    std::deque<PendingRow> pending;
    ReceiptSummaryBuilder builder(diseaseKind, m_codes);
    builder.setNow(Clock::now());
    builder.setPatientSink([&](const TPatient& patient) { pending.emplace_back(patient); });
    builder.setTargetSink([&](const TKnjInf& row) { pending.emplace_back(row); });

    SqlConnection& connection = m_clinic.connection();
    bool more = true;
    qint64 lastLine = 0;
    while (more && !result.databaseFailed) {
        int stored = 0;
        int patients = 0;
        int committedReceipts = result.committedReceipts;
        qint64 committedLine = result.committedLine;
        QString failure;
        const bool committed = connection.inTransaction([&] {
            PatientStatements patientRows(connection.database());
            KnjInfStatements targetRows(connection.database());
            if (!patientRows.prepared() || !targetRows.prepared()) {
                failure = patientRows.prepared() ? targetRows.error() : patientRows.error();
                return false;
            }
            // Writes the pending rows; with untilPatient the rows of the
            // receipt that starts now stay for the next transaction.
            auto write = [&](bool untilPatient) {
                while (!pending.empty()) {
                    if (untilPatient && std::holds_alternative<TPatient>(pending.front()))
                        return true;
                    const PendingRow row = std::move(pending.front());
                    pending.pop_front();
                    bool failed = false;
                    QString reason;
                    if (const auto* patient = std::get_if<TPatient>(&row)) {
                        switch (patientRows.store(*patient)) {
                        case PatientStatements::Outcome::Stored:
                            ++patients;
                            continue;
                        case PatientStatements::Outcome::Refused:
                            reason = patientRows.error();
                            break;
                        case PatientStatements::Outcome::DatabaseFailed:
                            failed = true;
                            reason = patientRows.error();
                            break;
                        }
                    } else {
                        switch (targetRows.store(std::get<TKnjInf>(row))) {
                        case KnjInfStatements::Outcome::Stored:
                            ++stored;
                            continue;
                        case KnjInfStatements::Outcome::Refused:
                            reason = targetRows.error();
                            break;
                        case KnjInfStatements::Outcome::DatabaseFailed:
                            failed = true;
                            reason = targetRows.error();
                            break;
                        }
                    }
                    if (failed) {
                        failure = reason;
                        return false;
                    }
                    if (result.refused++ == 0)
                        result.refusedReason = reason;
                }
                return true;
            };
            // Rows still pending from the receipt that ended the last
            // transaction.
            if (!write(false))
                return false;
            for (;;) {
                QStringList fields;
                const TextFileReader::Status status = reader.nextFields(fields);
                if (status == TextFileReader::Status::End) {
                    builder.finish();
                    more = false;
                    if (!write(false))
                        return false;
                    committedReceipts = builder.receipts();
                    committedLine = reader.lineNumber();
                    return true;
                }
                if (status == TextFileReader::Status::Error) {
                    result.readFailed = true;
                    result.readError = reader.error();
                    more = false;
                    return true; // keep what was read; the header is not written
                }
                lastLine = reader.lineNumber();
                if (status == TextFileReader::Status::TooLong) {
                    builder.skipLine(lastLine, QStringLiteral("1行が長すぎます（%1バイトを超えています）")
                                                   .arg(reader.maxLineBytes()));
                    continue;
                }
                const bool receiptStarts = isRecordKind(fields, "RE");
                builder.record(fields, lastLine);
                if (receiptStarts) {
                    if (m_progress)
                        m_progress(builder.receipts());
                    // The receipt before this one is complete.
                    if (builder.receipts() - 1 - result.committedReceipts >= m_batchSize) {
                        if (!write(true))
                            return false;
                        committedReceipts = builder.receipts() - 1;
                        committedLine = lastLine - 1;
                        return true;
                    }
                }
                if (!write(false))
                    return false;
            }
        });
        if (committed) {
            result.targets += stored;
            result.patients += patients;
            result.committedReceipts = committedReceipts;
            result.committedLine = committedLine;
        } else {
            result.databaseFailed = true;
            result.databaseError = failure.isEmpty() ? connection.lastError() : failure;
        }
    }
    result.receipts = builder.receipts();
    result.header = builder.header();
    result.skipped = builder.skipped();
    result.skippedCount = builder.skippedCount();

    if (!result.complete()) {
        result.headerProblem = QStringLiteral("取込が途中で止まったため、集計は登録していません");
        return result;
    }
    if (!builder.hasHeader()) {
        result.headerProblem =
            QStringLiteral("請求年月（IR）または保険者区分が読めないか、請求年月のレセプトがないため、"
                           "集計は登録していません");
        return result;
    }
    const QString copyName = result.header.FNAME_1 + result.header.FNAME_2 + result.header.FNAME_3;
    if (!copyName.isEmpty()) {
        result.storedCopy = storedReceiptFilePath(copyName);
        result.copyError = copyReceiptFile(file, result.storedCopy);
    }
    const QDateTime now = Clock::now();
    result.header.RDATE = now.toString(QStringLiteral("yyyyMMdd"));
    result.header.RTIME = now.toString(QStringLiteral("HHmmss"));
    m_clinic.IFDelReceHeader(result.header);
    result.headerWritten = m_clinic.IFInsReceHeader(result.header);
    if (!result.headerWritten)
        result.headerProblem = QStringLiteral("集計を登録できません: ") + connection.lastError();
    return result;
}

QString receiptImportMessage(const ReceiptImportResult& result) {
    if (!result.opened)
        return QStringLiteral("レセ電データを開けません。\n") + result.openError;
    QStringList parts;
    if (result.databaseFailed)
        parts.append(QStringLiteral("データベースのエラーのため、取込を途中で中止しました。\n"
                                    "登録済み: %1件目のレセプトまで（ファイルの%2行目まで）\n")
                         .arg(result.committedReceipts)
                         .arg(result.committedLine) +
                     result.databaseError);
    if (result.readFailed)
        parts.append(QStringLiteral("ファイルを最後まで読めませんでした（%1件目のレセプトまで登録）。\n")
                         .arg(result.committedReceipts) +
                     result.readError);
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

} // namespace tesmarin
