/*
 * Holds the settings shared by the receipt-file imports and the bookkeeping of one run.
 * ReceiptFileImporter keeps the batch size, lock wait and attempts, each clamped to at least 1.
 * ReceiptFileImportRun reads those settings as a friend and writes into the caller's outcome. A
 * run calls takeTurn() before writing, then records its end through stop, stopAfter or
 * stoppedBetweenBatches, and tallies refused rows with countRefusal and logRefusal.
 */
#include "patients/ReceiptFileImport.h"

#include "core/CommandArguments.h"
#include "core/Errors.h"
#include "core/WorkControl.h"
#include "db/ClinicStores.h"
#include "db/Connections.h"
#include "db/InputCheck.h"
#include "db/SharedAccess.h"

#include <algorithm>

namespace tesmarin {

ReceiptFileImporter::ReceiptFileImporter(ClinicStores& clinic, MasterStore& master, QString logName)
    : m_clinic(clinic), m_master(master), m_logName(std::move(logName)) {}

void ReceiptFileImporter::setBatchSize(int receipts) {
    // Zero or a negative count becomes 1, so setBatchSize(0) stores 1 and setBatchSize(500) stores
    // 500.
    m_batchSize = std::max(1, receipts);
}

void ReceiptFileImporter::setLockTimeout(int seconds) {
    m_retries.lockTimeoutSeconds = std::max(1, seconds);
}

void ReceiptFileImporter::setBatchAttempts(int attempts) {
    m_retries.attempts = std::max(1, attempts);
}

ReceiptFileImportRun::ReceiptFileImportRun(const ReceiptFileImporter& importer,
                                           ReceiptFileImportOutcome& outcome)
    : m_importer(importer), m_outcome(outcome),
      m_turn(importer.m_clinic.connection(), receiptFileImportLockName()) {}

bool ReceiptFileImportRun::takeTurn() {
    // The wait is bounded by the importer's import wait, and its callback may give up early.
    switch (m_turn.acquire(m_importer.m_importWaitSeconds, m_importer.m_waitingForOtherImport)) {
    case WorkstationLock::Outcome::Held:
    // Unavailable goes on exactly as Held does.
    case WorkstationLock::Outcome::Unavailable:
        m_outcome.waitedSeconds = m_turn.waitedSeconds();
        return true;
    case WorkstationLock::Outcome::TimedOut:
        m_outcome.waitedSeconds = m_turn.waitedSeconds();
        // A stop asked during the wait ends as a cancellation, so otherImportRunning and
        // databaseFailed stay false.
        if (stopRequested()) {
            m_outcome.cancelled = true;
            return false;
        }
        // The other import outlasted the wait, so both otherImportRunning and, through stop,
        // databaseFailed are set.
        m_outcome.otherImportRunning = true;
        stop(m_turn.error());
        return false;
    case WorkstationLock::Outcome::Failed:
        stop(m_turn.error());
        return false;
    }
    return false;
}

void ReceiptFileImportRun::stop(const QString& text, FailureText kind) {
    const bool logged =
        logDatabaseRefusal(m_importer.m_logName + QStringLiteral("中断 ") + m_outcome.file, text);
    m_outcome.databaseFailed = true;
    // OwnMessage shows the text as given; FromEngine builds the message from the engine text and
    // whether the log took the line.
    m_outcome.databaseError = kind == FailureText::OwnMessage ? text : databaseRefusalMessage(text, logged);
}

void ReceiptFileImportRun::stopAfter(const BoundedWriteEnd& end) {
    // Only a conflict met while a stop is asked is a cancellation; every other end, a conflict
    // included, is a failure.
    if (end.kind == BoundedWriteEnd::Kind::Conflict && stopRequested())
        m_outcome.cancelled = true;
    else
        stop(end.error);
}

bool ReceiptFileImportRun::stoppedBetweenBatches(bool more) {
    // The last batch (more false) never cancels, and a failed run is not also marked cancelled; an
    // earlier cancellation still returns true.
    if (more && !m_outcome.databaseFailed && stopRequested())
        m_outcome.cancelled = true;
    return m_outcome.cancelled;
}

bool ReceiptFileImportRun::logRefusal(qint64 line, const QString& engineText) const {
    return logDatabaseRefusal(m_importer.m_logName +
                                  QStringLiteral(" %1 %2 行目").arg(m_outcome.file, QString::number(line)),
                              engineText);
}

void ReceiptFileImportRun::countRefusal(const QString& reason) {
    // Post-increment means the first refusal sees 0 and keeps its reason: reasons A then B leave
    // refused 2 and refusedReason A.
    if (m_outcome.refused++ == 0)
        m_outcome.refusedReason = reason;
}

bool ReceiptFileImportRun::stopRequested() {
    // With no WorkControl on this thread, no stop can be asked.
    const WorkControl* control = WorkControl::ofThisThread();
    return control != nullptr && control->cancelRequested();
}

ImportClosing receiptFileImportClosing(const ReceiptFileImportOutcome& outcome, bool complete,
                                       const QString& details, const QString& finishedHeading,
                                       const QString& stored, const QString& skipped,
                                       MessageIcon troubleIcon) {
    // A file that was never read has no counts to show, so the details carry the reason alone.
    if (!outcome.opened || outcome.fileRefused || outcome.otherImportRunning)
        return {details, troubleIcon};
    ImportCounts counts;
    counts.read = QStringLiteral("レセプト ") + countWithUnit(outcome.receipts, QStringLiteral("件"));
    counts.stored = stored;
    counts.skipped = skipped;
    counts.refused = countWithUnit(outcome.refused, QStringLiteral("件"));
    // An incomplete run gets the generic heading instead of the caller's finished one.
    return importClosing(details, complete ? finishedHeading : QStringLiteral("【取込結果】"), counts,
                         troubleIcon);
}

int receiptFileImportCommand(const QString& command, const QStringList& arguments, QTextStream& err,
                             const std::function<int(SharedAccess& access, const QString& file)>& import) {
    CommandArguments args(command, arguments);
    args.positional({QStringLiteral("取り込むレセ電データ（UKE）のファイル")});
    if (!args.ok())
        return args.refuse(err, QStringLiteral("tesmarin-admin %1 ファイル [--home フォルダ]").arg(command));
    try {
        // The databases are opened inside try, so a failure during setup also ends with a 中断 line
        // and exit code 1.
        Connections dataModule;
        SharedAccess access(dataModule);
        access.setUp();
        return import(access, arguments.first());
    } catch (const FileError& error) {
        // The settings file or another file of the program folder could not
        // be written (a full disk): not the database's fault.
        err << error.message() << Qt::endl;
        err << "中断: ファイルに書き込めないため、取込を途中で中止しました" << Qt::endl;
        return 1;
    } catch (const TesmarinError& error) {
        err << error.message() << Qt::endl;
        err << "中断: データベースのエラーのため、取込を途中で中止しました" << Qt::endl;
        return 1;
    }
}

int endReceiptFileImportCommand(QTextStream& out, QTextStream& err, const QString& message,
                                const QString& stopped, const QString& finished) {
    // A non-empty stopped wins, and then the finished line is not printed.
    if (!message.isEmpty())
        err << message << Qt::endl;
    if (!stopped.isEmpty()) {
        err << "中断: " << stopped << Qt::endl;
        return 1;
    }
    out << finished << Qt::endl;
    return 0;
}

} // namespace tesmarin
