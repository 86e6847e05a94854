#include "db/MSTDataAccess.h"

#include "db/DataModule.h"
#include "db/RowReader.h"
#include "db/Teikei2024Rows.h"

#include <QSqlQuery>

namespace tesmarin {

namespace {
QString param(const char* name) {
    return QLatin1String(name);
}

// Texts are bound as empty texts, never as NULL (a null QString binds as
// NULL).
QVariant text(const QString& value) {
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

void readByomei(const RowReader& row, TByomei& record) {
    row.read("BYOMEICD", record.BYOMEICD);
    row.read("BYOMEI", record.BYOMEI);
    row.read("KBN", record.KBN);
    row.read("HDATE", record.HDATE);
    row.read("TKSKBN", record.TKSKBN);
    row.read("SSKBN", record.SSKBN);
    row.read("RDATE", record.RDATE);
    row.read("UDATE", record.UDATE);
    row.read("UTIME", record.UTIME);
}

// Every column of tbl_srymst; those missing from the query (KANANAME and
// SPKBN for IFGetSryMst) leave their field as it was.
void readSryMst(const RowReader& row, TSryMst& record) {
    row.read("SRYCD", record.SRYCD);
    row.read("STRDATE", record.STRDATE);
    row.read("ENDDATE", record.ENDDATE);
    row.read("NAME", record.NAME);
    row.read("KANANAME", record.KANANAME);
    row.read("TANINAME", record.TANINAME);
    row.read("TNS", record.TNS);
    row.read("YAKAKJNCD", record.YAKAKJNCD);
    row.read("SRYKBN", record.SRYKBN);
    row.read("GAIRAIKBN", record.GAIRAIKBN);
    row.read("GZKBN", record.GZKBN);
    row.read("YKBN", record.YKBN);
    row.read("SPKBN", record.SPKBN);
    row.read("STR1", record.STR1);
    row.read("MJIS1", record.MJIS1);
    row.read("STR2", record.STR2);
    row.read("MJIS2", record.MJIS2);
    row.read("STR3", record.STR3);
    row.read("MJIS3", record.MJIS3);
    row.read("STR4", record.STR4);
    row.read("MJIS4", record.MJIS4);
    row.read("STR5", record.STR5);
    row.read("MJIS5", record.MJIS5);
    row.read("PKBN", record.PKBN);
    row.read("RDATE", record.RDATE);
    row.read("UDATE", record.UDATE);
    row.read("UTIME", record.UTIME);
}

void readOmit(const RowReader& row, TOmit& record) {
    row.read("SRYCD", record.SRYCD);
    row.read("SSKBN", record.SSKBN);
    row.read("RDATE", record.RDATE);
    row.read("UDATE", record.UDATE);
    row.read("UTIME", record.UTIME);
}

void readMstMng(const RowReader& row, TMstMng& record) {
    row.read("VERSION", record.VERSION);
    row.read("KBN1", record.KBN1);
    row.read("KBN2", record.KBN2);
    row.read("KBN3", record.KBN3);
    row.read("RDATE", record.RDATE);
    row.read("UDATE", record.UDATE);
    row.read("UTIME", record.UTIME);
}

// The valid-on-date filter of tbl_srymst: code :sData1, date :sData2/:sData3.
const QString validOnDate =
    QStringLiteral(" WHERE \"SRYCD\"=:sData1 AND \"STRDATE\"<=:sData2 AND \"ENDDATE\">=:sData3");

SqlParams codeAndDate(const QString& code, const QString& date) {
    return {{param("sData1"), text(code)}, {param("sData2"), text(date)}, {param("sData3"), text(date)}};
}
} // namespace

namespace mststatements {

QString insertByomei() {
    return QStringLiteral(
        "INSERT INTO \"tbl_byomei\" (\"BYOMEICD\", \"BYOMEI\", \"KBN\", \"HDATE\", \"TKSKBN\", \"SSKBN\", "
        "\"RDATE\", \"UDATE\", \"UTIME\") VALUES (:Act1, :Act2, :Act3, :Act4, :Act5, :Act6, :Act7, :Act8, "
        ":Act9)");
}

SqlParams byomeiParams(const TByomei& record) {
    return {
        {param("Act1"), text(record.BYOMEICD)}, {param("Act2"), text(record.BYOMEI)},
        {param("Act3"), text(record.KBN)},      {param("Act4"), text(record.HDATE)},
        {param("Act5"), text(record.TKSKBN)},   {param("Act6"), record.SSKBN},
        {param("Act7"), text(record.RDATE)},    {param("Act8"), text(record.UDATE)},
        {param("Act9"), text(record.UTIME)},
    };
}

QString deleteByomei() {
    return QStringLiteral("DELETE FROM \"tbl_byomei\" WHERE \"BYOMEICD\"=:sData1");
}

QString insertSryMst() {
    return QStringLiteral(
        "INSERT INTO \"tbl_srymst\" (\"SRYCD\", \"STRDATE\", \"ENDDATE\", \"NAME\", \"KANANAME\", "
        "\"TANINAME\", \"TNS\", \"YAKAKJNCD\", \"SRYKBN\", \"GAIRAIKBN\", \"GZKBN\", \"YKBN\", \"SPKBN\", "
        "\"STR1\", \"MJIS1\", \"STR2\", \"MJIS2\", \"STR3\", \"MJIS3\", \"STR4\", \"MJIS4\", \"STR5\", "
        "\"MJIS5\", \"PKBN\", \"RDATE\", \"UDATE\", \"UTIME\") VALUES (:Act1, :Act2, :Act3, :Act4, :Act5, "
        ":Act6, :Act7, :Act8, :Act9, :Act10, :Act11, :Act12, :Act13, :Act14, :Act15, :Act16, :Act17, "
        ":Act18, :Act19, :Act20, :Act21, :Act22, :Act23, :Act24, :Act25, :Act26, :Act27)");
}

SqlParams sryMstParams(const TSryMst& record) {
    return {
        {param("Act1"), text(record.SRYCD)},    {param("Act2"), text(record.STRDATE)},
        {param("Act3"), text(record.ENDDATE)},  {param("Act4"), text(record.NAME)},
        {param("Act5"), text(record.KANANAME)}, {param("Act6"), text(record.TANINAME)},
        {param("Act7"), text(record.TNS)},      {param("Act8"), text(record.YAKAKJNCD)},
        {param("Act9"), text(record.SRYKBN)},   {param("Act10"), record.GAIRAIKBN},
        {param("Act11"), record.GZKBN},         {param("Act12"), record.YKBN},
        {param("Act13"), record.SPKBN},         {param("Act14"), record.STR1},
        {param("Act15"), record.MJIS1},         {param("Act16"), record.STR2},
        {param("Act17"), record.MJIS2},         {param("Act18"), record.STR3},
        {param("Act19"), record.MJIS3},         {param("Act20"), record.STR4},
        {param("Act21"), record.MJIS4},         {param("Act22"), record.STR5},
        {param("Act23"), record.MJIS5},         {param("Act24"), record.PKBN},
        {param("Act25"), text(record.RDATE)},   {param("Act26"), text(record.UDATE)},
        {param("Act27"), text(record.UTIME)},
    };
}

QString sryMstValidOn() {
    return QStringLiteral("SELECT \"STRDATE\", \"ENDDATE\", \"TNS\" FROM \"tbl_srymst\"") + validOnDate;
}

QString sryMstKeyExists() {
    return QStringLiteral("SELECT 1 FROM \"tbl_srymst\" WHERE \"SRYCD\"=:sData1 AND \"STRDATE\"=:sData2 AND "
                          "\"ENDDATE\"=:sData3");
}

QString insertOmit() {
    return QStringLiteral("INSERT INTO \"tbl_omit\" (\"SRYCD\", \"SSKBN\", \"RDATE\", \"UDATE\", \"UTIME\") "
                          "VALUES (:Act1, :Act2, :Act3, :Act4, :Act5)");
}

SqlParams omitParams(const TOmit& record) {
    return {
        {param("Act1"), text(record.SRYCD)}, {param("Act2"), record.SSKBN},
        {param("Act3"), text(record.RDATE)}, {param("Act4"), text(record.UDATE)},
        {param("Act5"), text(record.UTIME)},
    };
}

QString deleteOmit() {
    return QStringLiteral("DELETE FROM \"tbl_omit\" WHERE \"SRYCD\"=:sData1");
}

QString insertMstMng() {
    return QStringLiteral("INSERT INTO \"tbl_mstmng\" (\"VERSION\", \"KBN1\", \"KBN2\", \"KBN3\", \"RDATE\", "
                          "\"UDATE\", \"UTIME\") VALUES (:Act1, :Act2, :Act3, :Act4, :Act5, :Act6, :Act7)");
}

SqlParams mstMngParams(const TMstMng& record) {
    return {
        {param("Act1"), text(record.VERSION)}, {param("Act2"), record.KBN1},
        {param("Act3"), record.KBN2},          {param("Act4"), record.KBN3},
        {param("Act5"), text(record.RDATE)},   {param("Act6"), text(record.UDATE)},
        {param("Act7"), text(record.UTIME)},
    };
}

QString deleteMstMng() {
    return QStringLiteral("DELETE FROM \"tbl_mstmng\"");
}

} // namespace mststatements

TMSTDataAccess::TMSTDataAccess(TDataModule1& dataModule) : m_dataModule(dataModule) {
    IFLoginDB();
}

void TMSTDataAccess::IFLoginDB() {
    m_dataModule.LoginDB2();
}

void TMSTDataAccess::IFCloseDB() {
    m_dataModule.CloseDB2();
}

SqlConnection& TMSTDataAccess::connection() {
    return m_dataModule.master();
}

// --- Diseases and modifiers ---

bool TMSTDataAccess::IFGetByomei(const QString& pstCd, const QString& pstKbn, TByomei& pclByomei) {
    QSqlQuery query = connection().select(
        QStringLiteral("SELECT * FROM \"tbl_byomei\" WHERE \"BYOMEICD\"=:sData1 AND \"KBN\"=:sData2"),
        {{param("sData1"), text(pstCd)}, {param("sData2"), text(pstKbn)}});
    if (!query.next())
        return false;
    readByomei(RowReader(query), pclByomei);
    return true;
}

int TMSTDataAccess::IFGetByomeiSsKbn(const QString& pstCd) {
    QSqlQuery query = connection().select(
        QStringLiteral("SELECT \"SSKBN\" FROM \"tbl_byomei\" WHERE \"BYOMEICD\"=:sData1 ORDER BY \"KBN\""),
        {{param("sData1"), text(pstCd)}});
    if (!query.next() || query.isNull(0))
        return 0;
    return query.value(0).toInt();
}

QString TMSTDataAccess::IFGetByomeiName(const QString& pstCd) {
    const QString code = pstCd.trimmed();
    const QString kind = code.size() == 4 ? QStringLiteral("2") : QStringLiteral("1");
    QSqlQuery query = connection().select(
        QStringLiteral(
            "SELECT \"BYOMEI\" FROM \"tbl_byomei\" WHERE \"BYOMEICD\"=:sData1 AND \"KBN\"=:sData2"),
        {{param("sData1"), text(code)}, {param("sData2"), kind}});
    QString name;
    if (query.next())
        RowReader(query).read("BYOMEI", name);
    return name;
}

bool TMSTDataAccess::IFInsByomei(const TByomei& pclByomei) {
    Transaction unit(connection());
    connection().changeUncommitted(mststatements::insertByomei(), mststatements::byomeiParams(pclByomei));
    unit.commit();
    return true;
}

bool TMSTDataAccess::IFDelByomei(const QString& pstCd) {
    if (pstCd.isEmpty())
        return connection().change(QStringLiteral("DELETE FROM \"tbl_byomei\""));
    return connection().change(mststatements::deleteByomei(), {{param("sData1"), text(pstCd)}});
}

// --- Procedure codes ---

bool TMSTDataAccess::IFGetSryMst(const QString& pstCd, const QString& pstDate, TSryMst& pclSryMst) {
    QSqlQuery query = connection().select(
        QStringLiteral("SELECT \"SRYCD\", \"STRDATE\", \"ENDDATE\", \"NAME\", \"TANINAME\", \"TNS\", "
                       "\"YAKAKJNCD\", \"SRYKBN\", \"GAIRAIKBN\", \"GZKBN\", \"YKBN\", \"STR1\", \"MJIS1\", "
                       "\"STR2\", \"MJIS2\", \"STR3\", \"MJIS3\", \"STR4\", \"MJIS4\", \"STR5\", \"MJIS5\", "
                       "\"PKBN\", \"RDATE\", \"UDATE\", \"UTIME\" FROM \"tbl_srymst\"") +
            validOnDate,
        codeAndDate(pstCd, pstDate));
    if (!query.next())
        return false;
    readSryMst(RowReader(query), pclSryMst);
    return true;
}

QString TMSTDataAccess::IFGetSryMstName(const QString& pstCd, const QString& pstDate) {
    QSqlQuery query = connection().select(QStringLiteral("SELECT \"NAME\" FROM \"tbl_srymst\"") + validOnDate,
                                          codeAndDate(pstCd, pstDate));
    QString name;
    if (query.next())
        RowReader(query).read("NAME", name);
    return name;
}

QString TMSTDataAccess::IFGetSryMstYakka(const QString& pstCd, const QString& pstDate) {
    QSqlQuery query = connection().select(QStringLiteral("SELECT \"TNS\" FROM \"tbl_srymst\"") + validOnDate,
                                          codeAndDate(pstCd, pstDate));
    if (!query.next())
        return QStringLiteral("0");
    QString price;
    RowReader(query).read("TNS", price);
    return price;
}

bool TMSTDataAccess::IFMakeSryMstList2(const QString& pstDate, TSryMstList& plsList) {
    QSqlQuery query = connection().select(
        QStringLiteral("SELECT * FROM \"tbl_srymst\" WHERE \"SRYCD\">=:sData1 AND \"STRDATE\"<=:sData2 AND "
                       "\"ENDDATE\">=:sData3"),
        {{param("sData1"), QStringLiteral("840000000")},
         {param("sData2"), text(pstDate)},
         {param("sData3"), text(pstDate)}});
    const RowReader row(query);
    bool any = false;
    while (query.next()) {
        TSryMst record;
        readSryMst(row, record);
        plsList.append(record);
        any = true;
    }
    return any;
}

bool TMSTDataAccess::IFChkSryMst(const TSryMst& pclSryMst) {
    QSqlQuery query =
        connection().select(mststatements::sryMstKeyExists(), {{param("sData1"), text(pclSryMst.SRYCD)},
                                                               {param("sData2"), text(pclSryMst.STRDATE)},
                                                               {param("sData3"), text(pclSryMst.ENDDATE)}});
    return query.next();
}

bool TMSTDataAccess::IFInsSryMst(const TSryMst& pclSryMst) {
    Transaction unit(connection());
    connection().changeUncommitted(mststatements::insertSryMst(), mststatements::sryMstParams(pclSryMst));
    unit.commit();
    return true;
}

bool TMSTDataAccess::IFUpdSryMst(const TSryMst& pclSryMst) {
    return connection().change(
        QStringLiteral("UPDATE \"tbl_srymst\" SET \"STR1\"=:Act1, \"MJIS1\"=:Act2, \"STR2\"=:Act3, "
                       "\"MJIS2\"=:Act4, \"STR3\"=:Act5, \"MJIS3\"=:Act6, \"STR4\"=:Act7, \"MJIS4\"=:Act8, "
                       "\"STR5\"=:Act9, \"MJIS5\"=:Act10, \"UDATE\"=:Act11, \"UTIME\"=:Act12 WHERE "
                       "\"SRYCD\"=:sData1 AND \"STRDATE\"=:sData2 AND \"ENDDATE\"=:sData3"),
        {
            {param("Act1"), pclSryMst.STR1},
            {param("Act2"), pclSryMst.MJIS1},
            {param("Act3"), pclSryMst.STR2},
            {param("Act4"), pclSryMst.MJIS2},
            {param("Act5"), pclSryMst.STR3},
            {param("Act6"), pclSryMst.MJIS3},
            {param("Act7"), pclSryMst.STR4},
            {param("Act8"), pclSryMst.MJIS4},
            {param("Act9"), pclSryMst.STR5},
            {param("Act10"), pclSryMst.MJIS5},
            {param("Act11"), text(pclSryMst.UDATE)},
            {param("Act12"), text(pclSryMst.UTIME)},
            {param("sData1"), text(pclSryMst.SRYCD)},
            {param("sData2"), text(pclSryMst.STRDATE)},
            {param("sData3"), text(pclSryMst.ENDDATE)},
        });
}

bool TMSTDataAccess::IFDelSryMst(const TSryMst& pclSryMst) {
    if (pclSryMst.SRYCD.isEmpty())
        return connection().change(QStringLiteral("DELETE FROM \"tbl_srymst\""));
    return connection().change(QStringLiteral("DELETE FROM \"tbl_srymst\" WHERE \"SRYCD\"=:sData1"),
                               {{param("sData1"), text(pclSryMst.SRYCD)}});
}

// --- Excluding codes ---

bool TMSTDataAccess::IFMakeOmitList(TOmitList& plsList) {
    QSqlQuery query = connection().select(QStringLiteral("SELECT * FROM \"tbl_omit\" ORDER BY \"SRYCD\""));
    const RowReader row(query);
    bool any = false;
    while (query.next()) {
        TOmit record;
        readOmit(row, record);
        plsList.append(record);
        any = true;
    }
    return any;
}

bool TMSTDataAccess::IFMakeOmitList2(QStringList& plsList) {
    QSqlQuery query =
        connection().select(QStringLiteral("SELECT \"SRYCD\" FROM \"tbl_omit\" ORDER BY \"SRYCD\""));
    bool any = false;
    while (query.next()) {
        any = true;
        if (query.isNull(0))
            continue;
        const QString code = query.value(0).toString().trimmed();
        if (!code.isEmpty())
            plsList.append(code);
    }
    return any;
}

bool TMSTDataAccess::IFInsOmit(const TOmit& pclOmit) {
    return connection().change(mststatements::insertOmit(), mststatements::omitParams(pclOmit));
}

bool TMSTDataAccess::IFDelOmit(const TOmit& pclOmit) {
    return connection().change(mststatements::deleteOmit(), {{param("sData1"), text(pclOmit.SRYCD)}});
}

// --- Master version ---

bool TMSTDataAccess::IFGetMstMng(TMstMng& pclMstMng) {
    QSqlQuery query = connection().select(QStringLiteral("SELECT * FROM \"tbl_mstmng\""));
    if (!query.next())
        return false;
    readMstMng(RowReader(query), pclMstMng);
    return true;
}

bool TMSTDataAccess::IFInsMstMng(const TMstMng& pclMstMng) {
    return connection().change(mststatements::insertMstMng(), mststatements::mstMngParams(pclMstMng));
}

bool TMSTDataAccess::IFDelMstMng() {
    return connection().change(mststatements::deleteMstMng());
}

// --- Template phrases ---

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
    if (!query.next() || query.isNull(0))
        return 0;
    return query.value(0).toInt();
}

QString TMSTDataAccess::IFGetMstVersion() {
    QSqlQuery query = connection().select(QStringLiteral("SELECT \"VERSION\" FROM \"tbl_mstmng\""));
    if (!query.next() || query.isNull(0))
        return QString();
    return query.value(0).toString().trimmed();
}

} // namespace tesmarin
