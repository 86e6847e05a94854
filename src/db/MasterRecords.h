#pragma once

#include <QList>
#include <QString>

namespace tesmarin {

// Records of the master database (TMST.FDB) and the list totals. Each is
// a value type with one public field per column, named and ordered as the
// columns; lists hold the records by value.

// Disease or modifier name (table tbl_byomei).
struct DiseaseRecord {
    QString BYOMEICD; // disease code (7 digits) or modifier code (4 digits)
    QString BYOMEI;   // name
    QString KBN;      // "1" disease, "2" modifier
    QString HDATE;    // date carried over from the disease master file
    QString TKSKBN;   // special-disease class "1".."6", empty when none
    int SSKBN = 0;    // lifestyle-disease kind: 0 none, 1 diabetes, 2 hypertension, 3 dyslipidaemia
    QString RDATE;
    QString UDATE;
    QString UTIME;
};

// Procedure, drug, material or comment code with its validity period
// (table tbl_srymst). A row is valid on D when STRDATE <= D <= ENDDATE.
struct ProcedureRecord {
    QString SRYCD;
    QString STRDATE; // "00000000" for an open start
    QString ENDDATE; // "99999999" for an open end
    QString NAME;
    QString KANANAME;
    QString TANINAME;
    QString TNS; // points or price as text
    QString YAKAKJNCD;
    QString SRYKBN;
    int GAIRAIKBN = 0;
    int GZKBN = 0;
    int YKBN = 0;
    int SPKBN = 0;
    int STR1 = 0;  // start column (1-based) of embedded field 1 of a comment
    int MJIS1 = 0; // its number of characters
    int STR2 = 0;
    int MJIS2 = 0;
    int STR3 = 0;
    int MJIS3 = 0;
    int STR4 = 0;
    int MJIS4 = 0;
    int STR5 = 0;
    int MJIS5 = 0;
    int PKBN = 0;
    QString RDATE;
    QString UDATE;
    QString UTIME;
};
using ProcedureRecords = QList<ProcedureRecord>;

// Procedure code that excludes a receipt from the simulation (table
// tbl_omit). SSKBN 1: the management fee is already billed; 2: the code only
// excludes the receipt.
struct OmitCodeRecord {
    QString SRYCD;
    int SSKBN = 0;
    QString RDATE;
    QString UDATE;
    QString UTIME;
};
using OmitCodeRecords = QList<OmitCodeRecord>;

// The master version row (table tbl_mstmng).
struct MasterVersionRecord {
    QString VERSION;
    int KBN1 = 0;
    int KBN2 = 0;
    int KBN3 = 0;
    QString RDATE;
    QString UDATE;
    QString UTIME;
};

// The total lines that the simulation lists hand to their report beside the
// list rows.
struct ReportTotalRow {
    QString Gokei1;
    QString Gokei2;
    QString Gokei3;
    QString Gokei4;
    QString Gokei5;
};

} // namespace tesmarin
