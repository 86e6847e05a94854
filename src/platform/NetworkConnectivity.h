#pragma once

#include <QString>

namespace tesmarin {

// What the system says about this computer's connection, as the master
// update checks it before it starts the updater. The production probe asks
// Qt's network information (the system's network-information backend) and
// the network interfaces; tests put in a probe that describes a machine of
// their own.
class NetworkConnectivity {
public:
    enum class Reachability {
        Unknown,      // no backend can tell
        Disconnected, // no connection at all
        Local,        // only this computer
        Site,         // the local network, no internet
        Online,       // the internet
    };

    virtual ~NetworkConnectivity();
    // The reachability that the system's backend reports.
    virtual Reachability reachability() const = 0;
    // True when an interface other than the loopback one is up and running.
    virtual bool hasNetworkInterface() const = 0;
};

// The probe over this machine.
class SystemNetworkConnectivity final : public NetworkConnectivity {
public:
    Reachability reachability() const override;
    bool hasNetworkInterface() const override;
};

// The three checks before an update, in order. Each passes or fails on what
// the probe reports:
// 1. the system may try to connect: its backend does not report the computer
//    as disconnected (a backend that cannot tell does not stop the update);
// 2. the system has a network: an interface is up;
// 3. the system reports a connection beyond this computer (local network or
//    internet); when no backend can tell, the interface of check 2 stands
//    for it.
bool connectionAttemptPossible(const NetworkConnectivity& network);
bool systemHasNetwork(const NetworkConnectivity& network);
bool connectedToNetwork(const NetworkConnectivity& network);

} // namespace tesmarin
