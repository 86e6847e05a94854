#pragma once

#include <QList>
#include <QString>
#include <array>
#include <memory>

namespace tesmarin {

class OrcaConnection;

// A department of the clinic.
struct OrcaDepartment {
    QString sryka; // department code
    QString srymi; // department name
};

// The clinic information valid on one date.
struct OrcaClinicRecord {
    QString date; // input: yyyymmdd
    QString kenBng;
    QString tensu;
    QString receHspcd;
    QString hspcdSbt;
    QString hspid;
    QString name;
    QString open;
    QString admin;
    QString syoho; // "0": the clinic dispenses itself
    QString js1;
    QString tel;
    QString kbn1;
    QString kbn2;
    QString kbn3;
    QString kbn4;
    QString keta;
    QList<OrcaDepartment> mtlSryka;
};

// One stored receipt record: recedata is one receipt-file record.
struct OrcaReceiptLine {
    QString ptnum;
    QString kananame;
    QString name;
    int sryym = 0;
    QString nyugaikbn;
    qint64 ptid = 0;
    QString receka;
    int teisyutusaki = 0;
    QString recesyubetu;
    QString hknjanum;
    QString hojokbn_key;
    QString tekstymd;
    QString reckbn;
    int rennum = 0;
    qint64 totalten = 0;
    QString recedata;
    QString sjkbn;
};

// One drug of a treatment act.
struct OrcaDrugRecord {
    qint64 ptid = 0;
    QString cd;
    QString suryo;
    int kaisu = 0;
    QString nyugaikbn;
    int zainum = 0;
    QString srysyuKbn;
    QString sryKbn;
    int zaikaisu = 0;
    std::array<int, 31> day{}; // day1 .. day31
    int hkncombi = 0;
};

// An insurance combination of a patient.
struct OrcaInsuranceCombination {
    qint64 ptid = 0;
    int hkncombinum = 0;
    qint64 hknid = 0;
    QString hknnum;
    QString honkzkkbn;
    QString hojokbn;
    QString contkbn;
    QString syu_tanseidoname;
};

// A patient's disease with its outcome.
struct OrcaOutcome {
    qint64 ptid = 0;
    QString sryka;
    QString sryymd;
    int rennum = 0;
    QString khnbyomeicd;
    QString utagaiflg;
    QString syubyoflg;
    int manseikbn = 0;
    QString nyugaikbn;
    QString tenkikbn;
    QString tenkiymd;
    QString byomei;
};

struct OrcaPatient {
    qint64 ptid = 0;
    QString kananame;
    QString name;
    QString sex;
    QString birthday;
};

using OrcaReceiptLines = QList<OrcaReceiptLine>;
using OrcaDrugRecords = QList<OrcaDrugRecord>;
using OrcaOutcomes = QList<OrcaOutcome>;
using OrcaInsuranceCombinations = QList<OrcaInsuranceCombination>;
using OrcaPatients = QList<OrcaPatient>;

// The part of a fixed-width text of the receipt system from a 1-based
// position and a length, both counted in bytes of the system's double-byte
// encoding: a half-width character takes one byte, a full-width character
// two. A full-width character cut in half is left out.
QString cutFixedWidth(const QString& text, int position, int length);

// Thrown by the list reads when the work running on this thread was asked
// to stop (WorkControl::ofThisThread); nothing read so far is kept.
struct OrcaReadStopped {};

// Throws OrcaReadStopped when the work running on this thread was asked to
// stop.
void stopIfRequested();

// Reads the receipt system's database through the connection of OrcaConnection; never
// writes to it. Query errors raise DbError.
class OrcaReader {
public:
    // Opens the connection (database "orca"). error is 0 when it opened, 1
    // when it failed (the failure is logged by OrcaConnection::open; openError()
    // holds the text to show).
    OrcaReader(OrcaConnection& dataModule, const QString& server, int& error, const QString& logPath,
               const QString& password, const QString& user, const QString& characterSet);
    ~OrcaReader();
    OrcaReader(const OrcaReader&) = delete;
    OrcaReader& operator=(const OrcaReader&) = delete;

    bool open(const QString& server, const QString& characterSet, const QString& logPath,
              const QString& password, const QString& user);
    void close();
    // What to tell the user after a failed open.
    const QString& openError() const { return m_openError; }
    // The institution (hospnum) every query is limited to: a receipt-system
    // database may hold several institutions, whose patients share ids and
    // chart numbers. 1 unless set.
    void setHospNum(int hospNum) { m_hospNum = hospNum; }
    int hospNum() const { return m_hospNum; }

    // The clinic information valid on record.date; true.
    bool readClinic(OrcaClinicRecord& record);
    // The patient id of a chart number (0 when none) and the kana name.
    qint64 findPatientId(const QString& chartNo, QString& kanaName);
    bool findInsuranceCombination(int combinationNo, OrcaInsuranceCombination& record, qint64 patientId);
    // Every insurance combination of the patients with treatment acts in
    // the month ("yyyymm"), in one query rather than one per combination.
    bool listInsuranceCombinations(const QString& month, OrcaInsuranceCombinations& list);
    bool listPatients(OrcaPatients& list);
    // The stored receipt records of a month ("yyyymm") and payer kind; false
    // without reading when the month is not six characters or the kind is 0.
    // recedata is the record without the line end (CR, LF) the receipt
    // system stores with it.
    bool listReceiptLines(const QString& month, int payerKind, OrcaReceiptLines& list, int rounding,
                          const QString& prescriptionKind);
    // The drugs of acts without points at the clinic (outside prescriptions).
    bool listOutsideDrugs(const QString& month, int rounding, OrcaDrugRecords& list);
    // The diseases whose outcome date lies in the month.
    bool listOutcomes(const QString& month, OrcaOutcomes& list);

private:
    OrcaConnection& m_dataModule;
    QString m_openError;
    int m_hospNum = 1;
};

} // namespace tesmarin
