/*
 * Tests two network helpers: splitIpAddress, checked against a table of inputs for how it cuts a
 * dotted text into four parts, and readHostNameAndAddress, checked against what the system's
 * hostname tool prints. Each output variable is preset to a marker value, so a case passes only if
 * the function overwrites every part, even with an empty one. The second test is skipped where no
 * hostname executable is found on the path.
 */
#include "platform/NetworkInfo.h"

#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace tesmarin {
namespace {

// One table row: the input text and the four parts expected from it.
struct IpCase {
    const char* address;
    const char* p1;
    const char* p2;
    const char* p3;
    const char* p4;
};

TEST(splitIpAddress, SplitsADottedAddressIntoFourParts) {
    // The table expects quotes anywhere to be dropped, missing parts to come back empty, a fifth
    // and later part to stay joined in the fourth ("1.2.3.4.5" gives "4.5"), and surrounding
    // blanks to be kept in the first and last parts. Every row, the empty input included, expects
    // a true result.
    const IpCase cases[] = {
        {"192.168.1.10", "192", "168", "1", "10"},
        {"\"192.168.1.10\"", "192", "168", "1", "10"},
        {"1\"9\"2.168.\"1\".10", "192", "168", "1", "10"},
        {"10.0.0", "10", "0", "0", ""},
        {"10.0", "10", "0", "", ""},
        {"localhost", "localhost", "", "", ""},
        {"", "", "", "", ""},
        {"\"\"", "", "", "", ""},
        {"1..3.4", "1", "", "3", "4"},
        {"1.2.3.4.5", "1", "2", "3", "4.5"},
        {"1.2.3.", "1", "2", "3", ""},
        {" 1.2.3.4 ", " 1", "2", "3", "4 "},
    };
    for (const IpCase& c : cases) {
        // "old" makes any part the function leaves untouched show up as a mismatch.
        QString p1 = QStringLiteral("old");
        QString p2 = QStringLiteral("old");
        QString p3 = QStringLiteral("old");
        QString p4 = QStringLiteral("old");
        EXPECT_TRUE(splitIpAddress(QString::fromUtf8(c.address), p1, p2, p3, p4));
        const QStringList parts{p1, p2, p3, p4};
        const QStringList expected{QString::fromUtf8(c.p1), QString::fromUtf8(c.p2), QString::fromUtf8(c.p3),
                                   QString::fromUtf8(c.p4)};
        EXPECT_EQ(parts, expected) << "address: " << c.address;
    }
}

// Runs a program to completion and gives its trimmed standard output, or an empty text if it does
// not finish or exits with a non-zero code, so a failing tool makes the comparison that uses it
// fail.
QString runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

TEST(readHostNameAndAddress, AgreesWithTheSystemsHostnameTool) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("hostname"));
    if (tool.isEmpty())
        GTEST_SKIP() << "no hostname tool on this machine";

    QString hostName = QStringLiteral("stale");
    QString ipv4 = QStringLiteral("stale");
    readHostNameAndAddress(hostName, ipv4);

    EXPECT_EQ(hostName, runTool(tool, {}));

    // QHostAddress parses the text; anything that is not an IPv4 address, an empty text included,
    // fails this assertion.
    const QHostAddress address(ipv4);
    ASSERT_EQ(address.protocol(), QAbstractSocket::IPv4Protocol) << ipv4.toStdString();
    // `hostname -I`: every address of the machine except loopback ones.
    QStringList machineIPv4;
    for (const QString& entry :
         runTool(tool, {QStringLiteral("-I")}).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (QHostAddress(entry).protocol() == QAbstractSocket::IPv4Protocol)
            machineIPv4.append(entry);
    }
    // With no non-loopback IPv4 address on the machine, the function must fall back to the
    // loopback address.
    if (machineIPv4.isEmpty())
        EXPECT_EQ(ipv4, QStringLiteral("127.0.0.1"));
    else
        EXPECT_TRUE(machineIPv4.contains(ipv4))
            << ipv4.toStdString() << " not in " << machineIPv4.join(QLatin1Char(' ')).toStdString();
}

} // namespace
} // namespace tesmarin
