#pragma once

// The generated month of the ORCA benchmarks in the private PostgreSQL server
// of the tests: the server (the tests' one when it answers on its port,
// TESMARIN_TEST_PG_SERVER / TESMARIN_TEST_PG_PASSWORD override it; otherwise
// one started with the test script) and a month of generated receipts.

#include <QSqlDatabase>
#include <QString>

namespace tesmarin::bench {

struct Server {
    QString host = QStringLiteral("127.0.0.1");
    int port = TESMARIN_BENCH_PG_PORT;
    QString password = QStringLiteral(TESMARIN_BENCH_PG_PASSWORD);
    bool startedHere = false;

    QString address() const { return host + QLatin1Char(':') + QString::number(port); }
};

// A connection of the bench's own to the database "orca".
QSqlDatabase openOrca(const Server& server, const QString& name);

// The test server when it answers, else a private one started here.
Server prepareServer();
// Stops a server that prepareServer started.
void stopServer(const Server& server);

// Empties the receipt system's tables and writes a month (202406) of the
// given number of receipts (see OrcaBenchMonth.cpp).
void generateMonth(const Server& server, int receipts);

} // namespace tesmarin::bench
