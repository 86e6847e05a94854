/*
 * Answers network questions about this computer: its host name and first non-loopback IPv4
 * address, a split of a dotted address into four texts, and whether a server setting names this
 * computer. isThisComputer settles the loopback spellings by text alone and only then calls
 * readHostNameAndAddress, which walks the interface list.
 */
#include "platform/NetworkInfo.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>

namespace tesmarin {

void readHostNameAndAddress(QString& hostName, QString& ipv4) {
    hostName = QHostInfo::localHostName();
    ipv4 = QHostAddress(QHostAddress::LocalHost).toString();
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& networkInterface : interfaces) {
        const QNetworkInterface::InterfaceFlags flags = networkInterface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : networkInterface.addressEntries()) {
            const QHostAddress address = entry.ip();
            if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()) {
                ipv4 = address.toString();
                return;
            }
        }
    }
}

bool splitIpAddress(const QString& address, QString& p1, QString& p2, QString& p3, QString& p4) {
    QString text = address;
    text.remove(QLatin1Char('"'));
    const QStringList parts = text.split(QLatin1Char('.'));
    // An index past the split gives a null text, so "10.0" leaves p3 and p4 empty.
    const auto part = [&parts](qsizetype index) {
        return index < parts.size() ? parts.at(index) : QString();
    };
    p1 = part(0);
    p2 = part(1);
    p3 = part(2);
    p4 = parts.size() > 3 ? parts.mid(3).join(QLatin1Char('.')) : QString();
    return true;
}

} // namespace tesmarin

namespace tesmarin {

bool isThisComputer(const QString& server) {
    QString host = server.trimmed();
    // A port may follow as host/port.
    const qsizetype slash = host.indexOf(QLatin1Char('/'));
    if (slash >= 0)
        host = host.left(slash);
    // A blank setting, or one that starts with "/", counts as this computer.
    if (host.isEmpty())
        return true;
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
        host.startsWith(QLatin1String("127.")) || host == QLatin1String("::1"))
        return true;
    QString hostName;
    QString address;
    readHostNameAndAddress(hostName, address);
    // Only the first IPv4 address found is compared, so this computer's second address, or an IPv6
    // address other than ::1, is not recognised.
    return host.compare(hostName, Qt::CaseInsensitive) == 0 || host == address;
}

} // namespace tesmarin
