#pragma once

#include <QList>
#include <QString>
#include <array>
#include <cstddef>

namespace tesmarin {

// Records of the clinic database (TESMARIN.FDB). Each record is a value:
// lists hold copies, nothing is shared or freed by hand. A field is named as
// its column; text fields are empty and integer fields 0 until a read fills
// them.

// A patient (table PATIENT).
struct PatientRecord {
    QString PATIENT_NO;
    QString PATIENT_NM;
    QString PATIENT_KN;
    int SEX = 0;
    QString BIRTHDAY;
    QString POST_CD;
    QString ADDRESS;
    QString TEL1;
    QString TEL2;
    QString RDATE;
    QString RTIME;
    int LKBN = 0;
    int SYUBYO = 0;
    // Not a column: the chart number as a number (0 when it is not one),
    // filled by every read and used for sorting only.
    int SortKbn = 0;
};
using PatientRecords = QList<PatientRecord>;

// A doctor name of the doctor list (table DOCTOR).
struct DoctorRecord {
    int DR_CD = 0;
    QString DR_NM;
    int KBN = 0;
    QString RDATE;
    QString RTIME;
};
using DoctorRecords = QList<DoctorRecord>;

// The installation row (table USER, at most one row).
struct InstallationRecord {
    int KBN = 0;
    int KBN2 = 0;
    QString RDATE;
    QString RTIME;
    int MASTER = 0;
    int KBN3 = 0;
};

// A treatment plan of a patient on a creation date (table TESMARIN), one
// field per column in table order. KDATE "99999999" is the patient's working
// copy without a creation date.
struct StoredPlan {
    QString PATIENT_NO;
    QString KDATE;
    int CNT = 0;
    QString PATIENT_NM;
    QString PATIENT_KN;
    int SEX = 0;
    QString BIRTHDAY;
    QString POST_CD;
    QString ADDRESS;
    QString TEL1;
    QString TEL2;
    int SYUBYO1 = 0;
    int SYUBYO2 = 0;
    int SYUBYO3 = 0;
    QString SINCHO;
    QString TAIJYU1;
    QString TAIJYU2;
    QString HUKUI1;
    QString HUKUI2;
    int EIYO = 0;
    QString SYUSYUKU1;
    QString KAKUCHO1;
    QString SYUSYUKU2;
    QString KAKUCHO2;
    int UNDOHUKA = 0;
    QString ETC;
    QString SAIKETUDAY;
    int KUHUKU = 0;
    int ZUIJI = 0;
    int SYOKUGO = 0;
    QString KTIME;
    QString KETTO;
    QString HBA1C1;
    QString HBA1C2;
    QString SOKORE;
    QString CHUSEI;
    QString HDL;
    QString LDL;
    QString ETC2;
    int MONSIN1 = 0;
    int MONSIN2 = 0;
    int MONSIN3 = 0;
    int MONSIN4 = 0;
    int MONSIN5 = 0;
    QString TASSEI;
    QString KODO;
    QString DR_NM;
    int SHOKUJI1 = 0;
    int SHOKUJI2 = 0;
    int SHOKUJI3 = 0;
    int SHOKUJI4 = 0;
    int SHOKUJI5 = 0;
    int SHOKUJI6 = 0;
    int SHOKUJI7 = 0;
    int SHOKUJI8 = 0;
    int SHOKUJI9 = 0;
    int SHOKUJI10 = 0;
    int SHOKUJI4_KBN = 0;
    QString SHOKUJI4_KOMOKU;
    int SHOKUJI4_KIS = 0;
    int SHOKUJI5_KBN = 0;
    QString SHOKUJI5_KOMOKU;
    int SHOKUJI5_KIS = 0;
    QString SHOKUJI6_ETC;
    int SHOKUJI7_ASA = 0;
    int SHOKUJI7_HIRU = 0;
    int SHOKUJI7_YU = 0;
    QString SHOKUJI9_NAIYO;
    QString SHOKUJI10_ETC;
    QString TANTO_NM;
    int UNDO1_KND = 0;
    QString UNDO1_KND_NAIYO;
    int UNDO1_TIME = 0;
    QString UNDO1_TIME_NAIYO;
    int UNDO1_HIND = 0;
    QString UNDO1_HIND_NAIYO;
    int UNDO1_KYOD = 0;
    QString UNDO1_KYOD_HAKU;
    QString UNDO1_KYOD_NAIYO;
    int UNDO2_ZOKA = 0;
    QString UNDO2_ZOKA_NAIYO;
    QString UNDO3_NAIYO;
    QString TANTO_NM2;
    int TABAKO1 = 0;
    int TABAKO2 = 0;
    int TABAKO3 = 0;
    QString TANTO_NM3;
    int SONOTA1 = 0;
    int SONOTA2 = 0;
    int SONOTA3 = 0;
    int SONOTA3_KBN = 0;
    int SONOTA3_KBN2 = 0;
    int SONOTA4 = 0;
    int SONOTA5_KBN = 0;
    int SONOTA5_KBN2 = 0;
    int SONOTA5_KBN3 = 0;
    int SONOTA5_KBN4 = 0;
    QString SONOTA6_NAIYO;
    QString TANTO_NM4;
    int HUKUYAKU = 0;
    int HUKUYAKU2 = 0;
    QString TANTO_NM5;
    QString MONDAITEN;
    QString RIYOJYOKYO;
    int TOKUTEI1 = 0;
    int TOKUTEI2 = 0;
    int DOUI = 0;
    QString DR_NM2;
    QString RDATE;
    QString RTIME;
    // Columns added by the schema upgrade.
    QString BMI;
    QString KNS_ETC;
    QString JYOKYO;
    int SHOKUJI4_KBN_3 = 0;
    int SHOKUJI5_KBN_3 = 0;
    int CB8 = 0;
    int CB11 = 0;
    int CB12 = 0;
    int CB27 = 0;
    int CB32 = 0;
    int CB33 = 0;
    int CB36 = 0;
    int CB41 = 0;
    int CB42 = 0;
    int CB43 = 0;
    int CB44 = 0;
    int CB45 = 0;
    int CB49 = 0;
    int CB61 = 0;
    int CB62 = 0;
    int CB65 = 0;
    int CB66 = 0;
    int SOKORE_2 = 0;
    int CHUSEI_2 = 0;
    int HDL_2 = 0;
    int LDL_2 = 0;
    int ETC2_2 = 0;
    int KATEI = 0;
    int COUNT = 0;
    QString PDATE;
    QString UNDO1_KND_NAIYO2;
    QString UNDO1_TIME_NAIYO2;
    int AGE = 0;
    int CB5 = 0;
    int CB6 = 0;
    int CB9 = 0;
    int CB16 = 0;
    int CB70 = 0;
};
using StoredPlanList = QList<StoredPlan>;

// One column of TESMARIN and the field that holds it: exactly one of text
// and number is set.
struct TesmarinColumn {
    const char* name;
    QString StoredPlan::*text;
    int StoredPlan::*number;
};

constexpr TesmarinColumn tesmarinColumn(const char* name, QString StoredPlan::*field) {
    return {name, field, nullptr};
}
constexpr TesmarinColumn tesmarinColumn(const char* name, int StoredPlan::*field) {
    return {name, nullptr, field};
}

// The columns PATIENT_NO ... RTIME that every plan table has; the columns
// after them are added by the schema upgrade.
inline constexpr std::size_t tesmarinBaseColumnCount = 110;

#define TESMARIN_COLUMN(field) tesmarinColumn(#field, &StoredPlan::field)
// Every column of TESMARIN in table order with its field. The insert
// statement, its parameters Act1 ... Act148 and the row mapping are all
// built from this one table, so their order cannot drift apart.
inline constexpr std::array<TesmarinColumn, 148> tesmarinFields = {{
    TESMARIN_COLUMN(PATIENT_NO),
    TESMARIN_COLUMN(KDATE),
    TESMARIN_COLUMN(CNT),
    TESMARIN_COLUMN(PATIENT_NM),
    TESMARIN_COLUMN(PATIENT_KN),
    TESMARIN_COLUMN(SEX),
    TESMARIN_COLUMN(BIRTHDAY),
    TESMARIN_COLUMN(POST_CD),
    TESMARIN_COLUMN(ADDRESS),
    TESMARIN_COLUMN(TEL1),
    TESMARIN_COLUMN(TEL2),
    TESMARIN_COLUMN(SYUBYO1),
    TESMARIN_COLUMN(SYUBYO2),
    TESMARIN_COLUMN(SYUBYO3),
    TESMARIN_COLUMN(SINCHO),
    TESMARIN_COLUMN(TAIJYU1),
    TESMARIN_COLUMN(TAIJYU2),
    TESMARIN_COLUMN(HUKUI1),
    TESMARIN_COLUMN(HUKUI2),
    TESMARIN_COLUMN(EIYO),
    TESMARIN_COLUMN(SYUSYUKU1),
    TESMARIN_COLUMN(KAKUCHO1),
    TESMARIN_COLUMN(SYUSYUKU2),
    TESMARIN_COLUMN(KAKUCHO2),
    TESMARIN_COLUMN(UNDOHUKA),
    TESMARIN_COLUMN(ETC),
    TESMARIN_COLUMN(SAIKETUDAY),
    TESMARIN_COLUMN(KUHUKU),
    TESMARIN_COLUMN(ZUIJI),
    TESMARIN_COLUMN(SYOKUGO),
    TESMARIN_COLUMN(KTIME),
    TESMARIN_COLUMN(KETTO),
    TESMARIN_COLUMN(HBA1C1),
    TESMARIN_COLUMN(HBA1C2),
    TESMARIN_COLUMN(SOKORE),
    TESMARIN_COLUMN(CHUSEI),
    TESMARIN_COLUMN(HDL),
    TESMARIN_COLUMN(LDL),
    TESMARIN_COLUMN(ETC2),
    TESMARIN_COLUMN(MONSIN1),
    TESMARIN_COLUMN(MONSIN2),
    TESMARIN_COLUMN(MONSIN3),
    TESMARIN_COLUMN(MONSIN4),
    TESMARIN_COLUMN(MONSIN5),
    TESMARIN_COLUMN(TASSEI),
    TESMARIN_COLUMN(KODO),
    TESMARIN_COLUMN(DR_NM),
    TESMARIN_COLUMN(SHOKUJI1),
    TESMARIN_COLUMN(SHOKUJI2),
    TESMARIN_COLUMN(SHOKUJI3),
    TESMARIN_COLUMN(SHOKUJI4),
    TESMARIN_COLUMN(SHOKUJI5),
    TESMARIN_COLUMN(SHOKUJI6),
    TESMARIN_COLUMN(SHOKUJI7),
    TESMARIN_COLUMN(SHOKUJI8),
    TESMARIN_COLUMN(SHOKUJI9),
    TESMARIN_COLUMN(SHOKUJI10),
    TESMARIN_COLUMN(SHOKUJI4_KBN),
    TESMARIN_COLUMN(SHOKUJI4_KOMOKU),
    TESMARIN_COLUMN(SHOKUJI4_KIS),
    TESMARIN_COLUMN(SHOKUJI5_KBN),
    TESMARIN_COLUMN(SHOKUJI5_KOMOKU),
    TESMARIN_COLUMN(SHOKUJI5_KIS),
    TESMARIN_COLUMN(SHOKUJI6_ETC),
    TESMARIN_COLUMN(SHOKUJI7_ASA),
    TESMARIN_COLUMN(SHOKUJI7_HIRU),
    TESMARIN_COLUMN(SHOKUJI7_YU),
    TESMARIN_COLUMN(SHOKUJI9_NAIYO),
    TESMARIN_COLUMN(SHOKUJI10_ETC),
    TESMARIN_COLUMN(TANTO_NM),
    TESMARIN_COLUMN(UNDO1_KND),
    TESMARIN_COLUMN(UNDO1_KND_NAIYO),
    TESMARIN_COLUMN(UNDO1_TIME),
    TESMARIN_COLUMN(UNDO1_TIME_NAIYO),
    TESMARIN_COLUMN(UNDO1_HIND),
    TESMARIN_COLUMN(UNDO1_HIND_NAIYO),
    TESMARIN_COLUMN(UNDO1_KYOD),
    TESMARIN_COLUMN(UNDO1_KYOD_HAKU),
    TESMARIN_COLUMN(UNDO1_KYOD_NAIYO),
    TESMARIN_COLUMN(UNDO2_ZOKA),
    TESMARIN_COLUMN(UNDO2_ZOKA_NAIYO),
    TESMARIN_COLUMN(UNDO3_NAIYO),
    TESMARIN_COLUMN(TANTO_NM2),
    TESMARIN_COLUMN(TABAKO1),
    TESMARIN_COLUMN(TABAKO2),
    TESMARIN_COLUMN(TABAKO3),
    TESMARIN_COLUMN(TANTO_NM3),
    TESMARIN_COLUMN(SONOTA1),
    TESMARIN_COLUMN(SONOTA2),
    TESMARIN_COLUMN(SONOTA3),
    TESMARIN_COLUMN(SONOTA3_KBN),
    TESMARIN_COLUMN(SONOTA3_KBN2),
    TESMARIN_COLUMN(SONOTA4),
    TESMARIN_COLUMN(SONOTA5_KBN),
    TESMARIN_COLUMN(SONOTA5_KBN2),
    TESMARIN_COLUMN(SONOTA5_KBN3),
    TESMARIN_COLUMN(SONOTA5_KBN4),
    TESMARIN_COLUMN(SONOTA6_NAIYO),
    TESMARIN_COLUMN(TANTO_NM4),
    TESMARIN_COLUMN(HUKUYAKU),
    TESMARIN_COLUMN(HUKUYAKU2),
    TESMARIN_COLUMN(TANTO_NM5),
    TESMARIN_COLUMN(MONDAITEN),
    TESMARIN_COLUMN(RIYOJYOKYO),
    TESMARIN_COLUMN(TOKUTEI1),
    TESMARIN_COLUMN(TOKUTEI2),
    TESMARIN_COLUMN(DOUI),
    TESMARIN_COLUMN(DR_NM2),
    TESMARIN_COLUMN(RDATE),
    TESMARIN_COLUMN(RTIME),
    TESMARIN_COLUMN(BMI),
    TESMARIN_COLUMN(KNS_ETC),
    TESMARIN_COLUMN(JYOKYO),
    TESMARIN_COLUMN(SHOKUJI4_KBN_3),
    TESMARIN_COLUMN(SHOKUJI5_KBN_3),
    TESMARIN_COLUMN(CB8),
    TESMARIN_COLUMN(CB11),
    TESMARIN_COLUMN(CB12),
    TESMARIN_COLUMN(CB27),
    TESMARIN_COLUMN(CB32),
    TESMARIN_COLUMN(CB33),
    TESMARIN_COLUMN(CB36),
    TESMARIN_COLUMN(CB41),
    TESMARIN_COLUMN(CB42),
    TESMARIN_COLUMN(CB43),
    TESMARIN_COLUMN(CB44),
    TESMARIN_COLUMN(CB45),
    TESMARIN_COLUMN(CB49),
    TESMARIN_COLUMN(CB61),
    TESMARIN_COLUMN(CB62),
    TESMARIN_COLUMN(CB65),
    TESMARIN_COLUMN(CB66),
    TESMARIN_COLUMN(SOKORE_2),
    TESMARIN_COLUMN(CHUSEI_2),
    TESMARIN_COLUMN(HDL_2),
    TESMARIN_COLUMN(LDL_2),
    TESMARIN_COLUMN(ETC2_2),
    TESMARIN_COLUMN(KATEI),
    TESMARIN_COLUMN(COUNT),
    TESMARIN_COLUMN(PDATE),
    TESMARIN_COLUMN(UNDO1_KND_NAIYO2),
    TESMARIN_COLUMN(UNDO1_TIME_NAIYO2),
    TESMARIN_COLUMN(AGE),
    TESMARIN_COLUMN(CB5),
    TESMARIN_COLUMN(CB6),
    TESMARIN_COLUMN(CB9),
    TESMARIN_COLUMN(CB16),
    TESMARIN_COLUMN(CB70),
}};
#undef TESMARIN_COLUMN

namespace detail {
constexpr bool tesmarinFieldsAreDistinct() {
    for (std::size_t i = 0; i < tesmarinFields.size(); ++i) {
        const TesmarinColumn& a = tesmarinFields[i];
        if ((a.text == nullptr) == (a.number == nullptr))
            return false;
        for (std::size_t j = i + 1; j < tesmarinFields.size(); ++j) {
            const TesmarinColumn& b = tesmarinFields[j];
            if ((a.text != nullptr && a.text == b.text) || (a.number != nullptr && a.number == b.number))
                return false;
        }
    }
    return true;
}
} // namespace detail
static_assert(detail::tesmarinFieldsAreDistinct(), "every TESMARIN column maps to its own field");

// A month's receipt file of one payer kind (table RECEHEADER).
struct ReceiptMonthRecord {
    QString SRYNGT;
    QString SNSKBN;
    int GKNS = 0;
    int GTNS = 0;
    int S1KNS = 0;
    int S2KNS = 0;
    int S3KNS = 0;
    int T1KNS = 0;
    int T2KNS = 0;
    int T3KNS = 0;
    int SAGAKU1 = 0;
    int SAGAKU2 = 0;
    QString FNAME_1;
    QString FNAME_2;
    QString FNAME_3;
    QString RDATE;
    QString RTIME;
};
using ReceiptMonthRecords = QList<ReceiptMonthRecord>;

// A patient's target receipt of a month (table KNJINF).
struct TargetReceiptRecord {
    QString SRYNGT;
    QString SNSKBN;
    QString RECESBT;
    QString PATIENT_NO;
    QString PATIENT_NM;
    int SEX = 0;
    QString BIRTHDAY;
    int BKBN = 0;
    QString KOHI;
    int FTN = 0;
    int TEN1 = 0;
    int TEN2 = 0;
    int TEN3 = 0;
    int TEN4 = 0;
    int TEN5 = 0;
    int TEN6 = 0;
    int TEN7 = 0;
    int TEN8 = 0;
    int TEN9 = 0;
    int TEN10 = 0;
    QString RDATE;
    QString RTIME;
    // Not columns: the chart number as a number (0 when it is not one), and
    // the change in points TEN7 - TEN6 (0 unless both are stored).
    int SortKbn = 0;
    int Sagaku = 0;
};
using TargetReceiptRecords = QList<TargetReceiptRecord>;

} // namespace tesmarin
