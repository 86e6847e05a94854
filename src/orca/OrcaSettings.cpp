#include "orca/OrcaSettings.h"

#include "core/Settings.h"

namespace tesmarin {

namespace {
const QString orcaSection = QStringLiteral("ORCA");
const QString paramSection = QStringLiteral("PARAM");

bool isOne(const QString& section, const QString& key) {
    return IFReadIniStr(section, key).trimmed() == QLatin1String("1");
}

void writeStatusKey(const QString& key, const QString& value) {
    IFWriteIniStr(orcaSection, key, value);
}
} // namespace

OrcaSettings OrcaSettings::load() {
    OrcaSettings settings;
    settings.server = IFReadIniStr(orcaSection, QStringLiteral("Server")).trimmed();
    settings.user =
        IFReadIniStr(orcaSection, QStringLiteral("User"), QLatin1String(defaultOrcaUser)).trimmed();
    settings.password =
        IFReadIniStr(orcaSection, QStringLiteral("Pass"), QLatin1String(defaultOrcaPassword)).trimmed();
    settings.fetchOutcomeDates = isOne(orcaSection, QStringLiteral("TNKDATE"));
    settings.eraBoxes = isOne(paramSection, QStringLiteral("NGT"));
    settings.eraLists = isOne(paramSection, QStringLiteral("NGT2"));
    settings.rounding = readIniInt(paramSection, QStringLiteral("MARUME"), 0);
    return settings;
}

namespace OrcaStatus {
void clear() {
    for (const char* key : {"FILE", "COUNT", "STATUS", "NGT", "END"})
        writeStatusKey(QLatin1String(key), QString());
}
void setFile(const QString& path) {
    writeStatusKey(QStringLiteral("FILE"), path);
}
void setCount(int count) {
    writeStatusKey(QStringLiteral("COUNT"), QString::number(count));
}
void setStatus(const QString& status) {
    writeStatusKey(QStringLiteral("STATUS"), status);
}
void setNgt(const QString& text) {
    writeStatusKey(QStringLiteral("NGT"), text);
}
void setEnd(const QString& value) {
    writeStatusKey(QStringLiteral("END"), value);
}
QString status() {
    return IFReadIniStr(orcaSection, QStringLiteral("STATUS")).trimmed();
}
} // namespace OrcaStatus

QString maskedPassword(const QString& password) {
    Q_UNUSED(password)
    return QStringLiteral("********");
}

} // namespace tesmarin
