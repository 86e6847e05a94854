#pragma once

// The keys of the settings file user.ini, each with its section, its type
// and the default its readers assume. This is the only place that names a
// section or a key: callers read and write through the typed functions below
// (IFReadIniStr / IFWriteIniStr stay the file access underneath).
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
// Throws FileError when the file cannot be written (see IFWriteIniStr).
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
inline constexpr TextSetting Server{{"Data", "Server", ""}};
inline constexpr TextSetting Server2{{"Data", "Server2", ""}};             // of the master database
inline constexpr TextSetting DataBaseName{{"Data", "DataBaseName", ""}};   // TESMARIN.FDB
inline constexpr TextSetting DataBaseName2{{"Data", "DataBaseName2", ""}}; // TMST.FDB
// Revision of the plan form: 1 = 2022, 2 = 2024, 3 = 2026.
inline constexpr IntSetting VERSION{{"Data", "VERSION", "1"}};
// Creation date on the printed plan: 1 = printed, 2 = left blank.
inline constexpr IntSetting EDATE{{"Data", "EDATE", "1"}};
// The Firebird login (defaults: the installation's account).
inline constexpr TextSetting DBUser{{"Data", "DBUser", "SYSDBA"}};
inline constexpr TextSetting DBPassword{{"Data", "DBPassword", "kelpstone"}};
inline constexpr TextSetting DBRole{{"Data", "DBRole", "finance"}};
} // namespace data

// ---- [PARAM]: behaviour switches, folders, remembered names, updater flags ----
namespace param {
// Master update mode 1 auto, 0 manual, 2 button; read strictly (text).
inline constexpr TextSetting MASTER{{"PARAM", "MASTER", "0"}};
// Printing: 1 = direct, 2 = preview.
inline constexpr IntSetting PRINT{{"PARAM", "PRINT", "1"}};
inline constexpr TextSetting PDF{{"PARAM", "PDF", ""}};         // PDF folder; empty = program folder
inline constexpr FlagSetting PDF2{{"PARAM", "PDF2", ""}};       // "PDF出力" ticked at the last save
inline constexpr TextSetting RECEIPT{{"PARAM", "RECEIPT", ""}}; // folder of the receipt files
// The report database file; written with the default path when empty.
inline constexpr TextSetting DATAREP{{"PARAM", "DATAREP", ""}};
inline constexpr TextSetting DBVERSION{{"PARAM", "DBVERSION", ""}}; // master version, for the updater
inline constexpr FlagSetting MAX{{"PARAM", "MAX", "0"}};            // sizeable main screens
inline constexpr FlagSetting KBN3{{"PARAM", "KBN3", "0"}};    // no "１日１万歩" example on the sheets
inline constexpr FlagSetting DELETE{{"PARAM", "DELETE", ""}}; // maintenance mode
inline constexpr IntSetting KNSK{{"PARAM", "KNSK", "2"}};     // chart-number search: 1 prefix, 2 part
inline constexpr IntSetting STARTPOS{{"PARAM", "STARTPOS", "0"}}; // shown part of a chart number
inline constexpr IntSetting ENDPOS{{"PARAM", "ENDPOS", "0"}};
inline constexpr TextSetting BACKUP{{"PARAM", "BACKUP", ""}}; // back-up folder; empty = BKData
// A second place every back-up is also copied to (an external disk, a
// network share); empty = none.
inline constexpr TextSetting BACKUP2{{"PARAM", "BACKUP2", ""}};
// The keeping rule of the back-ups: the user back-ups of the last
// BACKUPDAYS days that have one, the last of each of the last BACKUPMONTHS
// months, the system back-ups and replaced databases for BACKUPSAFETYDAYS.
inline constexpr IntSetting BACKUPDAYS{{"PARAM", "BACKUPDAYS", "14"}};
inline constexpr IntSetting BACKUPMONTHS{{"PARAM", "BACKUPMONTHS", "12"}};
inline constexpr IntSetting BACKUPSAFETYDAYS{{"PARAM", "BACKUPSAFETYDAYS", "30"}};
// Names remembered from the last saved plan.
inline constexpr TextSetting DR_NM{{"PARAM", "DR_NM", ""}};
inline constexpr TextSetting DR_NM2{{"PARAM", "DR_NM2", ""}};
inline constexpr TextSetting TANTO_NM{{"PARAM", "TANTO_NM", ""}};
inline constexpr TextSetting TANTO_NM2{{"PARAM", "TANTO_NM2", ""}};
inline constexpr TextSetting TANTO_NM3{{"PARAM", "TANTO_NM3", ""}};
inline constexpr TextSetting TANTO_NM4{{"PARAM", "TANTO_NM4", ""}};
inline constexpr TextSetting TANTO_NM5{{"PARAM", "TANTO_NM5", ""}};
// The receipt-system import: month-entry panels and the rounding switch.
inline constexpr FlagSetting NGT{{"PARAM", "NGT", ""}};
inline constexpr FlagSetting NGT2{{"PARAM", "NGT2", ""}};
inline constexpr TextSetting MARUME{{"PARAM", "MARUME", ""}};
// The updater exchange (written by the outside updater; kept as it is).
inline constexpr TextSetting NOUPD{{"PARAM", "NOUPD", ""}}; // "1" tell once, "9" cleared
inline constexpr TextSetting UDATE{{"PARAM", "UDATE", ""}}; // last master update, yyyymmdd
inline constexpr TextSetting UDSP{{"PARAM", "UDSP", ""}};   // reminder last shown, yyyymmdd
inline constexpr FlagSetting Bunkatu{{"PARAM", "Bunkatu", ""}};
inline constexpr TextSetting BnktCount{{"PARAM", "BnktCount", "0"}};
// Addresses the menu opens.
inline constexpr TextSetting FAQURL{{"PARAM", "FAQURL", "https://www.tesmarin.jp/faq/"}};
inline constexpr TextSetting QORVEXURL{{"PARAM", "QORVEXURL", "https://www.tesmarin.jp/qorvex/"}};
inline constexpr TextSetting INSTALLERURL{{"PARAM", "INSTALLERURL", "https://www.tesmarin.jp/download/"}};
} // namespace param

