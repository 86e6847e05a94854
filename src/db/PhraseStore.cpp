// Template phrases of the clinic database: TEIKEI (2022 form) and
// TEIKEI2024 (2024 and 2026 forms).

#include "db/FBDataAccess.h"
#include "db/RowReader.h"
#include "db/SqlConnection.h"
#include "db/Teikei2024Rows.h"

namespace tesmarin {

namespace {
void readTeikei(const RowReader& row, TTeikei& record) {
    row.read("TK_KBN", record.TK_KBN);
    row.read("TK_CD", record.TK_CD);
    row.read("NAIYO", record.NAIYO);
    row.read("RDATE", record.RDATE);
    row.read("RTIME", record.RTIME);
}

// The integer of a query's single row; the fallback when the row is
// missing or NULL (max() over no phrase).
int firstIntOr(QSqlQuery& query, int fallback) {
    if (!query.next() || query.isNull(0))
        return fallback;
    return query.value(0).toInt();
}
} // namespace

// --------------------------------------------------------------- 2022 form

bool TFBDataAccess::IFGetTeikei(TTeikei& pclTeikei) {
    QSqlQuery query =
        select(QStringLiteral("SELECT * FROM \"TEIKEI\" where \"TK_KBN\"=:sData1 and \"TK_CD\"=:sData2"),
               {{QStringLiteral("sData1"), pclTeikei.TK_KBN}, {QStringLiteral("sData2"), pclTeikei.TK_CD}});
    if (!query.next())
        return false;
    readTeikei(RowReader(query), pclTeikei);
    return true;
}

bool TFBDataAccess::IFMakeTKList(TTeikeiList& plsList) {
    QSqlQuery query = select(QStringLiteral("SELECT * FROM \"TEIKEI\" order by \"TK_KBN\", \"TK_CD\""));
    const RowReader row(query);
    bool any = false;
    while (query.next()) {
        TTeikei record;
        readTeikei(row, record);
        plsList.append(record);
        any = true;
    }
    return any;
}

bool TFBDataAccess::IFInsTeikei(const TTeikei& pclTeikei) {
    return change(QStringLiteral("insert into \"TEIKEI\" (\"TK_KBN\", \"TK_CD\", \"NAIYO\", "
                                 "\"RDATE\", \"RTIME\") values (:Act1, :Act2, :Act3, :Act4, :Act5)"),
                  {
                      {QStringLiteral("Act1"), pclTeikei.TK_KBN},
                      {QStringLiteral("Act2"), pclTeikei.TK_CD},
                      {QStringLiteral("Act3"), pclTeikei.NAIYO},
                      {QStringLiteral("Act4"), pclTeikei.RDATE},
                      {QStringLiteral("Act5"), pclTeikei.RTIME},
                  });
}

bool TFBDataAccess::IFDelTeikei(const QString& pstKbn, int pinCd) {
    return change(QStringLiteral("delete from \"TEIKEI\" where \"TK_KBN\"=:sData1 and \"TK_CD\"=:sData2"),
                  {{QStringLiteral("sData1"), pstKbn}, {QStringLiteral("sData2"), pinCd}});
}

int TFBDataAccess::IFGetMaxTeikei(const QString& pstTK_Kbn) {
    QSqlQuery query = select(QStringLiteral("SELECT max(\"TK_CD\") FROM \"TEIKEI\" where \"TK_KBN\"=:sData1"),
                             {{QStringLiteral("sData1"), pstTK_Kbn}});
    // The user's phrases of a category are numbered from 1001 on.
    return firstIntOr(query, 1000);
}

// ---------------------------------------------------------- 2024/2026 form

int TFBDataAccess::IFGetTeikei2024Cnt() {
    QSqlQuery query = select(QStringLiteral("SELECT count(\"TK_CD\") AS CNT FROM \"TEIKEI2024\""));
    return firstIntOr(query, 0);
}

bool TFBDataAccess::IFGetTeikei2024(TTeikei2024& pclTeikei) {
    QSqlQuery query = select(QStringLiteral("SELECT * FROM \"TEIKEI2024\" where \"TK_KBN\"=:sData1 "
                                            "and \"TK_KBN2\"=:sData2 and \"TK_CD\"=:sData3"),
                             {
                                 {QStringLiteral("sData1"), pclTeikei.TK_KBN},
                                 {QStringLiteral("sData2"), pclTeikei.TK_KBN2},
                                 {QStringLiteral("sData3"), pclTeikei.TK_CD},
                             });
    if (!query.next())
        return false;
    const RowReader row(query);
    // The origin and the label never keep a value of an earlier read.
    pclTeikei.UKBN = 0;
    pclTeikei.NUM.clear();
    row.read("TK_KBN", pclTeikei.TK_KBN);
    row.read("TK_KBN2", pclTeikei.TK_KBN2);
    row.read("TK_CD", pclTeikei.TK_CD);
    row.read("NAIYO", pclTeikei.NAIYO);
    row.read("UKBN", pclTeikei.UKBN);
    row.read("RDATE", pclTeikei.RDATE);
    row.read("RTIME", pclTeikei.RTIME);
    row.read("NUM", pclTeikei.NUM);
    return true;
}

bool TFBDataAccess::IFMakeTKList2024(int pinKbn, TTeikei2024List& plsList) {
    QSqlQuery query = select(QStringLiteral("SELECT * FROM \"TEIKEI2024\" WHERE \"TK_KBN\"=:sData1 "
                                            "ORDER BY \"TK_KBN\", \"TK_KBN2\", \"TK_CD\""),
                             {{QStringLiteral("sData1"), pinKbn}});
    const RowReader row(query);
    bool any = false;
    while (query.next()) {
        plsList.append(readTeikei2024(row));
        any = true;
    }
    return any;
}

bool TFBDataAccess::IFInsTeikei2024(const TTeikei2024& record) {
    return change(teikei2024InsertStatement(), teikei2024InsertParams(record));
}

bool TFBDataAccess::IFDelTeikei2024(int pinKbn, int pinKbn2, int pinCd) {
    return change(QStringLiteral("delete from \"TEIKEI2024\" where \"TK_KBN\"=:sData1 and "
                                 "\"TK_KBN2\"=:sData2 and \"TK_CD\"=:sData3"),
                  {
                      {QStringLiteral("sData1"), pinKbn},
                      {QStringLiteral("sData2"), pinKbn2},
                      {QStringLiteral("sData3"), pinCd},
                  });
}

int TFBDataAccess::IFGetMaxTeikei2024(int pinKbn, int pinKbn2) {
    QSqlQuery query = select(QStringLiteral("SELECT max(\"TK_CD\") FROM \"TEIKEI2024\" where "
                                            "\"TK_KBN\"=:sData1 and \"TK_KBN2\"=:sData2"),
                             {{QStringLiteral("sData1"), pinKbn}, {QStringLiteral("sData2"), pinKbn2}});
    return firstIntOr(query, 0);
}

} // namespace tesmarin
