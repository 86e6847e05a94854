/*
 * Maps each settings screen's values to and from the settings keys: each load() reads a screen's
 * keys into a plain struct that the screen edits, and save() writes them back, trimming text and
 * leaving choice keys alone when no valid item is chosen. The network settings also work out the
 * database host from the stored server value, check the paths before saving and log each save. The
 * chart-number settings turn clicks in a sample field into start and end positions, with the
 * sample taken from the first RE record of a receipt file.
 */
#include "maintenance/WorkstationSettings.h"

#include "core/AppSettings.h"
#include "core/Errors.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/TextFileReader.h"
#include "core/TextHelpers.h"
#include "maintenance/BackUp.h"
#include "platform/NetworkInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace tesmarin {

namespace {

// A choice stored as item index + 1; -1 when the value is not one of the
// items (a missing key counts as the key's default).
int storedChoice(const settings::IntSetting& key, int items) {
    // Example: a stored 2 with three items gives index 1, and a stored 0 or 4 gives -1.
    const int value = settings::readInt(key);
    return value >= 1 && value <= items ? value - 1 : -1;
}

// A negative index writes nothing, so an out-of-range stored value survives a save untouched.
void writeChoice(const settings::IntSetting& key, int index) {
    if (index >= 0)
        settings::writeInt(key, index + 1);
}

bool isTicked(const settings::FlagSetting& key) {
    return settings::readFlag(key);
}

// An unticked box writes an empty value rather than "0".
QString tickValue(bool ticked) {
    return ticked ? QStringLiteral("1") : QString();
}

// The master update modes in the order of the radio group.
const QString masterModes[] = {QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("2")};

} // namespace

DetailedSettings DetailedSettings::load() {
    DetailedSettings settings;
    settings.versionIndex = storedChoice(settings::data::formRevision, 3);
    settings.databaseName = settings::readText(settings::data::clinicDatabase);
    settings.masterName = settings::readText(settings::data::masterDatabase);
    settings.receiptFolder = settings::readText(settings::param::receiptFolder);
    settings.pdfFolder = settings::readText(settings::param::pdfFolder);
    // The stored mode is matched against the radio order "1", "0", "2": a stored "0" selects index
    // 1, and any other text leaves -1.
    const QString master = settings::readText(settings::param::masterUpdateMode).trimmed();
    settings.masterUpdate = -1;
    for (int i = 0; i < 3; ++i) {
        if (master == masterModes[i])
            settings.masterUpdate = i;
    }
    settings.dateIndex = storedChoice(settings::data::creationDateOnSheet, 2);
    settings.printIndex = storedChoice(settings::param::printMode, 2);
    settings.server = settings::readText(settings::data::clinicServer);
    return settings;
}

void DetailedSettings::save() const {
    writeChoice(settings::data::formRevision, versionIndex);
    settings::writeText(settings::data::clinicDatabase, databaseName.trimmed());
    settings::writeText(settings::data::masterDatabase, masterName.trimmed());
    settings::writeText(settings::param::receiptFolder, receiptFolder.trimmed());
    settings::writeText(settings::param::pdfFolder, pdfFolder.trimmed());
    // Index -1, from an unmatched stored mode, keeps the stored mode as it was.
    if (masterUpdate >= 0 && masterUpdate < 3)
        settings::writeText(settings::param::masterUpdateMode, masterModes[masterUpdate]);
    writeChoice(settings::data::creationDateOnSheet, dateIndex);
    writeChoice(settings::param::printMode, printIndex);
}

StartupSettings StartupSettings::load() {
    StartupSettings settings;
    settings.hideTenThousandSteps = isTicked(settings::param::hideStepsExample);
    settings.resizableScreens = isTicked(settings::param::sizeableScreens);
    return settings;
}

void StartupSettings::save() const {
    settings::writeText(settings::param::hideStepsExample, tickValue(hideTenThousandSteps));
    settings::writeText(settings::param::sizeableScreens, tickValue(resizableScreens));
}

void splitServerForDisplay(const QString& server, QStringList& parts, QString& serverName) {
    QString p1;
    QString p2;
    QString p3;
    QString p4;
    splitIpAddress(server, p1, p2, p3, p4);
    // Each part must be one to three digits, and an empty part fails. Anything that does not split
    // into four such parts goes whole into serverName, with the parts cleared.
    static const QRegularExpression octet(QStringLiteral("^\\d{1,3}$"));
    parts = QStringList{p1, p2, p3, p4};
    bool plain = true;
    for (const QString& part : parts)
        plain = plain && octet.match(part).hasMatch();
    if (plain) {
        serverName.clear();
        return;
    }
    parts = QStringList{QString(), QString(), QString(), QString()};
    serverName = server;
}

NetworkSettings NetworkSettings::load() {
    NetworkSettings settings;
    const QString server = settings::readText(settings::data::clinicServer);
    // An empty or whitespace server means no server, and "localhost" in any letter case means this
    // computer; only other values are split for the address boxes.
    if (server.trimmed().isEmpty()) {
        settings.host = DatabaseHost::Embedded;
    } else if (server.trimmed().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        settings.host = DatabaseHost::ThisComputer;
    } else {
        settings.host = DatabaseHost::OtherComputer;
        splitServerForDisplay(server, settings.addressParts, settings.serverName);
    }
    settings.dataPath = settings::readText(settings::data::clinicDatabase);
    // The paths are read for every host, Embedded included.
    settings.masterPath = settings::readText(settings::data::masterDatabase);
    return settings;
}

