/*
 * Holds the columns and keys of the clinic and master tables as static arrays, and turns them into
 * TableDef lists and CREATE TABLE statements. Each TableDef keeps a span over one of these arrays,
 * so the spans stay valid for the whole program. Each array's size is written by hand: a size
 * larger than its entries leaves trailing ColumnDefs with a null name, and a smaller one does not
 * compile. clinicTables and masterTables build new lists on every call, clinicTextColumnWidth
 * searches clinicTables by name, and createTableStatement renders one TableDef. The knjInf and
 * teikei2024 arrays each back two tables, so editing one changes both.
 */
#include "db/TableDefinitions.h"

#include <array>

namespace tesmarin {

namespace {
// Short names for the kind field, so each row of the arrays below fits on one line.
constexpr ColumnKind T = ColumnKind::Text;
constexpr ColumnKind I = ColumnKind::Integer;

// Widths of the text columns: the upgrade's widths where it adds a column,
// generous room for the free texts, short fields otherwise. In UTF8 a row of
// this table stays well below the engine's 64 KB row limit.
const std::array<ColumnDef, 148> tesmarin = {{
    {"PATIENT_NO", T, 20, false},
    {"KDATE", T, 8, false},
    {"CNT", I, 0, false},
    {"PATIENT_NM", T, 100, false},
    {"PATIENT_KN", T, 100, false},
    {"SEX", I, 0, false},
    {"BIRTHDAY", T, 8, false},
    {"POST_CD", T, 100, false},
    {"ADDRESS", T, 200, false},
    {"TEL1", T, 100, false},
    {"TEL2", T, 100, false},
    {"SYUBYO1", I, 0, false},
    {"SYUBYO2", I, 0, false},
    {"SYUBYO3", I, 0, false},
    {"SINCHO", T, 100, false},
    {"TAIJYU1", T, 100, false},
    {"TAIJYU2", T, 100, false},
    {"HUKUI1", T, 100, false},
    {"HUKUI2", T, 100, false},
    {"EIYO", I, 0, false},
    {"SYUSYUKU1", T, 100, false},
    {"KAKUCHO1", T, 100, false},
    {"SYUSYUKU2", T, 100, false},
    {"KAKUCHO2", T, 100, false},
    {"UNDOHUKA", I, 0, false},
    {"ETC", T, 200, false},
    {"SAIKETUDAY", T, 8, false},
    {"KUHUKU", I, 0, false},
    {"ZUIJI", I, 0, false},
    {"SYOKUGO", I, 0, false},
    {"KTIME", T, 100, false},
    {"KETTO", T, 100, false},
    {"HBA1C1", T, 100, false},
    {"HBA1C2", T, 100, false},
    {"SOKORE", T, 100, false},
    {"CHUSEI", T, 100, false},
    {"HDL", T, 100, false},
    {"LDL", T, 100, false},
    {"ETC2", T, 200, false},
    {"MONSIN1", I, 0, false},
    {"MONSIN2", I, 0, false},
    {"MONSIN3", I, 0, false},
    {"MONSIN4", I, 0, false},
    {"MONSIN5", I, 0, false},
    {"TASSEI", T, 500, false},
    {"KODO", T, 500, false},
    {"DR_NM", T, 100, false},
    {"SHOKUJI1", I, 0, false},
    {"SHOKUJI2", I, 0, false},
    {"SHOKUJI3", I, 0, false},
    {"SHOKUJI4", I, 0, false},
    {"SHOKUJI5", I, 0, false},
    {"SHOKUJI6", I, 0, false},
    {"SHOKUJI7", I, 0, false},
    {"SHOKUJI8", I, 0, false},
    {"SHOKUJI9", I, 0, false},
    {"SHOKUJI10", I, 0, false},
    {"SHOKUJI4_KBN", I, 0, false},
    {"SHOKUJI4_KOMOKU", T, 200, false},
    {"SHOKUJI4_KIS", I, 0, false},
    {"SHOKUJI5_KBN", I, 0, false},
    {"SHOKUJI5_KOMOKU", T, 200, false},
    {"SHOKUJI5_KIS", I, 0, false},
    {"SHOKUJI6_ETC", T, 200, false},
    {"SHOKUJI7_ASA", I, 0, false},
    {"SHOKUJI7_HIRU", I, 0, false},
    {"SHOKUJI7_YU", I, 0, false},
    {"SHOKUJI9_NAIYO", T, 500, false},
    {"SHOKUJI10_ETC", T, 500, false},
    {"TANTO_NM", T, 100, false},
    {"UNDO1_KND", I, 0, false},
    {"UNDO1_KND_NAIYO", T, 200, false},
    {"UNDO1_TIME", I, 0, false},
    {"UNDO1_TIME_NAIYO", T, 200, false},
    {"UNDO1_HIND", I, 0, false},
    {"UNDO1_HIND_NAIYO", T, 100, false},
    {"UNDO1_KYOD", I, 0, false},
    {"UNDO1_KYOD_HAKU", T, 100, false},
    {"UNDO1_KYOD_NAIYO", T, 200, false},
    {"UNDO2_ZOKA", I, 0, false},
    {"UNDO2_ZOKA_NAIYO", T, 500, false},
    {"UNDO3_NAIYO", T, 500, false},
    {"TANTO_NM2", T, 100, false},
    {"TABAKO1", I, 0, false},
    {"TABAKO2", I, 0, false},
    {"TABAKO3", I, 0, false},
    {"TANTO_NM3", T, 100, false},
    {"SONOTA1", I, 0, false},
    {"SONOTA2", I, 0, false},
    {"SONOTA3", I, 0, false},
    {"SONOTA3_KBN", I, 0, false},
    {"SONOTA3_KBN2", I, 0, false},
    {"SONOTA4", I, 0, false},
    {"SONOTA5_KBN", I, 0, false},
    {"SONOTA5_KBN2", I, 0, false},
    {"SONOTA5_KBN3", I, 0, false},
    {"SONOTA5_KBN4", I, 0, false},
    {"SONOTA6_NAIYO", T, 500, false},
    {"TANTO_NM4", T, 100, false},
    {"HUKUYAKU", I, 0, false},
    {"HUKUYAKU2", I, 0, false},
    {"TANTO_NM5", T, 100, false},
    {"MONDAITEN", T, 500, false},
    {"RIYOJYOKYO", T, 500, false},
    {"TOKUTEI1", I, 0, false},
    {"TOKUTEI2", I, 0, false},
    {"DOUI", I, 0, false},
    {"DR_NM2", T, 100, false},
    {"RDATE", T, 8, false},
    {"RTIME", T, 6, false},
    {"BMI", T, 10, true},
    {"KNS_ETC", T, 200, true},
    {"JYOKYO", T, 500, true},
    {"SHOKUJI4_KBN_3", I, 0, true},
    {"SHOKUJI5_KBN_3", I, 0, true},
    {"CB8", I, 0, true},
    {"CB11", I, 0, true},
    {"CB12", I, 0, true},
    {"CB27", I, 0, true},
    {"CB32", I, 0, true},
    {"CB33", I, 0, true},
    {"CB36", I, 0, true},
    {"CB41", I, 0, true},
    {"CB42", I, 0, true},
    {"CB43", I, 0, true},
    {"CB44", I, 0, true},
    {"CB45", I, 0, true},
    {"CB49", I, 0, true},
    {"CB61", I, 0, true},
    {"CB62", I, 0, true},
    {"CB65", I, 0, true},
    {"CB66", I, 0, true},
    {"SOKORE_2", I, 0, true},
    {"CHUSEI_2", I, 0, true},
    {"HDL_2", I, 0, true},
    {"LDL_2", I, 0, true},
    {"ETC2_2", I, 0, true},
    {"KATEI", I, 0, true},
    {"COUNT", I, 0, true},
    {"PDATE", T, 8, true},
    {"UNDO1_KND_NAIYO2", T, 100, true},
    {"UNDO1_TIME_NAIYO2", T, 100, true},
    {"AGE", I, 0, true},
    {"CB5", I, 0, true},
    {"CB6", I, 0, true},
    {"CB9", I, 0, true},
    {"CB16", I, 0, true},
    {"CB70", I, 0, true},
}};

// Widths here are the PATIENT table's own: POST_CD is 10 here but 100 in TESMARIN, and
// clinicTextColumnWidth answers per table. The fifth field marks PATIENT_NO NOT NULL; the primary
// key itself comes from the keys() list in clinicTables.
const std::array<ColumnDef, 13> patient = {{
    {"PATIENT_NO", T, 20, false, true},
    {"PATIENT_NM", T, 100, false},
    {"PATIENT_KN", T, 100, false},
    {"SEX", I, 0, false},
    {"BIRTHDAY", T, 8, false},
    {"POST_CD", T, 10, false},
    {"ADDRESS", T, 200, false},
    {"TEL1", T, 20, false},
    {"TEL2", T, 20, false},
    {"RDATE", T, 8, false},
    {"RTIME", T, 6, false},
    {"LKBN", I, 0, true},
    {"SYUBYO", I, 0, true},
}};

// DR_CD is an integer key, so its width of 0 is never used.
const std::array<ColumnDef, 5> doctor = {{
    {"DR_CD", I, 0, false, true},
    {"DR_NM", T, 100, false},
    {"KBN", I, 0, false},
    {"RDATE", T, 8, false},
    {"RTIME", T, 6, false},
}};

// The USER table has no key: clinicTables passes an empty key list, so its statement gets no
// PRIMARY KEY clause.
const std::array<ColumnDef, 6> user = {{
    {"KBN", I, 0, false},
    {"KBN2", I, 0, false},
    {"RDATE", T, 8, false},
    {"RTIME", T, 6, false},
    {"MASTER", I, 0, true},
    {"KBN3", I, 0, true},
}};

// TK_KBN is text of width 2 here but an integer in TEIKEI2024; the two tables do not share this
// definition.
const std::array<ColumnDef, 5> teikei = {{
    {"TK_KBN", T, 2, false, true},
    {"TK_CD", I, 0, false, true},
    {"NAIYO", T, 300, false},
    {"RDATE", T, 8, false},
    {"RTIME", T, 6, false},
}};

// RDATE and RTIME of TEIKEI2024 are CHAR ... CHARACTER SET ASCII; the
// statement is written out in full by teikei2024CreateStatement().
const std::array<ColumnDef, 8> teikei2024 = {{
    {"TK_KBN", I, 0, false, true},
    {"TK_KBN2", I, 0, false, true},
    {"TK_CD", I, 0, false, true},
    {"NAIYO", T, 300, false},
    {"UKBN", I, 0, false},
    {"RDATE", T, 8, false, true},
    {"RTIME", T, 6, false, true},
    {"NUM", T, 10, true},
}};

// The NOT NULL flags match the two key columns given in clinicTables.
const std::array<ColumnDef, 17> receHeader = {{
    {"SRYNGT", T, 6, false, true},
    {"SNSKBN", T, 1, false, true},
    {"GKNS", I, 0, false},
    {"GTNS", I, 0, false},
    {"S1KNS", I, 0, false},
    {"S2KNS", I, 0, false},
    {"S3KNS", I, 0, false},
    {"T1KNS", I, 0, false},
    {"T2KNS", I, 0, false},
    {"T3KNS", I, 0, false},
    {"SAGAKU1", I, 0, false},
    {"SAGAKU2", I, 0, false},
    {"FNAME_1", T, 100, false},
    {"FNAME_2", T, 100, false},
    {"FNAME_3", T, 100, false},
    {"RDATE", T, 8, false},
    {"RTIME", T, 6, false},
}};

// Backs both KNJINF and its staging table KNJINF_NEW, so the two tables always have the same
// columns and key.
const std::array<ColumnDef, 22> knjInf = {{
    {"SRYNGT", T, 6, false, true},  {"SNSKBN", T, 1, false, true},
    {"RECESBT", T, 4, false, true}, {"PATIENT_NO", T, 20, false, true},
    {"PATIENT_NM", T, 100, false},  {"SEX", I, 0, false},
    {"BIRTHDAY", T, 8, false},      {"BKBN", I, 0, false},
    {"KOHI", T, 2, false},          {"FTN", I, 0, false},
    {"TEN1", I, 0, false},          {"TEN2", I, 0, false},
    {"TEN3", I, 0, false},          {"TEN4", I, 0, false},
    {"TEN5", I, 0, false},          {"TEN6", I, 0, false},
    {"TEN7", I, 0, false},          {"TEN8", I, 0, false},
    {"TEN9", I, 0, false},          {"TEN10", I, 0, false},
    {"RDATE", T, 8, false},         {"RTIME", T, 6, false},
}};

// One row per lock name (WorkstationLock); the row is only ever held, never
// read for its values.
const std::array<ColumnDef, 3> workLock = {{
    {"LOCK_NAME", T, 40, false, true},
    {"RDATE", T, 8, false},
    {"RTIME", T, 6, false},
}};

// KBN is third in column order but second in the key list. The key order comes from masterTables,
// not from this array.
const std::array<ColumnDef, 9> byomei = {{
    {"BYOMEICD", T, 10, false, true},
    {"BYOMEI", T, 200, false},
    {"KBN", T, 1, false, true},
    {"HDATE", T, 8, false},
    {"TKSKBN", T, 1, false},
    {"SSKBN", I, 0, false},
    {"RDATE", T, 8, false},
    {"UDATE", T, 8, false},
    {"UTIME", T, 6, false},
}};

// The three key columns SRYCD, STRDATE and ENDDATE are the only ones marked NOT NULL.
const std::array<ColumnDef, 27> sryMst = {{
    {"SRYCD", T, 9, false, true}, {"STRDATE", T, 8, false, true}, {"ENDDATE", T, 8, false, true},
    {"NAME", T, 400, false},      {"KANANAME", T, 200, false},    {"TANINAME", T, 50, false},
    {"TNS", T, 20, false},        {"YAKAKJNCD", T, 20, false},    {"SRYKBN", T, 10, false},
    {"GAIRAIKBN", I, 0, false},   {"GZKBN", I, 0, false},         {"YKBN", I, 0, false},
    {"SPKBN", I, 0, false},       {"STR1", I, 0, false},          {"MJIS1", I, 0, false},
    {"STR2", I, 0, false},        {"MJIS2", I, 0, false},         {"STR3", I, 0, false},
    {"MJIS3", I, 0, false},       {"STR4", I, 0, false},          {"MJIS4", I, 0, false},
    {"STR5", I, 0, false},        {"MJIS5", I, 0, false},         {"PKBN", I, 0, false},
    {"RDATE", T, 8, false},       {"UDATE", T, 8, false},         {"UTIME", T, 6, false},
}};

// No column is NOT NULL and masterTables gives no key, so the table accepts duplicate rows.
const std::array<ColumnDef, 5> omit = {{
    {"SRYCD", T, 9, false},
    {"SSKBN", I, 0, false},
    {"RDATE", T, 8, false},
    {"UDATE", T, 8, false},
    {"UTIME", T, 6, false},
}};

// Backs the table "tbl_mstmng" in masterTables.
const std::array<ColumnDef, 7> masterVersionColumns = {{
    {"VERSION", T, 50, false},
    {"KBN1", I, 0, false},
    {"KBN2", I, 0, false},
    {"KBN3", I, 0, false},
    {"RDATE", T, 8, false},
    {"UDATE", T, 8, false},
    {"UTIME", T, 6, false},
}};

// Builds a key list from Latin-1 literals in the order given; that order becomes the column order
// of the PRIMARY KEY clause.
QStringList keys(std::initializer_list<const char*> names) {
    QStringList list;
    for (const char* name : names)
        list.append(QLatin1String(name));
    return list;
}

// A double-quoted identifier keeps its case and lets names such as USER or COUNT be used as table
// and column names.
QString quoted(const char* name) {
    return QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"');
}
} // namespace

// Returns a span over the static array, so it stays valid after the call.
std::span<const ColumnDef> tesmarinColumns() {
    return tesmarin;
}

// Tables are created in list order. workLockTable and receiptStagingTable are called here so that
// init and the upgrade use one definition of each.
QList<TableDef> clinicTables() {
    return {
        {"PATIENT", patient, keys({"PATIENT_NO"})},
        {"DOCTOR", doctor, keys({"DR_CD"})},
        {"USER", user, {}},
        {"TESMARIN", tesmarin, keys({"PATIENT_NO", "KDATE"})},
        {"TEIKEI", teikei, keys({"TK_KBN", "TK_CD"})},
        {"TEIKEI2024", teikei2024, keys({"TK_KBN", "TK_KBN2", "TK_CD"})},
        {"RECEHEADER", receHeader, keys({"SRYNGT", "SNSKBN"})},
        {"KNJINF", knjInf, keys({"SRYNGT", "SNSKBN", "RECESBT", "PATIENT_NO"})},
        workLockTable(),
        receiptStagingTable(),
    };
}

// The upgrade also uses this definition on its own to add WORKLOCK to older databases.
TableDef workLockTable() {
    return {"WORKLOCK", workLock, keys({"LOCK_NAME"})};
}

// The fourth field sets connectionRows, so createTableStatement makes a global temporary table
// whose rows last until the connection closes.
TableDef receiptStagingTable() {
    return {"KNJINF_NEW", knjInf, keys({"SRYNGT", "SNSKBN", "RECESBT", "PATIENT_NO"}), true};
}

// TEIKEI2024 appears here too, with the same columns and key as in clinicTables.
QList<TableDef> masterTables() {
    return {
        {"tbl_byomei", byomei, keys({"BYOMEICD", "KBN"})},
        {"tbl_srymst", sryMst, keys({"SRYCD", "STRDATE", "ENDDATE"})},
        {"tbl_omit", omit, {}},
        {"tbl_mstmng", masterVersionColumns, {}},
        {"TEIKEI2024", teikei2024, keys({"TK_KBN", "TK_KBN2", "TK_CD"})},
    };
}

// Linear search that rebuilds clinicTables on each call; names match exactly, including case.
// Example: ("PATIENT", "POST_CD") gives 10, while ("TESMARIN", "SEX") gives 0 because SEX is an
// integer.
int clinicTextColumnWidth(const QString& table, const QString& column) {
    for (const TableDef& definition : clinicTables()) {
        if (table != QLatin1String(definition.name))
            continue;
        // Returns at the first column with a matching name, and never looks at a later table of
        // the same name.
        for (const ColumnDef& candidate : definition.columns) {
            if (column == QLatin1String(candidate.name))
                return candidate.kind == ColumnKind::Text ? candidate.width : 0;
        }
    }
    // Reached when either the table or the column is missing; callers cannot tell this from an
    // integer column.
    return 0;
}

// Builds one column clause per ColumnDef in array order, then the key clause, and joins them with
// ", ".
QString createTableStatement(const TableDef& table, const QString& characterSet, bool withUpgradeColumns) {
    // The name is compared, not the array, so TEIKEI2024 gets its CHAR columns in both the clinic
    // and the master database.
    const bool isPhraseTable2024 = QLatin1String(table.name) == QLatin1String("TEIKEI2024");
    QStringList parts;
    for (const ColumnDef& column : table.columns) {
        // When older layouts are built, upgrade columns are skipped. Keys and NOT NULL flags still
        // come from the definition.
        if (column.addedByUpgrade && !withUpgradeColumns)
            continue;
        QString part = quoted(column.name) + QLatin1Char(' ');
        const QLatin1String name(column.name);
        // Integer columns ignore width and character set.
        if (column.kind == ColumnKind::Integer) {
            part += QStringLiteral("INTEGER");
        } else if (isPhraseTable2024 && (name == QLatin1String("RDATE") || name == QLatin1String("RTIME"))) {
            part += QStringLiteral("CHAR(%1) CHARACTER SET ASCII").arg(column.width);
        } else {
            part += QStringLiteral("VARCHAR(%1) CHARACTER SET %2").arg(column.width).arg(characterSet);
        }
        // NOT NULL and primaryKey are set apart: TEIKEI2024 marks RDATE and RTIME not null
        // although they are not in its key.
        if (column.notNull)
            part += QStringLiteral(" NOT NULL");
        parts.append(part);
    }
    // An empty key list, as for USER, tbl_omit and tbl_mstmng, adds no PRIMARY KEY clause.
    if (!table.primaryKey.isEmpty()) {
        QStringList keyColumns;
        // Key names are QStrings, not the const char* that quoted() takes, so they are quoted
        // here.
        for (const QString& key : table.primaryKey)
            keyColumns.append(QLatin1Char('"') + key + QLatin1Char('"'));
        parts.append(QStringLiteral("PRIMARY KEY (") + keyColumns.join(QStringLiteral(", ")) +
                     QLatin1Char(')'));
    }
    // Example, WORKLOCK with "UTF8": CREATE TABLE "WORKLOCK" ("LOCK_NAME" VARCHAR(40) CHARACTER
    // SET UTF8 NOT NULL, "RDATE" VARCHAR(8) CHARACTER SET UTF8, "RTIME" VARCHAR(6) CHARACTER SET
    // UTF8, PRIMARY KEY ("LOCK_NAME")). For KNJINF_NEW the statement begins CREATE GLOBAL
    // TEMPORARY TABLE and ends ") ON COMMIT PRESERVE ROWS".
    return (table.connectionRows ? QStringLiteral("CREATE GLOBAL TEMPORARY TABLE ")
                                 : QStringLiteral("CREATE TABLE ")) +
           quoted(table.name) + QStringLiteral(" (") + parts.join(QStringLiteral(", ")) +
           (table.connectionRows ? QStringLiteral(") ON COMMIT PRESERVE ROWS") : QStringLiteral(")"));
}

} // namespace tesmarin
