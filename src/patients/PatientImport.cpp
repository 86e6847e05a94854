#include "patients/PatientImport.h"

#include "core/Clock.h"
#include "core/DateHelpers.h"
#include "core/Errors.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/TextFileReader.h"
#include "core/TextHelpers.h"
#include "db/DbError.h"
#include "db/FBDataAccess.h"
#include "db/MSTDataAccess.h"
#include "patients/ReceiptPatientRows.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <climits>
#include <iterator>
#include <optional>

namespace tesmarin {

namespace {

// Main-disease kinds remembered per disease code. A file of endless distinct
// codes must not grow the memory without bound: past this many the
// remembered kinds are forgotten and looked up again.
constexpr qsizetype rememberedDiseaseKinds = 10000;

QString field(const QStringList& fields, int index) {
    return fields.value(index).trimmed();
}

// A patient read from an RE record, with the line it came from.
struct ReceiptPatient {
    TPatient patient;
    qint64 line = 0;
};

// Reads the receipt file and hands out the patients to store, in file order.
class ReceiptPatientReader {
public:
    ReceiptPatientReader(TextFileReader& reader, TMSTDataAccess& master,
                         const std::function<void(int)>& progress, PatientImportResult& result)
        : m_reader(reader), m_master(master), m_progress(progress), m_result(result),
          m_patientWidths(ColumnWidths::clinic("PATIENT")),
          m_diseaseCodeWidth(ColumnWidths::master("tbl_byomei").width("BYOMEICD")) {}

    // The next patient to store; false when the file is done (or cannot be
    // read further: the result's readError says why). Raises DbError when
    // the master cannot be read.
    bool next(ReceiptPatient& out) {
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
        switch (m_reader.nextFields(fields)) {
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
        ReceiptPatient read;
        read.line = m_reader.lineNumber();
        read.patient = patientFromReceiptRecord(fields, Clock::now());
        const TPatient& patient = read.patient;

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
            found = m_kinds.insert(code, m_master.IFGetByomeiSsKbn(code));
        }
        if (*found > 0)
            m_pending->patient.SYUBYO = *found;
    }

    TextFileReader& m_reader;
    TMSTDataAccess& m_master;
    const std::function<void(int)>& m_progress;
    PatientImportResult& m_result;
    const ColumnWidths m_patientWidths;
    const int m_diseaseCodeWidth;
    std::optional<ReceiptPatient> m_pending;
    std::optional<ReceiptPatient> m_ready;
    QHash<QString, int> m_kinds;
};

// The statements of one transaction, prepared once and run for each
// patient. A statement prepared in a transaction belongs to it, so they go
// with the transaction. Unlike the receipt import's single "update or
// insert" (ReceiptPatientRows), the patient import deletes and inserts under
// a savepoint, because its summary counts a replaced patient apart from a
// new one.
class ReplacingPatientStatements {
public:
    enum class Outcome { Stored, Replaced, Refused, DatabaseFailed };

    explicit ReplacingPatientStatements(const QSqlDatabase& db)
        : m_savepoint(db), m_release(db), m_undo(db), m_delete(db), m_insert(db), m_probe(db) {
        m_prepared =
            m_savepoint.prepare(QStringLiteral("SAVEPOINT KNJ_PATIENT")) &&
            m_release.prepare(QStringLiteral("RELEASE SAVEPOINT KNJ_PATIENT")) &&
            m_undo.prepare(QStringLiteral("ROLLBACK TO SAVEPOINT KNJ_PATIENT")) &&
            m_delete.prepare(QStringLiteral("delete from \"PATIENT\" where \"PATIENT_NO\"=:sData1")) &&
            m_insert.prepare(QStringLiteral(
                "insert into \"PATIENT\" (\"PATIENT_NO\", \"PATIENT_NM\", \"PATIENT_KN\", \"SEX\", "
                "\"BIRTHDAY\", \"POST_CD\", \"ADDRESS\", \"TEL1\", \"TEL2\", \"RDATE\", \"RTIME\", "
                "\"LKBN\", \"SYUBYO\") values (:Act1, :Act2, :Act3, :Act4, :Act5, :Act6, :Act7, :Act8, "
                ":Act9, :Act10, :Act11, :Act12, :Act13)")) &&
            m_probe.prepare(QStringLiteral("select 1 from RDB$DATABASE"));
        if (!m_prepared)
            m_error = reason(m_insert.lastError().isValid() ? m_insert : m_savepoint);
    }

    bool prepared() const { return m_prepared; }
    const QString& error() const { return m_error; }