QString NetworkSettings::serverValue() const {
    switch (host) {
    case DatabaseHost::Embedded:
        return QString();
    case DatabaseHost::ThisComputer:
        return QStringLiteral("localhost");
    case DatabaseHost::OtherComputer:
        break;
    }
    if (!serverName.trimmed().isEmpty())
        return serverName.trimmed();
    QStringList trimmed;
    for (const QString& part : addressParts)
        trimmed.append(part.trimmed());
    return trimmed.join(QLatin1Char('.'));
}

NetworkSettings::Problem NetworkSettings::check() const {
    // For OtherComputer, visibility rests on isThisComputer of the server value. When the server
    // is not visible, a non-empty path passes the location check without the disk being looked at.
    const bool visibleHere = host != DatabaseHost::OtherComputer || isThisComputer(serverValue());
    auto located = [visibleHere](const QString& path) {
        const QString trimmed = path.trimmed();
        return !trimmed.isEmpty() && (!visibleHere || QFileInfo(trimmed).isFile());
    };
    if (!located(masterPath))
        return Problem::MasterLocation;
    if (!located(dataPath))
        return Problem::DataLocation;
    // The name checks use a case-sensitive contains on the untrimmed path, so a master path ending
    // in "tmst.fdb" fails with MasterName.
    if (!masterPath.contains(QLatin1String("TMST.FDB")))
        return Problem::MasterName;
    if (!dataPath.contains(QLatin1String("TESMARIN.FDB")))
        return Problem::DataName;
    return Problem::None;
}

// None falls out of the switch to the empty message.
QString networkProblemMessage(NetworkSettings::Problem problem) {
    switch (problem) {
    case NetworkSettings::Problem::None:
        break;
    case NetworkSettings::Problem::MasterLocation:
        return QStringLiteral("マスターの格納場所が不正です");
    case NetworkSettings::Problem::DataLocation:
        return QStringLiteral("データの格納場所が不正です");
    case NetworkSettings::Problem::MasterName:
        return QStringLiteral("TMSTまたはTMST.FDBを選択してください");
    case NetworkSettings::Problem::DataName:
        return QStringLiteral("TESMARINまたはTESMARIN.FDBを選択してください");
    }
    return QString();
}

void NetworkSettings::save() const {
    settings::writeText(settings::data::clinicDatabase, dataPath.trimmed());
    settings::writeText(settings::data::masterDatabase, masterPath.trimmed());
    // The same server value goes to both the clinic and the master server keys.
    const QString server = serverValue();
    settings::writeText(settings::data::clinicServer, server);
    settings::writeText(settings::data::masterServer, server);

    QString where;
    switch (host) {
    case DatabaseHost::Embedded:
        where = QStringLiteral("自端末(サーバーなし)");
        break;
    case DatabaseHost::ThisComputer:
        where = QStringLiteral("自端末");
        break;
    case DatabaseHost::OtherComputer:
        where = server;
        break;
    }
    const QString log = systemLogPath();
    // The log's folder is made before the first line is appended.
    ProgramFolder::makePrivateFolder(QFileInfo(log).absolutePath());
    try {
        for (const QString& line :
             {QStringLiteral("ネットワーク設定保存"), where, QStringLiteral("マスター格納場所:") + masterPath,
              QStringLiteral("データ格納場所:") + dataPath, QStringLiteral("ユーザーID:"),
              QStringLiteral("パスワード:")})
            appendLogLine(log, line);
    } catch (const FileError&) {
        // The settings are written; a log that cannot be written does not
        // undo them.
    }
}

ChartNumberSettings ChartNumberSettings::load() {
    // As stored, without the readers' default of 0: on first use the boxes
    // are empty, so the first click in the sample fills the start box. An
    // end of 0 cuts nothing (the pair an earlier first use wrote), and a
    // start of 0 without an end is no position chosen either.
    ChartNumberSettings loaded{settings::readStored(settings::param::chartShownFrom).trimmed(),
                               settings::readStored(settings::param::chartShownTo).trimmed()};
    // Example: a stored "3" and "0" load as "3" and an empty end, while a stored "0" and "0" load
    // as two empty boxes.
    if (loaded.endPos == QLatin1String("0"))
        loaded.endPos.clear();
    if (loaded.endPos.isEmpty() && loaded.startPos == QLatin1String("0"))
        loaded.startPos.clear();
    return loaded;
}

void ChartNumberSettings::save() const {
    settings::writeText(settings::param::chartShownFrom, startPos.trimmed());
    settings::writeText(settings::param::chartShownTo, endPos.trimmed());
}

void ChartNumberSettings::placeClick(int caretOffset) {
    // Example: with both boxes empty, clicks at offsets 4 and 9 give a start of "4" and an end of
    // "9"; a third click changes nothing until a box is cleared.
    if (startPos.isEmpty())
        startPos = QString::number(caretOffset);
    else if (endPos.isEmpty())
        endPos = QString::number(caretOffset);
}

ReceiptChartSample readFirstReceiptChartField(const QString& file) {
    ReceiptChartSample sample;
    TextFileReader reader(file, TextFileReader::Encoding::Detect);
    if (!reader.open()) {
        sample.error = reader.error();
        return sample;
    }
    // Fields count from 0, so this is the fourteenth field; fields.value returns an empty string
    // when the record has fewer fields.
    constexpr int chartNumberField = 13;
    for (;;) {
        QStringList fields;
        const TextFileReader::Status status = reader.nextFields(fields);
        if (status == TextFileReader::Status::End)
            return sample;
        if (status == TextFileReader::Status::Error) {
            sample.error = reader.error();
            return sample;
        }
        // Statuses other than a plain line, and records not tagged RE, are skipped, so only the
        // first RE record is read.
        if (status != TextFileReader::Status::Line || fields.value(0) != QLatin1String("RE"))
            continue;
        sample.field = fields.value(chartNumberField);
        return sample;
    }
}

} // namespace tesmarin
