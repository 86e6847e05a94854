#pragma once

// The keys of the settings file user.ini, each with its section, its type
// and the default its readers assume. This is the only place that names a
// section or a key: callers read and write through the typed functions below
// (readSetting / writeSetting stay the file access underneath).
//
// Types:
// - TextSetting: text as stored (callers trim where they need to);
// - IntSetting: an integer read with a fallback (a missing key or a
//   non-number gives the default, surrounding blanks are ignored);
// - FlagSetting: on when the trimmed text is "1"; written as "1" or empty.
// readText / writeText reach the stored text of any key (the updater
// exchange, tests).

#include <QString>

namespace tesmarin::settings {

struct SettingKey {
    const char* section;
    const char* name;
    const char* defaultText; // what a reader assumes when the key is missing
};
struct TextSetting : SettingKey {};
struct IntSetting : SettingKey {};
struct FlagSetting : SettingKey {};

// Text as stored, or the key's default when the key is missing.
QString readText(const SettingKey& key);
// Text as stored, empty when the key is missing (no default applies): for
// callers that fill in what a settings file lacks.
QString readStored(const SettingKey& key);
// Throws FileError when the file cannot be written (see writeSetting).
void writeText(const SettingKey& key, const QString& value);

int readInt(const IntSetting& key);
void writeInt(const IntSetting& key, int value);

bool readFlag(const FlagSetting& key);
void writeFlag(const FlagSetting& key, bool on);

// "section/name", for reports and logs.
QString describe(const SettingKey& key);

// ---- [Data]: database locations and form revision ----
namespace data {
// Host of the server of the clinic database ("localhost" or an address);
// empty = the embedded engine.
inline constexpr TextSetting clinicServer{{"Data", "Server", ""}};
inline constexpr TextSetting masterServer{{"Data", "Server2", ""}};         // of the master database
inline constexpr TextSetting clinicDatabase{{"Data", "DataBaseName", ""}};  // TESMARIN.FDB
inline constexpr TextSetting masterDatabase{{"Data", "DataBaseName2", ""}}; // TMST.FDB
// Revision of the plan form: 1 = 2022, 2 = 2024, 3 = 2026.
inline constexpr IntSetting formRevision{{"Data", "VERSION", "1"}};
// Creation date on the printed plan: 1 = printed, 2 = left blank.
inline constexpr IntSetting creationDateOnSheet{{"Data", "EDATE", "1"}};
// The Firebird login (defaults: the installation's account).
inline constexpr TextSetting firebirdUser{{"Data", "DBUser", "SYSDBA"}};
inline constexpr TextSetting firebirdPassword{{"Data", "DBPassword", "kelpstone"}};
inline constexpr TextSetting firebirdRole{{"Data", "DBRole", "finance"}};
} // namespace data

// ---- [PARAM]: behaviour switches, folders, remembered names, updater flags ----
namespace param {
// Master update mode 1 auto, 0 manual, 2 button; read strictly (text).
inline constexpr TextSetting masterUpdateMode{{"PARAM", "MASTER", "0"}};
// Printing: 1 = direct, 2 = preview.
inline constexpr IntSetting printMode{{"PARAM", "PRINT", "1"}};
inline constexpr TextSetting pdfFolder{{"PARAM", "PDF", ""}};           // PDF folder; empty = program folder
inline constexpr FlagSetting pdfTicked{{"PARAM", "PDF2", ""}};          // "PDF出力" ticked at the last save
inline constexpr TextSetting receiptFolder{{"PARAM", "RECEIPT", ""}};   // folder of the receipt files
inline constexpr TextSetting masterVersion{{"PARAM", "DBVERSION", ""}}; // master version, for the updater
inline constexpr FlagSetting sizeableScreens{{"PARAM", "MAX", "0"}};    // sizeable main screens
inline constexpr FlagSetting hideStepsExample{
    {"PARAM", "KBN3", "0"}}; // no "１日１万歩" example on the sheets
inline constexpr FlagSetting maintenanceMode{{"PARAM", "DELETE", ""}}; // maintenance mode
inline constexpr IntSetting chartSearchMode{{"PARAM", "KNSK", "2"}}; // chart-number search: 1 prefix, 2 part
inline constexpr IntSetting chartShownFrom{{"PARAM", "STARTPOS", "0"}}; // shown part of a chart number
inline constexpr IntSetting chartShownTo{{"PARAM", "ENDPOS", "0"}};
inline constexpr TextSetting backupFolder{{"PARAM", "BACKUP", ""}}; // back-up folder; empty = BKData
// A second place every back-up is also copied to (an external disk, a
// network share); empty = none.
inline constexpr TextSetting secondBackupFolder{{"PARAM", "BACKUP2", ""}};
// The keeping rule of the back-ups: the user back-ups of the last
// BACKUPDAYS days that have one, the last of each of the last BACKUPMONTHS
// months, the system back-ups and replaced databases for BACKUPSAFETYDAYS.
inline constexpr IntSetting backupKeepDays{{"PARAM", "BACKUPDAYS", "14"}};
inline constexpr IntSetting backupKeepMonths{{"PARAM", "BACKUPMONTHS", "12"}};
inline constexpr IntSetting backupSafetyDays{{"PARAM", "BACKUPSAFETYDAYS", "30"}};
// Names remembered from the last saved plan.
inline constexpr TextSetting lastDoctorName{{"PARAM", "DR_NM", ""}};
inline constexpr TextSetting lastDoctorName2{{"PARAM", "DR_NM2", ""}};
inline constexpr TextSetting lastStaffName{{"PARAM", "TANTO_NM", ""}};
inline constexpr TextSetting lastStaffName2{{"PARAM", "TANTO_NM2", ""}};
inline constexpr TextSetting lastStaffName3{{"PARAM", "TANTO_NM3", ""}};
inline constexpr TextSetting lastStaffName4{{"PARAM", "TANTO_NM4", ""}};
inline constexpr TextSetting lastStaffName5{{"PARAM", "TANTO_NM5", ""}};
// The receipt-system import: month-entry panels and the rounding switch.
inline constexpr FlagSetting orcaMonthPanel{{"PARAM", "NGT", ""}};
inline constexpr FlagSetting orcaMonthPanel2{{"PARAM", "NGT2", ""}};
inline constexpr TextSetting orcaRounding{{"PARAM", "MARUME", ""}};
// The updater exchange (written by the outside updater; kept as it is).
inline constexpr TextSetting updaterNoUpdate{{"PARAM", "NOUPD", ""}};  // "1" tell once, "9" cleared
inline constexpr TextSetting lastMasterUpdate{{"PARAM", "UDATE", ""}}; // last master update, yyyymmdd
inline constexpr TextSetting reminderShown{{"PARAM", "UDSP", ""}};     // reminder last shown, yyyymmdd
inline constexpr FlagSetting updaterSplit{{"PARAM", "Bunkatu", ""}};
inline constexpr TextSetting updaterSplitCount{{"PARAM", "BnktCount", "0"}};
// Addresses the menu opens.
inline constexpr TextSetting faqAddress{{"PARAM", "FAQURL", "https://www.tesmarin.jp/faq/"}};
inline constexpr TextSetting qorvexAddress{{"PARAM", "QORVEXURL", "https://www.tesmarin.jp/qorvex/"}};
inline constexpr TextSetting installerAddress{{"PARAM", "INSTALLERURL", "https://www.tesmarin.jp/download/"}};
} // namespace param

// ---- [CALL]: updater state ----
namespace call {
inline constexpr TextSetting updaterStatus{{"CALL", "STATUS", ""}};   // empty: update the master at start
inline constexpr TextSetting updaterStatus2{{"CALL", "STATUS2", ""}}; // "3", written at every start
} // namespace call

// ---- [ORCA]: the receipt system's database and the import's status ----
namespace orca {
inline constexpr TextSetting server{{"ORCA", "Server", ""}};
inline constexpr TextSetting user{{"ORCA", "User", "ORCA"}};
// The receipt system's standard login password, used when the key is missing.
inline constexpr TextSetting password{{"ORCA", "Pass", "orca"}};
inline constexpr FlagSetting fetchOutcomes{{"ORCA", "TNKDATE", ""}}; // also fetch the outcomes
// The name of the receipt system's database on its server.
inline constexpr TextSetting database{{"ORCA", "Database", "orca"}};
// The clinic's institution number (hospnum) in a receipt-system database
// that holds several institutions; 1 in a single-clinic installation.
inline constexpr IntSetting institution{{"ORCA", "HospNum", "1"}};
// Status of the last import, for outside callers.
inline constexpr TextSetting importStatus{{"ORCA", "STATUS", ""}};
inline constexpr TextSetting importCount{{"ORCA", "COUNT", ""}};
inline constexpr TextSetting importEnd{{"ORCA", "END", ""}};
inline constexpr TextSetting importFile{{"ORCA", "FILE", ""}}; // key FILE: the file written
inline constexpr TextSetting importMonth{{"ORCA", "NGT", ""}};
} // namespace orca

} // namespace tesmarin::settings
