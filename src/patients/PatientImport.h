#pragma once

#include "db/InputCheck.h"
#include "patients/ReceiptFileImport.h"

#include <QString>
#include <functional>
#include <vector>

namespace tesmarin {

class ClinicStores;
class MasterStore;
struct ReceiptPatientLine;
struct PatientWrites;

// What one import of a receipt file did. After a complete import every
// receipt is counted once: receipts == stored + replaced + skipped + refused.
// refused counts the receipts the database refused (their old rows stay);
// fileRefused says the file is read but cannot be imported
// (receiptFileProblem, the receipt import's verdict too).
struct PatientImportResult : ReceiptFileImportOutcome {
    qint64 lines = 0; // lines read
    int stored = 0;   // receipts stored as a new patient
    // Receipts whose patient replaced a row of the same chart number: one
    // stored before, or an earlier receipt of the file (of consecutive
    // receipts of one patient only the last is written).
    int replaced = 0;
    int skipped = 0;      // receipts not stored: no usable chart number, a value too long
    qint64 longLines = 0; // lines longer than the reader's cap, passed over
    // The skipped receipts, the refused ones and the long lines with their
    // line numbers ("17 行目: カルテ番号がありません").
    LineProblems problems;
    QString readError; // the file could not be read to its end

    bool complete() const { return opened && !databaseFailed && !cancelled && readError.isEmpty(); }
};

// Fills the patient table from an electronic receipt file (importPatientFile).
//
// The file is read by TextFileReader: CP932 text (a file that is valid
// UTF-8 with non-ASCII text is read as UTF-8); lines end with CR LF, LF or
// CR; a trailing end-of-file byte is ignored; a line longer than the cap is
// passed over and reported. Each line is split at commas; RE records make
// patients, SY records with field 6 "01" give the pending patient's main
// disease through the master; every other line is skipped. Of consecutive
// RE records with the same chart number only the last is stored, by the
// rule both imports share (receiptPatientStoreStatement: a stored patient
// keeps its plan mark, address, telephones, and its kana and main disease
// where the file has none). A record whose chart number is blank or holds
// a control character, or whose values do not fit their columns, is not
// stored and is reported with its line number; missing fields read as
// empty.
//
// The patients are written in units of a bounded number of patients, each
// committed on its own, in one transaction of the import (DirectTransaction
// with a BoundedWait: read committed, a bounded wait for a row that another
// workstation holds) whose statement is prepared once and bound with each
// patient's values as they are. Each patient is one statement: when
// the database refuses it, the patient's old row stays and the import goes
// on; the engine's text goes to Log/SYSTEM.log, the result says why in
// Japanese. Several workstations may import at once: a batch that meets
// another one's work (a row held past the lock time-out, an update conflict,
// a deadlock, a key stored meanwhile) is rolled back and tried again after a
// short pause, a bounded number of times; it then finds the other
// workstation's rows committed and replaces them. When the attempts run
// out, the batch's patients go one per transaction with a short wait: a
// patient still held that the database already holds with the file's values
// counts as stored, the others are refused, each logged with its reason.
// When the database itself fails, the import stops; the patients of earlier
// transactions stay stored and are counted. After a complete import the line
// "患者基本データセット <file> <count>件" is appended to master.log of the
// program folder.
//
// Imports of receipt files (this one and the receipt import) on several
// workstations take turns: an import first waits for the others
// (ReceiptFileImportRun, a bounded wait), so two imports never write the
// same patients at once.
//
// Run as long work (WorkControl::ofThisThread()), a stop request is looked
// at after each committed transaction and during the waits for other
// workstations: the import stops there, keeping the patients stored, and
// the result says how many (cancelled).
class PatientImporter : public ReceiptFileImporter {
public:
    PatientImporter(ClinicStores& clinic, MasterStore& master);

    PatientImportResult importPatientFile(const QString& file);

private:
    void storeBatch(PatientWrites& writes, const std::vector<ReceiptPatientLine>& batch,
                    ReceiptFileImportRun& run, PatientImportResult& result);
    static void refuse(ReceiptFileImportRun& run, PatientImportResult& result, const ReceiptPatientLine& read,
                       const QString& engineText);
};

// The message that tells the user what went wrong; empty after a complete
// import in which every receipt was stored.
QString patientImportMessage(const PatientImportResult& result);

// What the patient import from the selection screen says when it ends: what
// went wrong or was left out (patientImportMessage), then the counts of the
// receipts read, the patients stored (new and replaced), the receipts
// skipped and those refused. A file that was not read gets its reason
// alone. Information when nothing is to be said but the counts.
ImportClosing patientImportClosing(const PatientImportResult& result);

} // namespace tesmarin