    Outcome store(const TPatient& patient) {
        if (!m_savepoint.exec()) {
            m_error = reason(m_savepoint);
            return Outcome::DatabaseFailed;
        }
        m_delete.bindValue(QStringLiteral(":sData1"), patient.PATIENT_NO);
        bindReceiptPatient(m_insert, patient);
        if (m_delete.exec() && m_insert.exec()) {
            const bool replaced = m_delete.numRowsAffected() > 0;
            if (m_release.exec())
                return replaced ? Outcome::Replaced : Outcome::Stored;
            m_error = reason(m_release);
            return Outcome::DatabaseFailed;
        }
        m_error = reason(m_delete.lastError().isValid() ? m_delete : m_insert);
        // The refusal of one patient leaves the database usable; anything
        // else ends the import.
        if (m_undo.exec() && m_probe.exec())
            return Outcome::Refused;
        return Outcome::DatabaseFailed;
    }

private:
    static QString reason(const QSqlQuery& query) {
        QString text = query.lastError().databaseText().trimmed();
        if (text.isEmpty())
            text = query.lastError().text().trimmed();
        return text.simplified();
    }

    QSqlQuery m_savepoint;
    QSqlQuery m_release;
    QSqlQuery m_undo;
    QSqlQuery m_delete;
    QSqlQuery m_insert;
    QSqlQuery m_probe;
    bool m_prepared = false;
    QString m_error;
};

} // namespace

PatientImporter::PatientImporter(TFBDataAccess& clinic, TMSTDataAccess& master)
    : m_clinic(clinic), m_master(master) {}

void PatientImporter::setBatchSize(int patients) {
    m_batchSize = std::max(1, patients);
}

PatientImportResult PatientImporter::KnjDataSave(const QString& file) {
    PatientImportResult result;
    result.file = file;
    TextFileReader in(file, TextFileReader::Encoding::Detect);
    if (!in.open()) {
        result.openError = in.errorReason();
        return result;
    }
    result.opened = true;
    result.utf8 = in.isUtf8();

    ReceiptPatientReader reader(in, m_master, m_progress, result);
    SqlConnection& connection = m_clinic.connection();
    bool more = true;
    while (more && !result.databaseFailed) {
        int storedNow = 0;
        int replacedNow = 0;
        QString failure;
        const bool committed = connection.inTransaction([&] {
            ReplacingPatientStatements statements(connection.database());
            if (!statements.prepared()) {
                failure = statements.error();
                return false;
            }
            for (int n = 0; n < m_batchSize;) {
                ReceiptPatient read;
                if (!reader.next(read)) {
                    more = false;
                    break;
                }
                switch (statements.store(read.patient)) {
                case ReplacingPatientStatements::Outcome::Stored:
                    ++storedNow;
                    ++n;
                    break;
                case ReplacingPatientStatements::Outcome::Replaced:
                    ++replacedNow;
                    ++n;
                    break;
                case ReplacingPatientStatements::Outcome::Refused: {
                    logDatabaseRefusal(
                        QStringLiteral("患者基本データセット %1 %2 行目").arg(file).arg(read.line),
                        statements.error());
                    const QString reason = databaseRefusalReason(statements.error());
                    if (result.refused++ == 0)
                        result.refusedReason = reason;
                    result.problems.add(read.line, QStringLiteral("カルテ番号 %1 を登録できません: %2")
                                                       .arg(read.patient.PATIENT_NO, reason));
                    break;
                }
                case ReplacingPatientStatements::Outcome::DatabaseFailed:
                    failure = statements.error();
                    return false;
                }
            }
            return true;
        });
        if (committed) {
            result.stored += storedNow;
            result.replaced += replacedNow;
        } else {
            const QString engineText = failure.isEmpty() ? connection.lastError() : failure;
            logDatabaseRefusal(QStringLiteral("患者基本データセット中断 ") + file, engineText);
            result.databaseFailed = true;
            result.databaseError = databaseRefusalMessage(engineText);
        }
    }

    // A file that could not be read has already been reported.
    const QString masterLog = ProgramFolder::filePath(QStringLiteral("master.log"));
    try {
        if (result.complete())
            WrtLog(masterLog, QStringLiteral("患者基本データセット ") + file + QStringLiteral(" ") +
                                  QString::number(result.receipts) + QStringLiteral("件"));
        else
            WrtLog(masterLog, QStringLiteral("患者基本データセット中断 ") + file + QStringLiteral(" 登録 ") +
                                  QString::number(result.stored + result.replaced) + QStringLiteral("件: ") +
                                  (result.databaseFailed ? result.databaseError : result.readError));
    } catch (const FileError&) {
        // The patients are stored; a log that cannot be written changes nothing.
    }
    return result;
}

QString patientImportMessage(const PatientImportResult& result) {
    if (!result.opened)
        return QStringLiteral("レセ電データを開けません。\n") + result.file + QStringLiteral("\n理由: ") +
               result.openError;
    const QString counts = QStringLiteral("登録 %1件, 置換 %2件, 読み飛ばし %3件, 登録できず %4件")
                               .arg(result.stored)
                               .arg(result.replaced)
                               .arg(result.skipped)
                               .arg(result.refused);
    QString text;
    if (result.databaseFailed)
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

} // namespace tesmarin
