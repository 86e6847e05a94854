#pragma once

#include <QString>

namespace tesmarin {

// This computer's host name and its first IPv4 address that is not a
// loopback address (taken from the interfaces that are up, in the system's
// order); the loopback address 127.0.0.1 when there is no other.
void readHostNameAndAddress(QString& hostName, QString& ipv4);

// Splits a dotted address "a.b.c.d" into its four parts after dropping every
// double-quote character. Parts that are missing come back empty; anything
// after a fourth dot stays in the fourth part ("1.2.3.4.5" gives "4.5"), so
// a caller checking the parts sees that the address is not a plain one.
// Always returns true.
bool splitIpAddress(const QString& address, QString& p1, QString& p2, QString& p3, QString& p4);

} // namespace tesmarin

namespace tesmarin {

// True when a database server setting ("localhost", "127.0.0.1/3051", this
// computer's name or address) names this computer.
bool isThisComputer(const QString& server);

} // namespace tesmarin
