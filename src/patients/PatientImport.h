#pragma once

#include <QString>
#include <functional>

namespace tesmarin {

class TFBDataAccess;
class TMSTDataAccess;

// What one import of a receipt file did.
struct PatientImportResult {
    QString file;
    bool opened = false;         // false: the file could not be read at all
    QString openError;           // why
    bool utf8 = false;           // the file was UTF-8 text rather than CP932
    int receipts = 0;            // RE records read (the count box)
    int stored = 0;              // patients committed to the database
    int refused = 0;             // patients the database refused; their old rows stay
    QString refusedReason;       // the engine's reason for the first refusal
    bool databaseFailed = false; // the import stopped: the database failed
    QString databaseError;

    bool complete() const { return opened && !databaseFailed; }
};

// Fills the patient table from an electronic receipt file (KnjDataSave).
//
// The file is CP932 text (a file that is valid UTF-8 with non-ASCII text is
// read as UTF-8); lines end with CR LF, LF or CR; a trailing end-of-file
// byte is ignored. Each line is split at commas; RE records make patients,
// SY records with field 6 "01" give the pending patient's main disease
// through the master; every other line is skipped. Of consecutive RE
// records with the same chart number only the last is stored (delete by
// chart number, then insert). A record without a chart number is never
// stored; missing fields read as empty.
//
// The patients are written in transactions of a bounded number of patients.
// Each patient's delete and insert form one unit: when the database refuses
// the insert (a value too long for its column, say), the patient's old row
// stays and the import goes on. When the database itself fails, the import
// stops; the patients of earlier transactions stay stored and are counted.
// After a complete import the line "患者基本データセット <file> <count>件" is
// appended to master.log of the program folder.
class PatientImporter {
public:
    PatientImporter(TFBDataAccess& clinic, TMSTDataAccess& master);

    // Called after each RE record with the number read so far.
    void setProgress(std::function<void(int receipts)> progress) { m_progress = std::move(progress); }
    // Patients per transaction (at least 1).
    void setBatchSize(int patients);

    PatientImportResult KnjDataSave(const QString& file);

private:
    TFBDataAccess& m_clinic;
    TMSTDataAccess& m_master;
    std::function<void(int)> m_progress;
    int m_batchSize = 500;
};

// The message that tells the user what went wrong; empty after a complete
// import in which the database refused nothing.
QString patientImportMessage(const PatientImportResult& result);

} // namespace tesmarin
