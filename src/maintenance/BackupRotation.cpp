/*
 * Decides which back-up files fall outside the keeping rule and deletes them. parseBackupName
 * splits a file name into its stem, prefix, time taken, sequence and keep mark.
 * backupFilesOutsideRule groups the files of each stem and chooses the stems to keep.
 * pruneBackupFolder removes the files of every other stem and logs each removal. The rule itself
 * comes from settings with lower bounds, and recordKeepingRuleInSettings fills in only the keys
 * that are missing.
 */
#include "maintenance/BackupRotation.h"

#include "core/AppSettings.h"
#include "core/Errors.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "maintenance/BackUp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace tesmarin {

namespace {

// A value below the bound falls back to the key's default text, not to the bound. For example,
// with days stored as 0 and least 1, the result is the default, not 1.
int settingAtLeast(const settings::IntSetting& key, int least) {
    const int value = settings::readInt(key);
    return value >= least ? value : QString::fromLatin1(key.defaultText).toInt();
}

bool isUserBackup(const BackupName& name) {
    return name.prefix == userBackupPrefix();
}

// Newest first: by the moment taken, then by the sequence of that second.
bool newerThan(const BackupName& a, const BackupName& b) {
    // Two back-ups taken in the same second are ordered by their "_N" sequence, the higher one
    // being newer.
    if (a.taken != b.taken)
        return a.taken > b.taken;
    return a.sequence > b.sequence;
}

} // namespace

BackupKeepingRule backupKeepingRule() {
    BackupKeepingRule rule;
    rule.days = settingAtLeast(settings::param::backupKeepDays, 1);
    // A lower bound of 0 lets months be 0, which turns off the monthly part of the rule.
    rule.months = settingAtLeast(settings::param::backupKeepMonths, 0);
    rule.safetyDays = settingAtLeast(settings::param::backupSafetyDays, 1);
    return rule;
}

void recordKeepingRuleInSettings() {
    const BackupKeepingRule rule = backupKeepingRule();
    const std::pair<const settings::IntSetting*, int> keys[] = {
        {&settings::param::backupKeepDays, rule.days},
        {&settings::param::backupKeepMonths, rule.months},
        {&settings::param::backupSafetyDays, rule.safetyDays},
    };
    try {
        for (const auto& [key, value] : keys) {
            // Only keys whose stored text is blank are written, so a value the clinic set, even an
            // unusable one, is never overwritten.
            if (settings::readStored(*key).trimmed().isEmpty())
                settings::writeInt(*key, value);
        }
    } catch (const FileError&) {
        // The rule still holds with its defaults; the back-up goes on.
    }
}

QString keepingRuleText(const BackupKeepingRule& rule) {
    QString text =
        QStringLiteral("ユーザーバックアップは、バックアップのある最近の%1日分（その日のものすべて）")
            .arg(rule.days);
    // When months is 0, the monthly clause is left out of the text.
    if (rule.months > 0)
        text += QStringLiteral("と、最近の%1か月分の各月の最後の1つ").arg(rule.months);
    text +=
        QStringLiteral("を残します。システムバックアップと復元前のデータベースは%1日間残します。"
                       "それより古いものは自動で削除します（保存指定（--keep-all）のものは削除しません）。")
            .arg(rule.safetyDays);
    return text;
}

QString keptByHandMark() {
    return QStringLiteral("_keep");
}

std::optional<BackupName> parseBackupName(const QString& fileName) {
    // Capture groups: 1 is the stem, 2 the prefix, 3 the time stamp (date with dashes, then six
    // digits of time), 4 the optional "_N" sequence, and 5 the optional keep mark. The extension
    // must be exactly .FDB, .FDB.sha256 or .ini.
    static const QRegularExpression form(
        QStringLiteral(
            "^((%1|%2|%3)(\\d{4}-\\d{2}-\\d{2}\\d{6})(?:_(\\d+))?(%4)?)(\\.FDB|\\.FDB\\.sha256|\\.ini)$")
            .arg(QRegularExpression::escape(userBackupPrefix()),
                 QRegularExpression::escape(systemBackupPrefix()),
                 QRegularExpression::escape(replacedDatabasePrefix()),
                 QRegularExpression::escape(keptByHandMark())));
    const QRegularExpressionMatch match = form.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    BackupName name;
    name.stem = match.captured(1);
    name.prefix = match.captured(2);
    name.taken = QDateTime::fromString(match.captured(3), QStringLiteral("yyyy-MM-ddHHmmss"));
    // Digits that form no real date or time are rejected, so such a file is treated as not being a
    // back-up and is never removed.
    if (!name.taken.isValid())
        return std::nullopt;
    // A name without "_N" counts as sequence 1, so it sorts below the "_2" back-up of the same
    // second.
    name.sequence = match.captured(4).isEmpty() ? 1 : match.captured(4).toInt();
    name.keptByHand = !match.captured(5).isEmpty();
    return name;
}

