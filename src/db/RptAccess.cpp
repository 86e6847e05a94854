/*
 * Opens the data module's report database when constructed and closes it when destroyed, so each
 * TRptAccess spans one open report database. DelRep and InsRep send their statements through the
 * module's report connection with change(), which runs each as its own committed unit.
 */
#include "db/RptAccess.h"

#include "db/DataModule.h"

#include <QStringList>

namespace tesmarin {

TRptAccess::TRptAccess(TDataModule1& dataModule, const QString& path) : m_dataModule(dataModule) {
    IFOpenMDB(path);
}

TRptAccess::~TRptAccess() {
    IFCloseMDB();
}

void TRptAccess::IFOpenMDB(const QString& path) {
    m_dataModule.OpenMDB(path);
}

void TRptAccess::IFCloseMDB() {
    m_dataModule.CloseMDB();
}

SqlConnection& TRptAccess::connection() {
    return m_dataModule.report();
}

bool TRptAccess::DelRep() {
    return connection().change(QStringLiteral("delete from REP "));
}

bool TRptAccess::InsRep(const TRep& pclRep) {
    QStringList columns;
    QStringList values;
    SqlParams params;
    // Builds the column list and the named placeholders together, one pair per line of the record:
    // for example, i = 3 adds LINE3, :Data3 and the value of line(3).
    for (int i = 1; i <= 15; ++i) {
        columns.append(QStringLiteral("LINE%1").arg(i));
        values.append(QStringLiteral(":Data%1").arg(i));
        // An empty field is stored as an empty text, not as NULL.
        const QString value = pclRep.line(i);
        params.append({QStringLiteral("Data%1").arg(i), value.isNull() ? QStringLiteral("") : value});
    }
    return connection().change(QStringLiteral("INSERT INTO REP (") + columns.join(QStringLiteral(", ")) +
                                   QStringLiteral(") VALUES (") + values.join(QStringLiteral(", ")) +
                                   QLatin1Char(')'),
                               params);
}

} // namespace tesmarin
