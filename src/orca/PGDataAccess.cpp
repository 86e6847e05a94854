/*
 * Runs the receipt system's SQL queries over the connection of a TDMDB data module and copies the
 * rows into the program's record types; every query is limited to the institution in m_hospNum.
 * The constructor opens the connection and reports the outcome through its error argument, and the
 * destructor closes it, so the object's lifetime is the connection's. Columns are read through
 * small helpers that leave a field untouched when its column is missing or null, so records keep
 * their defaults. Fixed-width table text is cut by cutFixedWidth, which counts positions in EUC-JP
 * bytes rather than characters. The list builders append to the caller's list, and IFMakeReceList
 * and IFMakeYkziList let queued events through as they go.
 */
#include "orca/PGDataAccess.h"

#include "core/DateHelpers.h"
#include "db/OrcaDataModule.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringEncoder>
#include <QVariant>

namespace tesmarin {

namespace {

// Rows between two chances for the window system to process pending
// events in the long list loops.
constexpr int eventInterval = 200;

// Callers pass a count that starts at 1, so events run at rows 200, 400 and so on. User input is
// held back so that a click cannot start another action in the middle of a loop, and nothing is
// processed when there is no application object.
void letEventsThrough(int row) {
    if (row % eventInterval == 0 && QCoreApplication::instance() != nullptr)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// A column counts as present only if the result has it and its value is not null. Every reader
// below returns early otherwise, which keeps the field's earlier value.
bool present(const QSqlQuery& query, const QString& column) {
    const int index = query.record().indexOf(column);
    return index >= 0 && !query.isNull(index);
}

// A text column without the blanks that fixed-width (character) columns
// carry at their end; a null column leaves the field as it was.
void readText(const QSqlQuery& query, const QString& column, QString& field) {
    if (!present(query, column))
        return;
    QString value = query.value(column).toString();
    qsizetype end = value.size();
    // Only trailing spaces are cut; leading spaces and other blanks stay. For example, "ABC   "
    // becomes "ABC" and " A " becomes " A".
    while (end > 0 && value.at(end - 1) == QLatin1Char(' '))
        --end;
    value.truncate(end);
    field = value;
}

// A text column exactly as stored (receipt records, fixed-width tables).
void readRawText(const QSqlQuery& query, const QString& column, QString& field) {
    // Not trimmed: callers cut fields out of this text by position, so it must keep its full
    // stored layout.
    if (present(query, column))
        field = query.value(column).toString();
}

// Tries a whole number first. If that fails, as for the text "12.7", it converts to a double and
// static_cast truncates toward zero, giving 12. A value that converts neither way leaves the field
// unchanged.
template <typename Integer> void readNumber(const QSqlQuery& query, const QString& column, Integer& field) {
    if (!present(query, column))
        return;
    const QVariant value = query.value(column);
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    if (ok) {
        field = static_cast<Integer>(number);
        return;
    }
    const double real = value.toDouble(&ok);
    if (ok)
        field = static_cast<Integer>(real);
}

// A decimal quantity without the trailing zeros of its numeric column
// ("1.50000" -> "1.5", "2.00000" -> "2").
void readQuantity(const QSqlQuery& query, const QString& column, QString& field) {
    if (!present(query, column))
        return;
    QString value = query.value(column).toString().trimmed();
    // Zeros are stripped only when the text has a decimal point, so a whole "100" keeps its zeros.
    // The dot itself goes only when no digit is left after it.
    if (value.contains(QLatin1Char('.'))) {
        while (value.endsWith(QLatin1Char('0')))
            value.chop(1);
        if (value.endsWith(QLatin1Char('.')))
            value.chop(1);
    }
    field = value;
}

// A stored record without the line end the receipt system keeps with it: the
// records are stored as the lines of a receipt file, CR included.
QString withoutLineEnd(const QString& record) {
    qsizetype end = record.size();
    // Any run of CR and LF characters at the end is removed, so "ABC\r\n" becomes "ABC". A record
    // without a line end comes back unchanged.
    while (end > 0 && (record.at(end - 1) == QLatin1Char('\r') || record.at(end - 1) == QLatin1Char('\n')))
        --end;
    return end == record.size() ? record : record.left(end);
}

// Builds numbered column names such as "srycd3" or "day_31" for the slot and day loops. These
// match the names the SQL text of IFMakeYkziList is built with.
QString columnName(const char* prefix, int number) {
    return QLatin1String(prefix) + QString::number(number);
}

} // namespace

// Cuts length units starting at a 1-based position, where one unit is one byte of the character's
// EUC-JP form, and keeps a character only if it lies wholly inside the range. Example: for "AB漢C"
// the offsets are A 0, B 1, 漢 2–3 and C 4. With position 2 and length 3, first is 1 and end is 4,
// so B and 漢 are kept and the loop stops at C, giving "B漢". With position 3 and length 1, 漢 would
// run past end 3 and is dropped, giving an empty string.
QString cutFixedWidth(const QString& text, int position, int length) {
    // A position below 1, or a length of 0 or less, yields an empty string rather than an error.
    if (position < 1 || length <= 0)
        return QString();
    QStringEncoder encoder("EUC-JP", QStringEncoder::Flag::Stateless);
    const int first = position - 1;
    const int end = first + length;
    QString result;
    int offset = 0;
    // Iterating over code points keeps a surrogate pair together as one character.
    const QList<uint> codePoints = text.toUcs4();
    for (const uint codePoint : codePoints) {
        if (offset >= end)
            break;
        const char32_t character = static_cast<char32_t>(codePoint);
        const QString one = QString::fromUcs4(&character, 1);
        // ASCII is one byte wide. Other characters default to 2 and take the encoder's byte count
        // when it can encode them, so a rejected character or an unavailable codec still advances
        // the offset by 2.
        int width = codePoint < 0x80 ? 1 : 2;
        if (codePoint >= 0x80 && encoder.isValid()) {
            const QByteArray bytes = encoder.encode(one);
            if (!encoder.hasError() && !bytes.isEmpty())
                width = int(bytes.size());
            // Reset between characters so that each one is measured on its own.
            encoder.resetState();
        }
        // A character that starts before the range or runs past its end is left out, but its width
        // still advances the offset, so later positions stay aligned.
        if (offset >= first && offset + width <= end)
            result += one;
        offset += width;
    }
    return result;
}

// error is an out value: 0 when the connection opened and 1 when it did not. The cause is kept in
// m_openError.
TPGDataAccess::TPGDataAccess(TDMDB& dataModule, const QString& server, int& error, const QString& logPath,
                             const QString& password, const QString& user, const QString& characterSet)
    : m_dataModule(dataModule) {
    error = IFOpenDB(server, characterSet, logPath, password, user) ? 0 : 1;
}

// Closes whether or not the constructor's open succeeded.
TPGDataAccess::~TPGDataAccess() {
    IFCloseDB();
}

bool TPGDataAccess::IFOpenDB(const QString& server, const QString& characterSet, const QString& logPath,
                             const QString& password, const QString& user) {
    // The Result carries both the outcome and its message; the message is kept in m_openError for
    // callers.
    const Result opened = m_dataModule.OpenDB(server, characterSet, logPath, password, user);
    m_openError = opened.error();
    return opened.ok();
}

void TPGDataAccess::IFCloseDB() {
    m_dataModule.CloseDB();
}

// Fills record from the tbl_syskanri rows whose kanricd lies between "1001" and "1010" and whose
// validity period contains record.mstDate, so mstDate must be set before the call. Rows come in
// code order. Codes not handled below are read and ignored. A repeated code overwrites earlier
// fields, except the list that "1005" rows append to. Returns true even when no row matched.
bool TPGDataAccess::IFGetSst(TMInfSstinfRecord& record) {
    QSqlQuery query =
        m_dataModule.connection().select(QStringLiteral("SELECT kanricd, kanritbl, kbncd FROM tbl_syskanri"
                                                        " WHERE kanricd BETWEEN :sData1 AND :sData2"
                                                        " AND styukymd <= :sData3 AND edyukymd >= :sData4"
                                                        " AND hospnum = :sData5 ORDER BY kanricd"),
                                         {{QStringLiteral("sData1"), QStringLiteral("1001")},
                                          {QStringLiteral("sData2"), QStringLiteral("1010")},
                                          {QStringLiteral("sData3"), record.mstDate},
                                          {QStringLiteral("sData4"), record.mstDate},
                                          {QStringLiteral("sData5"), m_hospNum}});
    while (query.next()) {
        QString code;
        QString table;
        QString division;
        readText(query, QStringLiteral("kanricd"), code);
        // Kept raw because every field below is cut from it by byte position.
        readRawText(query, QStringLiteral("kanritbl"), table);
        readText(query, QStringLiteral("kbncd"), division);
        // Positions are 1-based EUC-JP byte offsets; for example, cut(36, 60) takes bytes 36 to 95
        // of the row's text.
        auto cut = [&table](int position, int length) { return cutFixedWidth(table, position, length); };
        if (code == QLatin1String("1001")) {
            record.mstKenBng = cut(1, 2);
            record.mstTensu = cut(3, 1);
            record.mstReceHspcd = cut(4, 7);
            record.mstHspcdSbt = cut(11, 1);
            record.mstHspid = cut(12, 15);
            record.mstName = cut(36, 60);
            record.mstOpen = cut(156, 120);
            record.mstAdmin = cut(276, 80);
            record.mstSyoho = cut(402, 1);
        } else if (code == QLatin1String("1002")) {
            record.mstJs1 = cut(8, 50);
            record.mstTel = cut(208, 15);
        } else if (code == QLatin1String("1005")) {
            // Each "1005" row adds one entry paired with that row's kbncd, so the list grows by
            // one per such row.
            record.mtlSryka.append(TSryka{division, cut(1, 20)});
        } else if (code == QLatin1String("1009")) {
            record.mstKbn1 = cut(1, 1);
            record.mstKbn2 = cut(5, 1);
            record.mstKbn3 = cut(6, 1);
            record.mstKbn4 = cut(7, 1);
            // Where mstKeta is cut depends on the first character of the table text: "1" takes
            // bytes 3–4 and "2" takes bytes 8–9. Any other start leaves mstKeta as it was.
            if (table.startsWith(QLatin1Char('1')))
                record.mstKeta = cut(3, 2);
            else if (table.startsWith(QLatin1Char('2')))
                record.mstKeta = cut(8, 2);
        }
    }
    return true;
}

// Looks up a patient by chart number in the joined number and patient tables. Returns the ptid, or
// 0 when no row matches, and reads only the first row.
qint64 TPGDataAccess::IFGetPtid(const QString& chartNo, QString& kanaName) {
    QSqlQuery query = m_dataModule.connection().select(
        QStringLiteral("SELECT * FROM tbl_ptnum INNER JOIN tbl_ptinf ON tbl_ptnum.ptid = tbl_ptinf.ptid"
                       " AND tbl_ptnum.hospnum = tbl_ptinf.hospnum"
                       " WHERE tbl_ptnum.ptnum = :sData1 AND tbl_ptnum.hospnum = :sData2"),
        {{QStringLiteral("sData1"), chartNo}, {QStringLiteral("sData2"), m_hospNum}});
    qint64 patientId = 0;
    // Cleared first so that a miss leaves kanaName empty instead of holding a previous patient's
    // name.
    kanaName.clear();
    if (query.next()) {
        readNumber(query, QStringLiteral("ptid"), patientId);
        readText(query, QStringLiteral("kananame"), kanaName);
    }
    return patientId;
}

// Returns false and leaves record untouched when the patient has no such combination number.
// Otherwise it copies the columns into record, where a null column keeps its prior value.
bool TPGDataAccess::IFGetHCmb(int combinationNo, THknCombi& record, qint64 patientId) {
    QSqlQuery query = m_dataModule.connection().select(
        QStringLiteral(
            "SELECT ptid, hkncombinum, hknid, hknnum, honkzkkbn, hojokbn, contkbn, syu_tanseidoname"
            " FROM tbl_hkncombi WHERE ptid = :sData1 AND hkncombinum = :sData2 AND hospnum = :sData3"),
        {{QStringLiteral("sData1"), patientId},
         {QStringLiteral("sData2"), combinationNo},
         {QStringLiteral("sData3"), m_hospNum}});
    if (!query.next())
        return false;
    readNumber(query, QStringLiteral("ptid"), record.ptid);
    readNumber(query, QStringLiteral("hkncombinum"), record.hkncombinum);
    readNumber(query, QStringLiteral("hknid"), record.hknid);
    readText(query, QStringLiteral("hknnum"), record.hknnum);
    readText(query, QStringLiteral("honkzkkbn"), record.honkzkkbn);
    readText(query, QStringLiteral("hojokbn"), record.hojokbn);
    readText(query, QStringLiteral("contkbn"), record.contkbn);
    readText(query, QStringLiteral("syu_tanseidoname"), record.syu_tanseidoname);
    return true;
}

// Appends one entry per patient of the institution without clearing list first. From each row it
// copies the ptid, the two names, sex and birthday.
bool TPGDataAccess::IFMakePtinfList(TPtinfList& list) {
    QSqlQuery query = m_dataModule.connection().select(
        QStringLiteral("SELECT ptid, kananame, name, nickname, sex, birthday, deathkbn, home_post, home_adrs,"
                       " home_banti, comment_1, comment_2, maxzainum FROM tbl_ptinf WHERE hospnum = :sData1"),
        {{QStringLiteral("sData1"), m_hospNum}});
    while (query.next()) {
        TPtinf patient;
        readNumber(query, QStringLiteral("ptid"), patient.ptid);
        readText(query, QStringLiteral("kananame"), patient.kananame);
        readText(query, QStringLiteral("name"), patient.name);
        readText(query, QStringLiteral("sex"), patient.sex);
        readText(query, QStringLiteral("birthday"), patient.birthday);
        list.append(patient);
    }
    return true;
}

// Appends the month's receipts for one payer to list, joined with the patient's name and chart
// number. Returns true even when nothing matched.
bool TPGDataAccess::IFMakeReceList(const QString& month, int payerKind, TReceDenList& list, int rounding,
                                   const QString& prescriptionKind) {
    Q_UNUSED(prescriptionKind) // kept for the log line of the caller
    bool monthIsNumber = false;
    const int monthNumber = month.toInt(&monthIsNumber);
    // Returns false without running a query when month is not six characters or does not parse as
    // a whole number, or when payerKind is 0. For example, "202404" passes as 202404, while
    // "2024-4" is refused.
    if (month.size() != 6 || !monthIsNumber || payerKind == 0)
        return false;
    QString sql = QStringLiteral(
        "SELECT tbl_ptnum.ptnum, tbl_ptinf.birthday, tbl_ptinf.name, tbl_ptinf.kananame,"
        " tbl_receden.sryym, tbl_receden.nyugaikbn, tbl_receden.ptid, tbl_receden.receka,"
        " tbl_receden.teisyutusaki, tbl_receden.recesyubetu, tbl_receden.hknjanum, tbl_receden.hojokbn_key,"
        " tbl_receden.tekstymd, tbl_receden.reckbn, tbl_receden.rennum, tbl_receden.creymd,"
        " tbl_receden.totalten, tbl_receden.recedata, tbl_receden.sjkbn"
        " FROM tbl_ptinf"
        " INNER JOIN tbl_receden ON tbl_receden.ptid = tbl_ptinf.ptid"
        " AND tbl_receden.hospnum = tbl_ptinf.hospnum"
        " INNER JOIN tbl_ptnum ON tbl_ptnum.ptid = tbl_ptinf.ptid AND tbl_ptnum.hospnum = tbl_ptinf.hospnum"
        " WHERE tbl_receden.sryym = :sData1 AND tbl_receden.teisyutusaki = :sData2"
        " AND tbl_receden.hospnum = :sData4");
    SqlParams params = {{QStringLiteral("sData1"), monthNumber},
                        {QStringLiteral("sData2"), payerKind},
                        {QStringLiteral("sData4"), m_hospNum}};
    // When rounding is set, receipts whose reckbn is "9" are left out; when rounding is 0, all
    // receipts are read.
    if (rounding != 0) {
        sql += QStringLiteral(" AND tbl_receden.reckbn <> :sData3");
        params.append({QStringLiteral("sData3"), QStringLiteral("9")});
    }
    // Within each nyugaikbn, highest first, rows follow the chart number and then the receipt
    // keys, so one patient's receipts stay together in a fixed order.
    sql += QStringLiteral(" ORDER BY tbl_receden.nyugaikbn DESC, tbl_ptnum.ptnum, tbl_receden.recesyubetu,"
                          " tbl_receden.hknjanum, tbl_receden.hojokbn_key, tbl_receden.kohid_key,"
                          " tbl_receden.rennum");
    QSqlQuery query = m_dataModule.connection().select(sql, params);
    int row = 0;
    while (query.next()) {
        TReceDen record;
        readText(query, QStringLiteral("ptnum"), record.ptnum);
        readText(query, QStringLiteral("kananame"), record.kananame);
        readText(query, QStringLiteral("name"), record.name);
        readNumber(query, QStringLiteral("sryym"), record.sryym);
        readText(query, QStringLiteral("nyugaikbn"), record.nyugaikbn);
        readNumber(query, QStringLiteral("ptid"), record.ptid);
        readText(query, QStringLiteral("receka"), record.receka);
        readNumber(query, QStringLiteral("teisyutusaki"), record.teisyutusaki);
        readText(query, QStringLiteral("recesyubetu"), record.recesyubetu);
        readText(query, QStringLiteral("hknjanum"), record.hknjanum);
        readText(query, QStringLiteral("hojokbn_key"), record.hojokbn_key);
        readText(query, QStringLiteral("tekstymd"), record.tekstymd);
        readText(query, QStringLiteral("reckbn"), record.reckbn);
        readNumber(query, QStringLiteral("rennum"), record.rennum);
        readNumber(query, QStringLiteral("totalten"), record.totalten);
        readRawText(query, QStringLiteral("recedata"), record.recedata);
        // The stored text still ends with the line end it had in the receipt file; cutting it
        // leaves the field with the record alone.
        record.recedata = withoutLineEnd(record.recedata);
        readText(query, QStringLiteral("sjkbn"), record.sjkbn);
        list.append(record);
        letEventsThrough(++row);
    }
    return true;
}

// Appends one entry for each slot code beginning with "6" in the month's act rows, joined to main
// account rows whose zaiten is 0. The loops below build five slot column groups and 31 day columns
// whose names columnName reproduces when reading. Like the other builders, it appends without
// clearing list.
bool TPGDataAccess::IFMakeYkziList(const QString& month, int rounding, TSryRecordList& list) {
    QString sql = QStringLiteral("SELECT ACT.zainum, ");
    for (int slot = 1; slot <= 5; ++slot)
        sql += QStringLiteral("ACT.srycd%1, ACT.srysuryo%1, ACT.srykaisu%1, ").arg(slot);
    sql += QStringLiteral("ACT.srysyukbn, ACT.srykbn, ACCT.zaikaisu, ACT.ptid, ACT.nyugaikbn, ");
    for (int day = 1; day <= 31; ++day)
        sql += QStringLiteral("ACCT.day_%1, ").arg(day);
    sql += QStringLiteral("ACCT.hkncombi"
                          " FROM TBL_SRYACT ACT INNER JOIN TBL_SRYACCT_MAIN ACCT"
                          " ON ACT.ptid = ACCT.ptid AND ACT.sryka = ACCT.sryka AND ACT.sryym = ACCT.sryym"
                          " AND ACT.zainum = ACCT.zainum AND ACT.hospnum = ACCT.hospnum"
                          " WHERE ACT.sryym = :sData1 AND ACT.hospnum = :sData2 AND ACCT.zaiten = 0");
    // When rounding is set, rows whose srysyukbn is one of the three listed values are excluded.
    if (rounding != 0)
        sql += QStringLiteral(" AND ACT.srysyukbn NOT IN ('213', '223', '233')");
    sql += QStringLiteral(" ORDER BY ACT.ptid, ACT.nyugaikbn, ACT.zainum, ACT.rennum");
    QSqlQuery query = m_dataModule.connection().select(
        sql, {{QStringLiteral("sData1"), month}, {QStringLiteral("sData2"), m_hospNum}});
    int row = 0;
    // Fields shared by every slot are read once into common and then copied into each entry. A row
    // with three matching slots therefore yields three entries with the same patient, day counts
    // and combination.
    while (query.next()) {
        TSryRecord common;
        readNumber(query, QStringLiteral("ptid"), common.minPtid);
        readText(query, QStringLiteral("nyugaikbn"), common.mstNyugaikbn);
        readNumber(query, QStringLiteral("zainum"), common.minZainum);
        readText(query, QStringLiteral("srysyukbn"), common.mstSrysyuKbn);
        readText(query, QStringLiteral("srykbn"), common.mstSryKbn);
        readNumber(query, QStringLiteral("zaikaisu"), common.minZaikaisu);
        // day_1 through day_31 land in mstDay[0] through mstDay[30].
        for (int day = 1; day <= 31; ++day)
            readNumber(query, columnName("day_", day), common.mstDay[std::size_t(day - 1)]);
        readNumber(query, QStringLiteral("hkncombi"), common.minHkncombi);
        for (int slot = 1; slot <= 5; ++slot) {
            QString code;
            readText(query, columnName("srycd", slot), code);
            // Only codes starting with "6" make entries. An empty or null slot reads as empty text
            // and is skipped as well.
            if (!code.startsWith(QLatin1Char('6')))
                continue;
            // A fresh copy per slot means each entry holds only its own slot's quantity and count.
            // A null slot value leaves common's default in place.
            TSryRecord drug = common;
            drug.mstCd = code;
            readQuantity(query, columnName("srysuryo", slot), drug.mstSuryo);
            readNumber(query, columnName("srykaisu", slot), drug.minKaisu);
            list.append(drug);
        }
        letEventsThrough(++row);
    }
    return true;
}

// Appends the disease rows whose tenkiymd lies from month followed by "01" through the value
// IFGetHzk19 returns for month. month must be year-and-month digits for the concatenation to form
// a date text such as "20240401".
bool TPGDataAccess::IFMakeByomeiList(const QString& month, TPtbyomeiList& list) {
    const QString lastDay = IFGetHzk19(month);
    QSqlQuery query = m_dataModule.connection().select(
        QStringLiteral("SELECT * FROM tbl_ptbyomei WHERE tenkiymd >= :sData1 AND tenkiymd <= :sData2"
                       " AND hospnum = :sData3"),
        {{QStringLiteral("sData1"), month + QStringLiteral("01")},
         {QStringLiteral("sData2"), lastDay},
         {QStringLiteral("sData3"), m_hospNum}});
    while (query.next()) {
        TPtbyomei row;
        readNumber(query, QStringLiteral("ptid"), row.ptid);
        readText(query, QStringLiteral("sryka"), row.sryka);
        readText(query, QStringLiteral("sryymd"), row.sryymd);
        readNumber(query, QStringLiteral("rennum"), row.rennum);
        readText(query, QStringLiteral("khnbyomeicd"), row.khnbyomeicd);
        readText(query, QStringLiteral("utagaiflg"), row.utagaiflg);
        readText(query, QStringLiteral("syubyoflg"), row.syubyoflg);
        readNumber(query, QStringLiteral("manseikbn"), row.manseikbn);
        readText(query, QStringLiteral("nyugaikbn"), row.nyugaikbn);
        readText(query, QStringLiteral("tenkikbn"), row.tenkikbn);
        readText(query, QStringLiteral("tenkiymd"), row.tenkiymd);
        readText(query, QStringLiteral("byomei"), row.byomei);
        list.append(row);
    }
    return true;
}

} // namespace tesmarin
