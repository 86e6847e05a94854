#pragma once

#include "core/ImportSummary.h"
#include "db/RetriedWrites.h"
#include "db/WorkstationLock.h"

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>

namespace tesmarin {

class ClinicStores;
class MasterStore;
class SharedAccess;

// What every import of a receipt file (the patient import and the receipt
// import) tells of its run, whatever rows it stores.
struct ReceiptFileImportOutcome {
    QString file;
    bool opened = false; // false: the file could not be read at all
    QString openError;   // why, in Japanese
    // The file was refused for what it holds before anything was stored
    // (openError says why).
    bool fileRefused = false;
    bool utf8 = false;           // the file was UTF-8 text rather than CP932
    int receipts = 0;            // RE records read (the count box)
    int refused = 0;             // rows the database refused; their old rows stay
    QString refusedReason;       // why the first was refused, in Japanese
    bool databaseFailed = false; // the import stopped: the database failed
    QString databaseError;       // why, in Japanese
    // Another workstation's import of a receipt file went on through the
    // whole wait: nothing was changed (databaseFailed is set as well).
    bool otherImportRunning = false;
    int waitedSeconds = 0; // spent waiting for other workstations' imports
    // The user stopped the import (キャンセル): it stopped after a committed
    // transaction (or while it waited for another workstation), keeping
    // what was committed until then, as a failure midway does.
    bool cancelled = false;
};

// What the imports of receipt files share: the clinic and master stores
// they work on, and how they run: the receipts per transaction, the wait
// for a row another workstation holds and the attempts of a transaction
// that meets another workstation's work, the wait for other workstations'
// imports of receipt files, and the calls that show the progress.
class ReceiptFileImporter {
public:
    // Called after each RE record with the number read so far.
    void setProgress(std::function<void(int receipts)> progress) { m_progress = std::move(progress); }
    // Receipts per transaction (at least 1).
    static constexpr int defaultBatchSize = 2000;
    void setBatchSize(int receipts);
    // How long a transaction waits for a row another workstation holds
    // (seconds, at least 1), and how often it is tried.
    void setLockTimeout(int seconds);
    void setBatchAttempts(int attempts);
    // How long an import waits for other workstations' imports of receipt
    // files (seconds), and what it shows meanwhile: called with the seconds
    // waited so far, every few seconds; returning false gives up.
    void setImportWait(int seconds) { m_importWaitSeconds = seconds; }
    void setWaitingForOtherImport(std::function<bool(int waitedSeconds)> waiting) {
        m_waitingForOtherImport = std::move(waiting);
    }

protected:
    // logName names the import in the logs ("患者基本データセット").
    ReceiptFileImporter(ClinicStores& clinic, MasterStore& master, QString logName);

    int batchSize() const { return m_batchSize; }
    const BoundedWriteRetries& retries() const { return m_retries; }
    const std::function<void(int)>& progress() const { return m_progress; }

    ClinicStores& m_clinic;
    MasterStore& m_master;

private:
    friend class ReceiptFileImportRun;

    QString m_logName;
    std::function<void(int)> m_progress;
    std::function<bool(int)> m_waitingForOtherImport;
    int m_importWaitSeconds = receiptFileImportWaitSeconds;
    int m_batchSize = defaultBatchSize;
    BoundedWriteRetries m_retries;
};

// How a failure's text is told: an engine's text is named by its cause in
// Japanese (when the log cannot take the line, a full disk, the engine's
// text goes into the message itself); a message of the import's own (the
// master could not be read) is shown as it is.
enum class FailureText { FromEngine, OwnMessage };

// One run of an import of a receipt file, from its turn among the
// workstations to its end, writing into the outcome what stopped it.
//
// Imports of receipt files on several workstations take turns: takeTurn()
// waits for the others (WorkstationLock on receiptFileImportLockName(), a
// bounded wait), so two imports never write the same rows at once; the turn
// is held until the run ends. Run as long work (WorkControl::ofThisThread()),
// a stop request is looked at during that wait, while a transaction waits
// for another workstation's rows, and between two transactions: the import
// stops there, keeping what was committed (cancelled).
//
// Every stop on a failure is logged to Log/SYSTEM.log as "<log name>中断
// <file>" with the engine's text, every refused row as "<log name> <file>
// <line> 行目".
class ReceiptFileImportRun {
public:
    ReceiptFileImportRun(const ReceiptFileImporter& importer, ReceiptFileImportOutcome& outcome);
    ReceiptFileImportRun(const ReceiptFileImportRun&) = delete;
    ReceiptFileImportRun& operator=(const ReceiptFileImportRun&) = delete;

    // Waits for other workstations' imports; false when the import must
    // not go on: it was stopped while waiting (cancelled), the others went on
    // through the whole wait (otherImportRunning) or the database failed.
    bool takeTurn();

    // The import stops: the database (or the master) failed.
    void stop(const QString& text, FailureText kind = FailureText::FromEngine);
    // The import stops after a transaction that was not committed: a stop
    // asked while it waited for another workstation's rows cancels it,
    // anything else is a failure.
    void stopAfter(const BoundedWriteEnd& end);
    // Between two transactions, with more to read: a stop request ends the
    // import there (true), keeping what is committed.
    bool stoppedBetweenBatches(bool more);

    // Logs a row the database refused, with the line it came from; false
    // when the log could not take the line.
    bool logRefusal(qint64 line, const QString& engineText) const;
    // Counts a refused row, keeping the reason of the first.
    void countRefusal(const QString& reason);

    // Whether the long work running this import was asked to stop.
    static bool stopRequested();

private:
    const ReceiptFileImporter& m_importer;
    ReceiptFileImportOutcome& m_outcome;
    WorkstationLock m_turn;
};

// The closing of an import of a receipt file from a screen: what went wrong
// or was left out (details), then the counts of the receipts read, the rows
// stored, the skipped and the refused ones. A file that was not read (not
// opened, refused, another workstation's import) gets its reason alone.
// Information when nothing is to be said but the counts, else troubleIcon.
ImportClosing receiptFileImportClosing(const ReceiptFileImportOutcome& outcome, bool complete,
                                       const QString& details, const QString& finishedHeading,
                                       const QString& stored, const QString& skipped,
                                       MessageIcon troubleIcon);

// tesmarin-admin COMMAND FILE [--home DIR], an import of a receipt file:
// takes the file's name (exit code 2 with the usage when the arguments are
// wrong), opens the program folder's databases and runs import. A file of
// the program folder that cannot be written or a failing database ends it
// with the reason and a last line "中断: …" (exit code 1).
int receiptFileImportCommand(const QString& command, const QStringList& arguments, QTextStream& err,
                             const std::function<int(SharedAccess& access, const QString& file)>& import);

// The end of an import command: the import's message, when there is one, on
// err, then its last line, which says whether the import finished and how
// far it got when it did not: "中断: <stopped>" on err (exit code 1) when
// stopped is not empty, else finished on out (exit code 0).
int endReceiptFileImportCommand(QTextStream& out, QTextStream& err, const QString& message,
                                const QString& stopped, const QString& finished);

} // namespace tesmarin
