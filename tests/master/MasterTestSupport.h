#pragma once

#include "DbTestSupport.h"
#include "db/ClinicStores.h"
#include "db/Connections.h"
#include "db/MasterStore.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace tesmarin::test {

// A fixture file of tests/fixtures/master.
QString masterFixture(const QString& name);

// Writes the lines as CP932 text with CR LF line ends.
void writeCp932Lines(const QString& path, const QStringList& lines);

// The rows of a query, each column as text ("<NULL>" for NULL, trailing
// blanks of CHAR columns removed).
QList<QStringList> queryRows(SqlConnection& connection, const QString& sql, const SqlParams& params = {});
// The first column of the first row of a query as an integer (-1 without a
// row).
int queryInt(SqlConnection& connection, const QString& sql, const SqlParams& params = {});
int rowCount(SqlConnection& connection, const QString& table);

// A new installation in a temporary program folder with its master and clinic
// databases open through the access classes.
class MasterDatabase {
public:
    MasterDatabase();
    InstalledFolder& folder() { return m_folder; }
    Connections& dataModule() { return *m_dataModule; }
    MasterStore& master() { return *m_master; }
    ClinicStores& clinic() { return *m_clinic; }
    SqlConnection& masterConnection() { return m_dataModule->master(); }
    SqlConnection& clinicConnection() { return m_dataModule->clinic(); }

private:
    InstalledFolder m_folder;
    std::unique_ptr<Connections> m_dataModule;
    std::unique_ptr<MasterStore> m_master;
    std::unique_ptr<ClinicStores> m_clinic;
};

} // namespace tesmarin::test
