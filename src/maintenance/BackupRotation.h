#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace tesmarin {

// Which back-ups are kept. Every back-up is a set of files sharing one stem
// (prefix + time stamp [+ "_N" when the second was taken] [+ "_keep"]): the
// database ".FDB", its checksum ".FDB.sha256" and the settings ".ini".
// - user back-ups: all of the last `days` days that have one, and the last
//   one of each of the last `months` months that have one;
// - safety copies (system back-ups, made before a restore or a merge, and
//   the databases a restore replaced): for `safetyDays` days;
// - back-ups marked "_keep" (tesmarin-admin backup --keep-all) and files of
//   any other name: never removed.
// Counting days and months that have a back-up, not calendar ones, the rule
// never empties a folder whose clinic was closed for a while.
struct BackupKeepingRule {
    int days = 14;
    int months = 12;
    int safetyDays = 30;
};

// The rule of user.ini (PARAM/BACKUPDAYS, BACKUPMONTHS, BACKUPSAFETYDAYS;
// a missing or unusable value gives the default: days and safety days at
// least 1, months at least 0).
BackupKeepingRule backupKeepingRule();
// Writes the rule's keys with their values into user.ini where they are
// missing, so the clinic finds the rule there. A settings file that cannot be
// written is left as it is.
void recordKeepingRuleInSettings();
// The rule in words, for the back-up screen and the command's help.
QString keepingRuleText(const BackupKeepingRule& rule);

// The mark of a back-up kept by hand, in its stem.
QString keptByHandMark(); // "_keep"

// A back-up file name taken apart.
struct BackupName {
    QString prefix; // "USR", "Vorkel" or "RS"
    QString stem;   // the name without its extension
    QDateTime taken;
    int sequence = 1; // "_N": the Nth back-up of that second
    bool keptByHand = false;
};
// Nothing for names that are not of a back-up.
std::optional<BackupName> parseBackupName(const QString& fileName);

// The names among fileNames that the rule removes at the moment now.
QStringList backupFilesOutsideRule(const QStringList& fileNames, const BackupKeepingRule& rule,
                                   const QDateTime& now);

// Removes the files of the folder that the rule removes; each removal is
// written to Log/SYSTEM.log ("バックアップファイル削除:" + name, with the
// folder for a folder other than the back-up folder). Returns the names
// removed.
QStringList pruneBackupFolder(const QString& folder, const BackupKeepingRule& rule, const QDateTime& now);

} // namespace tesmarin
