/*
 * A thin access layer over the master connection of TDataModule1: the constructor logs in, and
 * every query or change goes through connection(), so the data module has to keep the master
 * connection it returns. Commit and rollback act on that same connection, and the template phrase
 * methods read and write the TEIKEI2024 table.
 */
#include "db/MSTDataAccess.h"

#include "db/DataModule.h"
#include "db/Teikei2024Rows.h"

namespace tesmarin {

TMSTDataAccess::TMSTDataAccess(TDataModule1& dataModule) : m_dataModule(dataModule) {
    IFLoginDB();
}

void TMSTDataAccess::IFLoginDB() {
    m_dataModule.LoginDB2();
}

void TMSTDataAccess::IFCloseDB() {
    m_dataModule.CloseDB2();
}

// A retaining commit makes the changes permanent while keeping the transaction context open for
// the statements that follow.
bool TMSTDataAccess::IFCommitR() {
    return connection().commitRetaining();
}

bool TMSTDataAccess::IFRollBKR() {
    return connection().rollbackRetaining();
}

SqlConnection& TMSTDataAccess::connection() {
    return m_dataModule.master();
}

// Rows are appended to whatever plsList already holds; the result is true only when at least one
// row was read.
bool TMSTDataAccess::IFMakeTKList2024(TTeikei2024List& plsList) {
    QSqlQuery query = connection().select(
        QStringLiteral("SELECT * FROM \"TEIKEI2024\" ORDER BY \"TK_KBN\", \"TK_KBN2\", \"TK_CD\""));
    const RowReader row(query);
    bool any = false;
    while (query.next()) {
        plsList.append(readTeikei2024(row));
        any = true;
    }
    return any;
}

bool TMSTDataAccess::IFInsTeikei2024(const TTeikei2024& record) {
    return connection().change(teikei2024InsertStatement(), teikei2024InsertParams(record));
}

int TMSTDataAccess::IFGetMaxTeikei2024(int pinKbn, int pinKbn2) {
    QSqlQuery query =
        connection().select(QStringLiteral("SELECT max(\"TK_CD\") AS \"MAX\" FROM \"TEIKEI2024\" WHERE "
                                           "\"TK_KBN\"=:sData1 AND \"TK_KBN2\"=:sData2"),
                            {{QStringLiteral("sData1"), pinKbn}, {QStringLiteral("sData2"), pinKbn2}});
    // max() over an empty kind and subject yields NULL, which is returned as 0, so a group with no
    // rows gives 0.
    if (!query.next() || query.isNull(0))
        return 0;
    return query.value(0).toInt();
}

QString TMSTDataAccess::IFGetMstVersion() {
    // Only the first row is read; its VERSION has blanks trimmed.
    QSqlQuery query = connection().select(QStringLiteral("SELECT \"VERSION\" FROM \"tbl_mstmng\""));
    if (!query.next() || query.isNull(0))
        return QString();
    return query.value(0).toString().trimmed();
}

} // namespace tesmarin
