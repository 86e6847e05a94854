/*
 * Reads the receipt-system connection and screen options from the application settings into one
 * OrcaSettings value. It also reads and writes the import's status keys that outside callers read.
 * load checks the institution number and leaves a message in hospNumProblem when the number cannot
 * be used, so callers must test that field before exporting. Each OrcaStatus function reads or
 * writes one key of the same section, and clear blanks the five keys that the setters write.
 */
#include "orca/OrcaSettings.h"

#include "core/AppSettings.h"

namespace tesmarin {

OrcaSettings OrcaSettings::load() {
    OrcaSettings loaded;
    loaded.server = settings::readText(settings::orca::server).trimmed();
    loaded.database = settings::readText(settings::orca::database).trimmed();
    loaded.user = settings::readText(settings::orca::user).trimmed();
    loaded.password = settings::readText(settings::orca::password).trimmed();
    loaded.fetchOutcomeDates = settings::readFlag(settings::orca::fetchOutcomes);
    loaded.eraBoxes = settings::readFlag(settings::param::orcaMonthPanel);
    loaded.eraLists = settings::readFlag(settings::param::orcaMonthPanel2);
    // Not a number: no rounding.
    loaded.rounding = settings::readText(settings::param::orcaRounding).trimmed().toInt();
    // The number comes from readInt, but the raw text is then checked again. Text that is not a
    // whole number or is below 1 ("abc", "0", "-3") forces 0, while empty text keeps what readInt
    // returned.
    loaded.hospNum = settings::readInt(settings::orca::institution);
    const QString hospNumText = settings::readText(settings::orca::institution).trimmed();
    bool whole = false;
    const int hospNum = hospNumText.toInt(&whole);
    if (!hospNumText.isEmpty() && (!whole || hospNum < 1))
        loaded.hospNum = 0;
    // Any value under 1 gets the message, whether it was forced to 0 above or read as such. The
    // raw text is quoted so the user sees what is stored.
    if (loaded.hospNum < 1)
        loaded.hospNumProblem =
            QStringLiteral("設定の医療機関識別番号（user.ini の [ORCA] HospNum）には 1 以上の整数を"
                           "指定してください（設定: %1）")
                .arg(hospNumText);
    return loaded;
}

namespace OrcaStatus {
// Writes an empty string to each of the five status keys; it does not remove them.
void clear() {
    for (const settings::TextSetting& key :
         {settings::orca::importFile, settings::orca::importCount, settings::orca::importStatus,
          settings::orca::importMonth, settings::orca::importEnd})
        settings::writeText(key, QString());
}
void setFile(const QString& path) {
    settings::writeText(settings::orca::importFile, path);
}
void setCount(int count) {
    settings::writeText(settings::orca::importCount, QString::number(count));
}
void setStatus(const QString& status) {
    settings::writeText(settings::orca::importStatus, status);
}
void setMonthText(const QString& text) {
    settings::writeText(settings::orca::importMonth, text);
}
void setEnd(const QString& value) {
    settings::writeText(settings::orca::importEnd, value);
}
QString status() {
    return settings::readText(settings::orca::importStatus).trimmed();
}
} // namespace OrcaStatus

QString maskedPassword(const QString& password) {
    Q_UNUSED(password)
    return QStringLiteral("********");
}

} // namespace tesmarin
