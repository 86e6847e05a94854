#include "orca/OrcaSettings.h"

#include "core/AppSettings.h"

namespace tesmarin {

OrcaSettings OrcaSettings::load() {
    OrcaSettings loaded;
    loaded.server = settings::readText(settings::orca::Server).trimmed();
    loaded.database = settings::readText(settings::orca::Database).trimmed();
    loaded.user = settings::readText(settings::orca::User).trimmed();
    loaded.password = settings::readText(settings::orca::Pass).trimmed();
    loaded.fetchOutcomeDates = settings::readFlag(settings::orca::TNKDATE);
    loaded.eraBoxes = settings::readFlag(settings::param::NGT);
    loaded.eraLists = settings::readFlag(settings::param::NGT2);
    // Not a number: no rounding.
    loaded.rounding = settings::readText(settings::param::MARUME).trimmed().toInt();
    loaded.hospNum = settings::readInt(settings::orca::HospNum);
    const QString hospNumText = settings::readText(settings::orca::HospNum).trimmed();
    bool whole = false;
    const int hospNum = hospNumText.toInt(&whole);
    if (!hospNumText.isEmpty() && (!whole || hospNum < 1))
        loaded.hospNum = 0;
    if (loaded.hospNum < 1)
        loaded.hospNumProblem =
            QStringLiteral("設定の医療機関識別番号（user.ini の [ORCA] HospNum）には 1 以上の整数を"
                           "指定してください（設定: %1）")
                .arg(hospNumText);
    return loaded;
}

namespace OrcaStatus {
void clear() {
    for (const settings::TextSetting& key :
         {settings::orca::FILE_PATH, settings::orca::COUNT, settings::orca::STATUS, settings::orca::NGT,
          settings::orca::END})
        settings::writeText(key, QString());
}
void setFile(const QString& path) {
    settings::writeText(settings::orca::FILE_PATH, path);
}
void setCount(int count) {
    settings::writeText(settings::orca::COUNT, QString::number(count));
}
void setStatus(const QString& status) {
    settings::writeText(settings::orca::STATUS, status);
}
void setNgt(const QString& text) {
    settings::writeText(settings::orca::NGT, text);
}
void setEnd(const QString& value) {
    settings::writeText(settings::orca::END, value);
}
QString status() {
    return settings::readText(settings::orca::STATUS).trimmed();
}
} // namespace OrcaStatus

QString maskedPassword(const QString& password) {
    Q_UNUSED(password)
    return QStringLiteral("********");
}

} // namespace tesmarin
