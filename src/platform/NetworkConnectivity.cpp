/*
 * Answers the update's connection checks from Qt's reachability report and the list of network
 * interfaces. reachability maps Qt's five states one to one, returning Unknown when no backend
 * loads. connectedToNetwork accepts Site or Online, and falls back to an up, running, non-loopback
 * interface only when reachability is Unknown.
 */
#include "platform/NetworkConnectivity.h"

#include <QNetworkInformation>
#include <QNetworkInterface>

namespace tesmarin {

NetworkConnectivity::~NetworkConnectivity() = default;

// The first call may load a backend; later calls reuse the instance.
NetworkConnectivity::Reachability SystemNetworkConnectivity::reachability() const {
    // The backend is loaded once per process and stays; a system without one
    // (no network manager and no GLib monitor) leaves the answer unknown.
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return Reachability::Unknown;
    const QNetworkInformation* information = QNetworkInformation::instance();
    // Checked again because a backend may report loading yet leave no instance.
    if (!information)
        return Reachability::Unknown;
    switch (information->reachability()) {
    case QNetworkInformation::Reachability::Disconnected:
        return Reachability::Disconnected;
    case QNetworkInformation::Reachability::Local:
        return Reachability::Local;
    case QNetworkInformation::Reachability::Site:
        return Reachability::Site;
    case QNetworkInformation::Reachability::Online:
        return Reachability::Online;
    case QNetworkInformation::Reachability::Unknown:
        break;
    }
    return Reachability::Unknown;
}

bool SystemNetworkConnectivity::hasNetworkInterface() const {
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& networkInterface : interfaces) {
        const QNetworkInterface::InterfaceFlags flags = networkInterface.flags();
        // An interface counts only when it is both up and running and is not a loopback interface;
        // a plugged-in but inactive adapter does not count.
        if (flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning) &&
            !flags.testFlag(QNetworkInterface::IsLoopBack))
            return true;
    }
    return false;
}

bool connectionAttemptPossible(const NetworkConnectivity& network) {
    return network.reachability() != NetworkConnectivity::Reachability::Disconnected;
}

bool systemHasNetwork(const NetworkConnectivity& network) {
    return network.hasNetworkInterface();
}

// Local counts as not connected, and Disconnected fails without consulting the interfaces. With
// Unknown, a single active interface is enough to pass.
bool connectedToNetwork(const NetworkConnectivity& network) {
    switch (network.reachability()) {
    case NetworkConnectivity::Reachability::Site:
    case NetworkConnectivity::Reachability::Online:
        return true;
    case NetworkConnectivity::Reachability::Unknown:
        return network.hasNetworkInterface();
    case NetworkConnectivity::Reachability::Disconnected:
    case NetworkConnectivity::Reachability::Local:
        break;
    }
    return false;
}

} // namespace tesmarin