// ---- [CALL]: updater state ----
namespace call {
inline constexpr TextSetting STATUS{{"CALL", "STATUS", ""}};   // empty: update the master at start
inline constexpr TextSetting STATUS2{{"CALL", "STATUS2", ""}}; // "3", written at every start
} // namespace call

// ---- [ORCA]: the receipt system's database and the import's status ----
namespace orca {
inline constexpr TextSetting Server{{"ORCA", "Server", ""}};
inline constexpr TextSetting User{{"ORCA", "User", "ORCA"}};
// The receipt system's standard login password, used when the key is missing.
inline constexpr TextSetting Pass{{"ORCA", "Pass", "orca"}};
inline constexpr FlagSetting TNKDATE{{"ORCA", "TNKDATE", ""}}; // also fetch the outcomes
// The name of the receipt system's database on its server.
inline constexpr TextSetting Database{{"ORCA", "Database", "orca"}};
// The clinic's institution number (hospnum) in a receipt-system database
// that holds several institutions; 1 in a single-clinic installation.
inline constexpr IntSetting HospNum{{"ORCA", "HospNum", "1"}};
// Status of the last import, for outside callers.
inline constexpr TextSetting STATUS{{"ORCA", "STATUS", ""}};
inline constexpr TextSetting COUNT{{"ORCA", "COUNT", ""}};
inline constexpr TextSetting END{{"ORCA", "END", ""}};
inline constexpr TextSetting FILE_PATH{{"ORCA", "FILE", ""}}; // key FILE: the file written
inline constexpr TextSetting NGT{{"ORCA", "NGT", ""}};
} // namespace orca

} // namespace tesmarin::settings
