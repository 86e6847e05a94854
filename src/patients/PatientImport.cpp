#include "patients/PatientImport.h"

#include "core/Clock.h"
#include "core/DateHelpers.h"
#include "core/Errors.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "db/DbError.h"
#include "db/FBDataAccess.h"
#include "db/MSTDataAccess.h"
#include "patients/ReceiptPatientRows.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>
#include <algorithm>
#include <climits>
#include <iterator>
#include <optional>

namespace tesmarin {

namespace {

constexpr qint64 readChunk = 1 << 20;

// True when the whole file is valid UTF-8 and holds at least one non-ASCII
// byte (plain ASCII reads the same either way), or starts with a UTF-8
// byte-order mark. CP932 Japanese text practically never passes.
bool isUtf8Text(QFile& file) {
    const QByteArray start = file.peek(3);
    if (start.startsWith("\xEF\xBB\xBF"))
        return true;
    QStringDecoder decoder(QStringDecoder::Utf8);
    bool nonAscii = false;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(readChunk);
        if (chunk.isEmpty())
            break;
        if (!nonAscii)
            nonAscii = std::any_of(chunk.begin(), chunk.end(), [](char c) { return (c & 0x80) != 0; });
        [[maybe_unused]] const QString ignored = decoder.decode(chunk);
        if (decoder.hasError())
            return false;
    }
    file.seek(0);
    return nonAscii;
}

QString field(const QStringList& fields, int index) {
    return fields.value(index).trimmed();
}

// Reads the receipt file and hands out the patients to store, in file order.
class ReceiptPatientReader {
public:
    ReceiptPatientReader(QFile& file, bool utf8, TMSTDataAccess& master,
                         const std::function<void(int)>& progress, int& receipts)
        : m_file(file), m_decoder(utf8 ? QStringDecoder(QStringDecoder::Utf8) : QStringDecoder("CP932")),
          m_master(master), m_progress(progress), m_receipts(receipts) {}

    // The next patient to store; false when the file is done. Raises DbError
    // when the master cannot be read.
    bool next(TPatient& out) {
        for (;;) {
            if (!m_ready.has_value() && !readRecord())
                break;
            if (m_ready.has_value()) {
                out = *m_ready;
                m_ready.reset();
                return true;
            }
        }
        return false;
    }

private:
    // Reads one line (or the end of the file); true while there is more.
    bool readRecord() {
        if (m_lines.isEmpty()) {
            if (m_file.atEnd()) {
                if (m_pending.has_value()) {
                    settle(std::move(*m_pending));
                    m_pending.reset();
                    return true;
                }
                return false;
            }
            // Lines end with LF, CR LF or CR.
            QByteArray raw = m_file.readLine();
            if (raw.endsWith('\n'))
                raw.chop(1);
            m_lines = raw.split('\r');
        }
        const QByteArray bytes = m_lines.takeFirst();
        if (bytes.isEmpty())
            return true;
        m_decoder.resetState();
        const QString line = m_decoder.decode(bytes);
        QStringList fields;
        GetCommaTxt(line, fields);
        const QString kind = field(fields, 0);
        if (kind == QLatin1String("RE"))
            receipt(fields);
        else if (kind == QLatin1String("SY"))
            disease(fields);
        return true;
    }

    void receipt(const QStringList& fields) {
        const QString number = field(fields, 13);
        if (m_pending.has_value() && m_pending->PATIENT_NO != number)
            settle(std::move(*m_pending));
        TPatient patient = patientFromReceiptRecord(fields, Clock::now());
        m_pending = patient;
        ++m_receipts;
        if (m_progress)
            m_progress(m_receipts);
    }

    void disease(const QStringList& fields) {
        if (!m_pending.has_value() || field(fields, 6) != QLatin1String("01"))
            return;
        const QString code = field(fields, 1);
        auto found = m_kinds.constFind(code);
        if (found == m_kinds.constEnd())
            found = m_kinds.insert(code, m_master.IFGetByomeiSsKbn(code));
        if (*found > 0)
            m_pending->SYUBYO = *found;
    }

    // A patient without a chart number is never stored.
    void settle(TPatient patient) {
        if (!patient.PATIENT_NO.isEmpty())
            m_ready = std::move(patient);
    }

    QFile& m_file;
    QStringDecoder m_decoder;
    TMSTDataAccess& m_master;
    const std::function<void(int)>& m_progress;
    int& m_receipts;
    QList<QByteArray> m_lines;
    std::optional<TPatient> m_pending;
    std::optional<TPatient> m_ready;
    QHash<QString, int> m_kinds;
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
    QFile in(file);
    if (QFileInfo(file).isDir()) {
        result.openError = QStringLiteral("フォルダです");
        return result;
    }
    if (!in.open(QIODevice::ReadOnly)) {
        result.openError = in.errorString();
        return result;
    }
    result.opened = true;
    result.utf8 = isUtf8Text(in);
    if (!in.seek(0)) {
        result.opened = false;
        result.openError = in.errorString();
        return result;
    }

    ReceiptPatientReader reader(in, result.utf8, m_master, m_progress, result.receipts);
    SqlConnection& connection = m_clinic.connection();
    bool more = true;
    while (more && !result.databaseFailed) {
        int storedNow = 0;
        QString failure;
        const bool committed = connection.inTransaction([&] {
            PatientStatements statements(connection.database());
            if (!statements.prepared()) {
                failure = statements.error();
                return false;
            }
            for (int n = 0; n < m_batchSize;) {
                TPatient patient;
                if (!reader.next(patient)) {
                    more = false;
                    break;
                }
                switch (statements.store(patient)) {
                case PatientStatements::Outcome::Stored:
                    ++storedNow;
                    ++n;
                    break;
                case PatientStatements::Outcome::Refused:
                    if (result.refused++ == 0)
                        result.refusedReason = statements.error();
                    break;
                case PatientStatements::Outcome::DatabaseFailed:
                    failure = statements.error();
                    return false;
                }
            }
            return true;
        });
        if (committed) {
            result.stored += storedNow;
        } else {
            result.databaseFailed = true;
            result.databaseError = failure.isEmpty() ? connection.lastError() : failure;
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
                                  QString::number(result.stored) + QStringLiteral("件: ") +
                                  result.databaseError);
    } catch (const FileError&) {
        // The patients are stored; a log that cannot be written changes nothing.
    }
    return result;
}

QString patientImportMessage(const PatientImportResult& result) {
    if (!result.opened)
        return QStringLiteral("レセ電データを開けません。\n") + result.file + QStringLiteral("\n") +
               result.openError;
    if (result.databaseFailed)
        return QStringLiteral(
                   "データベースのエラーのため、患者の登録を途中で中止しました。\n登録できた患者: ") +
               QString::number(result.stored) + QStringLiteral("件\n") + result.databaseError;
    if (result.refused > 0)
        return QStringLiteral("登録できなかった患者が") + QString::number(result.refused) +
               QStringLiteral("件あります（登録できた患者: ") + QString::number(result.stored) +
               QStringLiteral("件）。\n") + result.refusedReason;
    return QString();
}

} // namespace tesmarin
