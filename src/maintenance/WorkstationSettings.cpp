#include "maintenance/WorkstationSettings.h"

#include "core/Errors.h"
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

const QString data = QStringLiteral("Data");
const QString param = QStringLiteral("PARAM");

// A choice stored as item index + 1; -1 when the value is not one of the
// items (a missing key counts as the default).
int storedChoice(const QString& section, const QString& key, int defaultValue, int items) {
    const int value = readIniInt(section, key, defaultValue);
    return value >= 1 && value <= items ? value - 1 : -1;
}

void writeChoice(const QString& section, const QString& key, int index) {
    if (index >= 0)
        IFWriteIniStr(section, key, QString::number(index + 1));
}

bool isTicked(const QString& key) {
    return readIniInt(param, key, 0) == 1;
}

QString tickValue(bool ticked) {
    return ticked ? QStringLiteral("1") : QString();
}

// The master update modes in the order of the radio group.
const QString masterModes[] = {QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("2")};

} // namespace

DetailedSettings DetailedSettings::load() {
    DetailedSettings settings;
    settings.versionIndex = storedChoice(data, QStringLiteral("VERSION"), 1, 3);
    settings.databaseName = IFReadIniStr(data, QStringLiteral("DataBaseName"));
    settings.masterName = IFReadIniStr(data, QStringLiteral("DataBaseName2"));
    settings.receiptFolder = IFReadIniStr(param, QStringLiteral("RECEIPT"));
    settings.pdfFolder = IFReadIniStr(param, QStringLiteral("PDF"));
    const QString master = IFReadIniStr(param, QStringLiteral("MASTER"), QStringLiteral("0")).trimmed();
    settings.masterUpdate = -1;
    for (int i = 0; i < 3; ++i) {
        if (master == masterModes[i])
            settings.masterUpdate = i;
    }
    settings.dateIndex = storedChoice(data, QStringLiteral("EDATE"), 1, 2);
    settings.printIndex = storedChoice(param, QStringLiteral("PRINT"), 1, 2);
    settings.server = IFReadIniStr(data, QStringLiteral("Server"));
    return settings;
}

void DetailedSettings::save() const {
    writeChoice(data, QStringLiteral("VERSION"), versionIndex);
    IFWriteIniStr(data, QStringLiteral("DataBaseName"), databaseName.trimmed());
    IFWriteIniStr(data, QStringLiteral("DataBaseName2"), masterName.trimmed());
    IFWriteIniStr(param, QStringLiteral("RECEIPT"), receiptFolder.trimmed());
    IFWriteIniStr(param, QStringLiteral("PDF"), pdfFolder.trimmed());
    if (masterUpdate >= 0 && masterUpdate < 3)
        IFWriteIniStr(param, QStringLiteral("MASTER"), masterModes[masterUpdate]);
    writeChoice(data, QStringLiteral("EDATE"), dateIndex);
    writeChoice(param, QStringLiteral("PRINT"), printIndex);
}

StartupSettings StartupSettings::load() {
    StartupSettings settings;
    settings.hideTenThousandSteps = isTicked(QStringLiteral("KBN3"));
    settings.resizableScreens = isTicked(QStringLiteral("MAX"));
    return settings;
}

void StartupSettings::save() const {
    IFWriteIniStr(param, QStringLiteral("KBN3"), tickValue(hideTenThousandSteps));
    IFWriteIniStr(param, QStringLiteral("MAX"), tickValue(resizableScreens));
}

void splitServerForDisplay(const QString& server, QStringList& parts, QString& serverName) {
    QString p1;
    QString p2;
    QString p3;
    QString p4;
    GetIP(server, p1, p2, p3, p4);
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
    const QString server = IFReadIniStr(data, QStringLiteral("Server"));
    if (server.trimmed().isEmpty()) {
        settings.host = DatabaseHost::Embedded;
    } else if (server.trimmed().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        settings.host = DatabaseHost::ThisComputer;
    } else {
        settings.host = DatabaseHost::OtherComputer;
        splitServerForDisplay(server, settings.addressParts, settings.serverName);
    }
    settings.dataPath = IFReadIniStr(data, QStringLiteral("DataBaseName"));
    settings.masterPath = IFReadIniStr(data, QStringLiteral("DataBaseName2"));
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
    const bool visibleHere = host != DatabaseHost::OtherComputer || isThisComputer(serverValue());
    auto located = [visibleHere](const QString& path) {
        const QString trimmed = path.trimmed();
        return !trimmed.isEmpty() && (!visibleHere || QFileInfo(trimmed).isFile());
    };
    if (!located(masterPath))
        return Problem::MasterLocation;
    if (!located(dataPath))
        return Problem::DataLocation;
    if (!masterPath.contains(QLatin1String("TMST.FDB")))
        return Problem::MasterName;
    if (!dataPath.contains(QLatin1String("TESMARIN.FDB")))
        return Problem::DataName;
    return Problem::None;
}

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
    IFWriteIniStr(data, QStringLiteral("DataBaseName"), dataPath.trimmed());
    IFWriteIniStr(data, QStringLiteral("DataBaseName2"), masterPath.trimmed());
    const QString server = serverValue();
    IFWriteIniStr(data, QStringLiteral("Server"), server);
    IFWriteIniStr(data, QStringLiteral("Server2"), server);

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
    QDir().mkpath(QFileInfo(log).absolutePath());
    try {
        for (const QString& line :
             {QStringLiteral("ネットワーク設定保存"), where, QStringLiteral("マスター格納場所:") + masterPath,
              QStringLiteral("データ格納場所:") + dataPath, QStringLiteral("ユーザーID:"),
              QStringLiteral("パスワード:")})
            WrtLog(log, line);
    } catch (const FileError&) {
        // The settings are written; a log that cannot be written does not
        // undo them.
    }
}

ChartNumberSettings ChartNumberSettings::load() {
    return {IFReadIniStr(param, QStringLiteral("STARTPOS")), IFReadIniStr(param, QStringLiteral("ENDPOS"))};
}

void ChartNumberSettings::save() const {
    IFWriteIniStr(param, QStringLiteral("STARTPOS"), startPos.trimmed());
    IFWriteIniStr(param, QStringLiteral("ENDPOS"), endPos.trimmed());
}

void ChartNumberSettings::placeClick(int caretOffset) {
    if (startPos.isEmpty())
        startPos = QString::number(caretOffset);
    else if (endPos.isEmpty())
        endPos = QString::number(caretOffset);
}

ReceiptChartSample readFirstReceiptChartField(const QString& file) {
    ReceiptChartSample sample;
    TextFileReader reader(file);
    if (!reader.open()) {
        sample.error = reader.error();
        return sample;
    }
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
        if (status != TextFileReader::Status::Line || fields.value(0) != QLatin1String("RE"))
            continue;
        sample.field = fields.value(chartNumberField);
        return sample;
    }
}

} // namespace tesmarin
