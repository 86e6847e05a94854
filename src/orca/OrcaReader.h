#pragma once

#include <QList>
#include <QString>
#include <array>
#include <memory>

namespace tesmarin {

class TDMDB;

// A department of the clinic.
struct TSryka {
    QString mstSryka; // department code
    QString mstSrymi; // department name
};

// The clinic information valid on one date.
struct TMInfSstinfRecord {
    QString mstDate; // input: yyyymmdd
    QString mstKenBng;
    QString mstTensu;
    QString mstReceHspcd;
    QString mstHspcdSbt;
    QString mstHspid;
    QString mstName;
    QString mstOpen;
    QString mstAdmin;
    QString mstSyoho; // "0": the clinic dispenses itself
    QString mstJs1;
    QString mstTel;
    QString mstKbn1;
    QString mstKbn2;
    QString mstKbn3;
    QString mstKbn4;
    QString mstKeta;
    QList<TSryka> mtlSryka;
};

// One stored receipt record: recedata is one receipt-file record.
struct TReceDen {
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
struct TSryRecord {
    qint64 minPtid = 0;
    QString mstCd;
    QString mstSuryo;
    int minKaisu = 0;
    QString mstNyugaikbn;
    int minZainum = 0;
    QString mstSrysyuKbn;
    QString mstSryKbn;
    int minZaikaisu = 0;
    std::array<int, 31> mstDay{}; // mstDay_1 .. mstDay_31
    int minHkncombi = 0;
};

// An insurance combination of a patient.
struct THknCombi {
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
struct TPtbyomei {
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

struct TPtinf {
    qint64 ptid = 0;
    QString kananame;
    QString name;
    QString sex;
    QString birthday;
};

using TReceDenList = QList<TReceDen>;
using TSryRecordList = QList<TSryRecord>;
using TPtbyomeiList = QList<TPtbyomei>;
using THknCombiList = QList<THknCombi>;
using TPtinfList = QList<TPtinf>;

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

// Reads the receipt system's database through the connection of TDMDB; never
// writes to it. Query errors raise DbError.
class TPGDataAccess {
public:
    // Opens the connection (database "orca"). error is 0 when it opened, 1
    // when it failed (the failure is logged by TDMDB::OpenDB; openError()
    // holds the text to show).
    TPGDataAccess(TDMDB& dataModule, const QString& server, int& error, const QString& logPath,
                  const QString& password, const QString& user, const QString& characterSet);
    ~TPGDataAccess();
    TPGDataAccess(const TPGDataAccess&) = delete;
    TPGDataAccess& operator=(const TPGDataAccess&) = delete;

    bool IFOpenDB(const QString& server, const QString& characterSet, const QString& logPath,
                  const QString& password, const QString& user);
    void IFCloseDB();
    // What to tell the user after a failed IFOpenDB.
    const QString& openError() const { return m_openError; }
    // The institution (hospnum) every query is limited to: a receipt-system
    // database may hold several institutions, whose patients share ids and
    // chart numbers. 1 unless set.
    void setHospNum(int hospNum) { m_hospNum = hospNum; }
    int hospNum() const { return m_hospNum; }

    // The clinic information valid on record.mstDate; true.
    bool IFGetSst(TMInfSstinfRecord& record);
    // The patient id of a chart number (0 when none) and the kana name.
    qint64 IFGetPtid(const QString& chartNo, QString& kanaName);
    bool IFGetHCmb(int combinationNo, THknCombi& record, qint64 patientId);
    // Every insurance combination of the patients with treatment acts in
    // the month ("yyyymm"), in one query rather than one per combination.
    bool IFMakeHCmbList(const QString& month, THknCombiList& list);
    bool IFMakePtinfList(TPtinfList& list);
    // The stored receipt records of a month ("yyyymm") and payer kind; false
    // without reading when the month is not six characters or the kind is 0.
    // recedata is the record without the line end (CR, LF) the receipt
    // system stores with it.
    bool IFMakeReceList(const QString& month, int payerKind, TReceDenList& list, int rounding,
                        const QString& prescriptionKind);
    // The drugs of acts without points at the clinic (outside prescriptions).
    bool IFMakeYkziList(const QString& month, int rounding, TSryRecordList& list);
    // The diseases whose outcome date lies in the month.
    bool IFMakeByomeiList(const QString& month, TPtbyomeiList& list);

private:
    TDMDB& m_dataModule;
    QString m_openError;
    int m_hospNum = 1;
};

} // namespace tesmarin