QStringList backupFilesOutsideRule(const QStringList& fileNames, const BackupKeepingRule& rule,
                                   const QDateTime& now) {
    // The back-ups (one per stem) and their files.
    QHash<QString, BackupName> backups;
    QHash<QString, QStringList> filesOf;
    for (const QString& fileName : fileNames) {
        const std::optional<BackupName> name = parseBackupName(fileName);
        // Kept-by-hand and unparsable names never reach filesOf, so they can never be returned for
        // removal.
        if (!name || name->keptByHand)
            continue;
        // Every file of a stem parses to the same fields, so overwriting the entry for a stem
        // loses nothing.
        backups.insert(name->stem, *name);
        filesOf[name->stem].append(fileName);
    }

    QList<BackupName> users;
    QSet<QString> kept;
    for (const BackupName& name : std::as_const(backups)) {
        if (isUserBackup(name))
            users.append(name);
        else if (name.taken >= now.addDays(-rule.safetyDays))
            kept.insert(name.stem);
    }
    std::sort(users.begin(), users.end(), newerThan);
    // All of the last `days` days with a back-up; the newest of each of the
    // last `months` months with one.
    QSet<QDate> days;
    QSet<QString> months;
    for (const BackupName& name : std::as_const(users)) {
        const QDate day = name.taken.date();
        // Walking newest first, a new day is admitted only while fewer than `days` distinct days
        // are collected. After that, only back-ups on an already admitted day are kept. Example
        // with days = 2 and back-ups on days C, C, B, A (newest first): both C and the B back-up
        // are kept, and A is dropped unless the monthly rule keeps it.
        if (days.contains(day) || days.size() < rule.days) {
            days.insert(day);
            kept.insert(name.stem);
        }
        const QString month = name.taken.toString(QStringLiteral("yyyy-MM"));
        // Because the walk is newest first, the first back-up met in each month is that month's
        // last one. Months are admitted until `months` distinct months are held.
        if (!months.contains(month) && months.size() < rule.months) {
            months.insert(month);
            kept.insert(name.stem);
        }
    }

    QStringList outside;
    for (auto it = filesOf.cbegin(); it != filesOf.cend(); ++it) {
        // A stem is removed whole, so its database, checksum and settings files go together.
        if (!kept.contains(it.key()))
            outside.append(it.value());
    }
    outside.sort();
    return outside;
}

QStringList pruneBackupFolder(const QString& folder, const BackupKeepingRule& rule, const QDateTime& now) {
    QStringList removed;
    // A folder that does not exist gives an empty list.
    if (!QFileInfo(folder).isDir())
        return removed;
    QStringList names;
    listBackupFiles(folder, names);
    // The log shows the bare name for the usual back-up folder and the full path for any other
    // folder.
    const bool usualFolder = QDir(folder).absolutePath() == QDir(backupFolder()).absolutePath();
    for (const QString& name : backupFilesOutsideRule(names, rule, now)) {
        // A file that cannot be removed is neither listed nor logged; the next prune tries it
        // again.
        if (!QFile::remove(QDir(folder).filePath(name)))
            continue;
        removed.append(name);
        const QString shown = usualFolder ? name : QDir(folder).filePath(name);
        try {
            // A failure to create the log folder or write the line is ignored. The file is already
            // gone and stays counted as removed.
            ProgramFolder::makePrivateFolder(QFileInfo(systemLogPath()).absolutePath());
            appendLogLine(systemLogPath(), QStringLiteral("バックアップファイル削除:") + shown);
        } catch (const FileError&) {
        }
    }
    return removed;
}

} // namespace tesmarin
