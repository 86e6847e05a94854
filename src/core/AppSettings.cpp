/*
 * Typed access to the settings file: each key carries its section, name and default text, and
 * these functions turn them into the section and name strings used by readSetting, readIniInt and
 * writeSetting. Integers and flags are stored as text, so writeInt and writeFlag go through
 * writeText.
 */
#include "core/AppSettings.h"

#include "core/Settings.h"

namespace tesmarin::settings {

namespace {
QString sectionOf(const SettingKey& key) {
    // Key strings are taken as Latin-1 text.
    return QString::fromLatin1(key.section);
}
QString nameOf(const SettingKey& key) {
    return QString::fromLatin1(key.name);
}
} // namespace

QString readText(const SettingKey& key) {
    return readSetting(sectionOf(key), nameOf(key), QString::fromLatin1(key.defaultText));
}

QString readStored(const SettingKey& key) {
    return readSetting(sectionOf(key), nameOf(key));
}

void writeText(const SettingKey& key, const QString& value) {
    writeSetting(sectionOf(key), nameOf(key), value);
}

int readInt(const IntSetting& key) {
    // The default text is converted with toInt; "14" gives 14, and a default that is not a number
    // gives 0.
    return readIniInt(sectionOf(key), nameOf(key), QString::fromLatin1(key.defaultText).toInt());
}

void writeInt(const IntSetting& key, int value) {
    writeText(key, QString::number(value));
}

bool readFlag(const FlagSetting& key) {
    // Only "1" after trimming counts as on: " 1 " is on, while "2" and an empty value are off.
    return readText(key).trimmed() == QLatin1String("1");
}

void writeFlag(const FlagSetting& key, bool on) {
    // Off is written as empty text, not "0".
    writeText(key, on ? QStringLiteral("1") : QString());
}

QString describe(const SettingKey& key) {
    return sectionOf(key) + QLatin1Char('/') + nameOf(key);
}

} // namespace tesmarin::settings
