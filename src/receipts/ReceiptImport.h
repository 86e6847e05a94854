#pragma once

#include "db/ClinicRecords.h"
#include "patients/ReceiptFileImport.h"
#include "receipts/ReceiptSummaryBuilder.h"

#include <QList>
#include <QString>
#include <functional>

namespace tesmarin {

class ClinicStores;
class MasterStore;

// What one import of a receipt file did. openError names the file;
// fileRefused says the file was refused for what it holds before anything
// was stored: no IR record before the first receipt, a payer kind that
// cannot be stored, bytes that are no text (openError says why, with the
// line); refusedReason is the engine's reason for the first refusal, with
// its line.
struct ReceiptImportResult : ReceiptFileImportOutcome {
    bool readFailed = false; // reading stopped midway (a disk error)
    QString readError;

    int targets = 0;           // target receipts stored in KNJINF
    int patients = 0;          // patients stored
    ReceiptMonthRecord header; // the file's totals
    bool headerWritten = false;
    QString headerProblem; // why no header was written, when none was
    // A complete import of a valid file that holds no receipt of the claim
    // month (or the month before it): a file of returned receipts of
    // earlier months only, or a payer's empty month (IR and GO alone). Its
    // rows are stored; no month summary is written.
    bool noClaimMonthReceipts = false;
    // The file's month had receipts or a header before this import: an
    // import that stops leaves them as they were.
    bool monthKept = false;
    QString storedCopy;                // the copy of the file in the receipt folder
    QString copyError;                 // why the copy failed
    QList<SkippedReceiptLine> skipped; // the first skipped lines
    qint64 skippedCount = 0;

    int committedReceipts = 0; // receipts whose rows are all stored
    qint64 committedLine = 0;  // the last line of those receipts

    int alreadyBilled() const { return header.S1KNS + header.S2KNS + header.S3KNS; }
    int targetCount() const { return header.T1KNS + header.T2KNS + header.T3KNS; }
    bool complete() const { return opened && !readFailed && !databaseFailed && !cancelled; }
};

// Imports one month's receipt file (importReceiptFile): every receipt registers
// its patient, every target receipt replaces its KNJINF row, and the file's
// totals replace its RECEHEADER row; the file is copied into the receipt
// folder as "<month>_<payer kind>.csv".
//
// The file is read line by line with a cap on a line's length (a longer
// line is skipped and reported); CP932, or UTF-8 when the file is UTF-8.
// Records whose key (chart number, disease or procedure code) is empty or
// unreadable are skipped and reported with their line number; no row is
// ever stored without a chart number.
//
// The rows are written in transactions of a bounded number of receipts, so
// memory stays bounded whatever the file: the rows of a batch of receipts
// are collected, then written as one unit of the import's transaction (a
// DirectTransaction with a BoundedWait: read committed, a bounded wait for a
// row that another workstation holds), committed on its own; the import's
// statements are prepared once in that transaction and serve every batch. The patients
// are stored at once, each one statement (receiptPatientStoreStatement: a
// stored patient keeps what the clinic keeps of it). The targets of a month
// that was new when the import came to it (no rows, no header) are inserted
// into KNJINF, and replaced like the others when their key is there after
// all; the targets of a month that was there (a re-import, a corrected
// file, returned receipts of an earlier month) go to a staging table of
// this connection (KNJINF_NEW), each one "update or insert" of its key. When
// the file is read to its end, one transaction completes the import: the
// file's month loses the rows this import did not write (a re-import
// replaces the month of its payer kind as a whole, so a receipt the
// corrected file no longer holds is gone), the staged rows replace those of
// their keys, and the header replaces the month's (one "update or insert"
// of its key). A row the database refuses leaves its old row in place,
// goes to Log/SYSTEM.log with the engine's text, and the import goes on.
// Several workstations may import the same month at once: a batch that
// meets another one's work (a row held past the lock time-out, an update
// conflict, a deadlock, a key stored meanwhile) is rolled back and tried
// again after a short pause, a bounded number of times; it then finds the
// other workstation's rows committed and replaces them. When the attempts
// run out or the database itself fails, the import stops: the patients and
// the new months' receipts of the transactions committed until then stay
// stored, and the result says up to which receipt and line; a month that
// was there keeps its rows and header as they were; no header is written
// and the file is not copied, so a new month is not listed as imported
// until the file is imported again.
//
// Run as long work (WorkControl::ofThisThread()), a stop request is looked
// at after each committed transaction (and during the waits for other
// workstations): the import stops there as it stops on a failure, and the
// result says how far it got (cancelled).
//
// Imports of receipt files on several workstations (this one and the
// patient import) take turns: an import first waits for the others
// (ReceiptFileImportRun, a bounded wait), so the rows of a month always come
// from one file at a time. A failure of the master database while the
// rows are read stops the import like a failure of the clinic database.
class ReceiptImporter : public ReceiptFileImporter {
public:
    ReceiptImporter(ClinicStores& clinic, MasterStore& master);

    // The cap on one line's length in bytes.
    void setMaxLineBytes(qsizetype bytes) { m_maxLineBytes = bytes; }

    // Reloads the excluding and already-billed code lists from the master
    // (done by the first import when not called before).
    void loadCodeLists();
    const ReceiptCodeLists& codeLists() const { return m_codes; }

    ReceiptImportResult importReceiptFile(const QString& file);

private:
    qsizetype m_maxLineBytes = 64 * 1024;
    bool m_codesLoaded = false;
    ReceiptCodeLists m_codes;
};

// The message that tells the user what went wrong or what was left out;
// empty after a complete import that skipped and refused nothing.
QString receiptImportMessage(const ReceiptImportResult& result);

// What a receipt import from a screen says when it ends: what went wrong or
// was left out (receiptImportMessage), then the counts of the receipts read,
// the rows stored, the lines skipped and the rows refused. A file that was
// not read (not opened, refused, another workstation's import) gets its
// reason alone. Information when nothing is to be said but the counts.
ImportClosing receiptImportClosing(const ReceiptImportResult& result);

} // namespace tesmarin
