/*
 * Reads clinic, patient, insurance, receipt, drug and disease rows from the receipt system's
 * database through the connection's select, each query limited to the reader's hospnum. Each
 * query's column positions are looked up once, then small readers copy each non-null value into a
 * field: trailing blanks are cut from text, numbers are tried as integers and then as reals, and
 * trailing zeros are cut from quantities. The receipt and drug loops pause every 200 rows to let
 * queued events through on the application thread and to throw OrcaReadStopped when the running
 * work was asked to stop. cutFixedWidth slices the fixed-width clinic tables by EUC-JP byte
 * position.
 */
#include "orca/OrcaReader.h"

#include "core/DateHelpers.h"
#include "core/WorkControl.h"
#include "db/OrcaConnection.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringEncoder>
#include <QThread>
#include <QVariant>

namespace tesmarin {

// Looks up the control of the current thread on each call; on a thread without a work control it
// never throws.
void stopIfRequested() {
    const WorkControl* control = WorkControl::ofThisThread();
    if (control != nullptr && control->cancelRequested())
        throw OrcaReadStopped();
}

namespace {

// Rows between two chances, in the long list loops, for the window system
// to process pending events (when the loop runs on the window's thread) and
// for a stop request of the work to be seen.
constexpr int eventInterval = 200;

// Acts only on rows that are multiples of eventInterval: row 200 checks, row 201 returns at once.
// The stop check comes first, so a stop request throws before any events are processed. Events are
// processed only when called on the application's own thread, and user input is left queued.
void letEventsThrough(int row) {
    if (row % eventInterval != 0)
        return;
    stopIfRequested();
    QCoreApplication* application = QCoreApplication::instance();
    if (application != nullptr && application->thread() == QThread::currentThread())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The positions of a query's columns, looked up once per query rather than
// once per value (QSqlQuery::record() builds the whole column list anew on
// every call).
class Columns {
public:
    // The record is built once here; the call operator only searches it.
    explicit Columns(const QSqlQuery& query) : m_record(query.record()) {}
    // An unknown name gives -1, which present() treats as absent, so the field keeps its value.
    int operator()(const QString& name) const { return m_record.indexOf(name); }

private:
    QSqlRecord m_record;
};

// False both for a column that was not found (-1) and for a null value, so every reader leaves its
// field alone in either case.
bool present(const QSqlQuery& query, int index) {
    return index >= 0 && !query.isNull(index);
}

// A text column without the blanks that fixed-width (character) columns
// carry at their end; a null column leaves the field as it was.
void readText(const QSqlQuery& query, int column, QString& field) {
    // A null value keeps the field's earlier value rather than clearing it.
    if (!present(query, column))
        return;
    QString value = query.value(column).toString();
    qsizetype end = value.size();
    // Only spaces at the end are removed: "ABC  " becomes "ABC", and leading blanks stay.
    while (end > 0 && value.at(end - 1) == QLatin1Char(' '))
        --end;
    value.truncate(end);
    field = value;
}

// A text column exactly as stored (receipt records, fixed-width tables).
void readRawText(const QSqlQuery& query, int column, QString& field) {
    // Blanks are kept at both ends because the caller cuts fixed byte positions out of the text.
    if (present(query, column))
        field = query.value(column).toString();
}

// An integer reading is tried first. Failing that, a real is truncated toward zero, so 12.7 gives
// 12. A value that reads as neither leaves the field unchanged.
template <typename Integer> void readNumber(const QSqlQuery& query, int column, Integer& field) {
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
void readQuantity(const QSqlQuery& query, int column, QString& field) {
    if (!present(query, column))
        return;
    // Zeros are chopped only when a decimal point is present, so "100" stays "100" while "100.0"
    // becomes "100".
    QString value = query.value(column).toString().trimmed();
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
    // Strips any run of CR and LF at the end: "ABC\r\n" becomes "ABC". The string is returned
    // unchanged when there is nothing to strip.
    qsizetype end = record.size();
    while (end > 0 && (record.at(end - 1) == QLatin1Char('\r') || record.at(end - 1) == QLatin1Char('\n')))
        --end;
    return end == record.size() ? record : record.left(end);
}

// columnName("day_", 3) gives "day_3", matching the column names built into the drug query.
QString columnName(const char* prefix, int number) {
    return QLatin1String(prefix) + QString::number(number);
}

} // namespace

// A position below 1 or a length of zero or less gives an empty string. Otherwise the text is
// walked one code point at a time with a running byte offset. ASCII counts one byte. Other
// characters count their EUC-JP length, or 2 when the encoder is unusable or fails. A character is
// kept only when it starts at or after the first byte and ends inside the range. Example: "AあB"
// with position 2, length 2 gives first 1 and end 3; あ spans bytes 1 to 2 and is kept. With length
// 1, あ would end past byte 2, so the result is empty.
QString cutFixedWidth(const QString& text, int position, int length) {
    if (position < 1 || length <= 0)
        return QString();
    // The encoder is stateless and reset after each character, so one character's error or state
    // does not carry into the next.
    QStringEncoder encoder("EUC-JP", QStringEncoder::Flag::Stateless);
    const int first = position - 1;
    const int end = first + length;
    QString result;
    int offset = 0;
    const QList<uint> codePoints = text.toUcs4();
    for (const uint codePoint : codePoints) {
        // Once the offset reaches the end of the range, no later character can fit, so the walk
        // stops.
        if (offset >= end)
            break;
        const char32_t character = static_cast<char32_t>(codePoint);
        const QString one = QString::fromUcs4(&character, 1);
        int width = codePoint < 0x80 ? 1 : 2;
        if (codePoint >= 0x80 && encoder.isValid()) {
            const QByteArray bytes = encoder.encode(one);
            if (!encoder.hasError() && !bytes.isEmpty())
                width = int(bytes.size());
            encoder.resetState();
        }
        if (offset >= first && offset + width <= end)
            result += one;
        offset += width;
    }
    return result;
}

// The connection is opened straight away, and the outcome is reported through error rather than an
// exception. open takes the character set second, unlike this constructor, so the arguments are
// reordered here.
OrcaReader::OrcaReader(OrcaConnection& dataModule, const QString& server, int& error, const QString& logPath,
                       const QString& password, const QString& user, const QString& characterSet)
    : m_dataModule(dataModule) {
    error = open(server, characterSet, logPath, password, user) ? 0 : 1;
}

// Closes the connection when the reader ends, also after a failed open.
OrcaReader::~OrcaReader() {
    close();
}

bool OrcaReader::open(const QString& server, const QString& characterSet, const QString& logPath,
                      const QString& password, const QString& user) {
    const Result opened = m_dataModule.open(server, characterSet, logPath, password, user);
    // Replaced on every open, so openError() always describes the latest attempt.
    m_openError = opened.error();
    return opened.ok();
}

void OrcaReader::close() {
    m_dataModule.close();
}

// Reads the management rows with codes 1001 to 1010 that are valid on record.date, and spreads the
// fixed-width table of codes 1001, 1002, 1005 and 1009 over the record's fields. Rows with other
// codes in the range are skipped. Fields whose code has no valid row keep their earlier values.
// Departments are appended, so a reused record collects them twice. Always returns true.
bool OrcaReader::readClinic(OrcaClinicRecord& record) {
    QSqlQuery query =
        m_dataModule.connection().select(QStringLiteral("SELECT kanricd, kanritbl, kbncd FROM tbl_syskanri"
                                                        " WHERE kanricd BETWEEN :sData1 AND :sData2"
                                                        " AND styukymd <= :sData3 AND edyukymd >= :sData4"
                                                        " AND hospnum = :sData5 ORDER BY kanricd"),
                                         {{QStringLiteral("sData1"), QStringLiteral("1001")},
                                          {QStringLiteral("sData2"), QStringLiteral("1010")},
                                          {QStringLiteral("sData3"), record.date},
                                          {QStringLiteral("sData4"), record.date},
                                          {QStringLiteral("sData5"), m_hospNum}});
    const Columns columns(query);
    while (query.next()) {
        QString code;
        QString table;
        QString division;
        readText(query, columns(QStringLiteral("kanricd")), code);
        // Read raw so the byte positions of the cuts below stay aligned with the stored table.
        readRawText(query, columns(QStringLiteral("kanritbl")), table);
        readText(query, columns(QStringLiteral("kbncd")), division);
        auto cut = [&table](int position, int length) { return cutFixedWidth(table, position, length); };
        if (code == QLatin1String("1001")) {
            record.kenBng = cut(1, 2);
            record.tensu = cut(3, 1);
            record.receHspcd = cut(4, 7);
            record.hspcdSbt = cut(11, 1);
            record.hspid = cut(12, 15);
            record.name = cut(36, 60);
            record.open = cut(156, 120);
            record.admin = cut(276, 80);
            record.syoho = cut(402, 1);
        } else if (code == QLatin1String("1002")) {
            record.js1 = cut(8, 50);
            record.tel = cut(208, 15);
        } else if (code == QLatin1String("1005")) {
            // Each 1005 row is one department: its kbncd gives the code and the first 20 bytes of
            // the table give the name.
            record.mtlSryka.append(OrcaDepartment{division, cut(1, 20)});
        } else if (code == QLatin1String("1009")) {
            record.kbn1 = cut(1, 1);
            record.kbn2 = cut(5, 1);
            record.kbn3 = cut(6, 1);
            record.kbn4 = cut(7, 1);
            // The first character of the table chooses where keta is: "1" takes bytes 3 to 4, "2"
            // takes bytes 8 to 9, and anything else leaves keta unchanged.
            if (table.startsWith(QLatin1Char('1')))
                record.keta = cut(3, 2);
            else if (table.startsWith(QLatin1Char('2')))
                record.keta = cut(8, 2);
        }
    }
    return true;
}

// Joins the chart numbers with patient information on ptid and hospnum, and reads only the first
// match. Without a match it returns 0 and an empty kana name.
qint64 OrcaReader::findPatientId(const QString& chartNo, QString& kanaName) {
    QSqlQuery query = m_dataModule.connection().select(
        QStringLiteral("SELECT * FROM tbl_ptnum INNER JOIN tbl_ptinf ON tbl_ptnum.ptid = tbl_ptinf.ptid"
                       " AND tbl_ptnum.hospnum = tbl_ptinf.hospnum"
                       " WHERE tbl_ptnum.ptnum = :sData1 AND tbl_ptnum.hospnum = :sData2"),
        {{QStringLiteral("sData1"), chartNo}, {QStringLiteral("sData2"), m_hospNum}});
    qint64 patientId = 0;
    // Cleared before reading, so a chart number without a patient never hands back a name from an
    // earlier call.
    kanaName.clear();
    const Columns columns(query);
    if (query.next()) {
        readNumber(query, columns(QStringLiteral("ptid")), patientId);
        readText(query, columns(QStringLiteral("kananame")), kanaName);
    }
    return patientId;
}

namespace {

// The columns of an insurance combination, in the order readCombination
// reads them.
const char* const combinationColumns = "SELECT ptid, hkncombinum, hknid, hknnum, honkzkkbn, hojokbn, "
                                       "contkbn, syu_tanseidoname FROM tbl_hkncombi";

// Reads by position, so it must follow the column order of combinationColumns; a change to that
// list needs the same change here.
void readCombination(const QSqlQuery& query, OrcaInsuranceCombination& record) {
    readNumber(query, 0, record.ptid);
    readNumber(query, 1, record.hkncombinum);
    readNumber(query, 2, record.hknid);
    readText(query, 3, record.hknnum);
    readText(query, 4, record.honkzkkbn);
    readText(query, 5, record.hojokbn);
    readText(query, 6, record.contkbn);
    readText(query, 7, record.syu_tanseidoname);
}

} // namespace

// Reads only the first matching row; on false the record is left untouched.
bool OrcaReader::findInsuranceCombination(int combinationNo, OrcaInsuranceCombination& record,
                                          qint64 patientId) {
    QSqlQuery query = m_dataModule.connection().select(
        QLatin1String(combinationColumns) +
            QStringLiteral(" WHERE ptid = :sData1 AND hkncombinum = :sData2 AND hospnum = :sData3"),
        {{QStringLiteral("sData1"), patientId},
         {QStringLiteral("sData2"), combinationNo},
         {QStringLiteral("sData3"), m_hospNum}});
    if (!query.next())
        return false;
    readCombination(query, record);
    return true;
}

// Appends without clearing list. Every combination of a patient who has accounts in the month is
// returned, not only the combinations used that month.
bool OrcaReader::listInsuranceCombinations(const QString& month, OrcaInsuranceCombinations& list) {
    QSqlQuery query = m_dataModule.connection().select(
        QLatin1String(combinationColumns) +
            QStringLiteral(
                " WHERE hospnum = :sData1 AND ptid IN"
                " (SELECT ptid FROM tbl_sryacct_main WHERE hospnum = :sData2 AND sryym = :sData3)"),
        {{QStringLiteral("sData1"), m_hospNum},
         {QStringLiteral("sData2"), m_hospNum},
         {QStringLiteral("sData3"), month}});
    while (query.next()) {
        OrcaInsuranceCombination record;
        readCombination(query, record);
        list.append(record);
    }
    return true;
}

// Appends one entry per patient of the institution without clearing list; only ptid, both names,
// sex and birthday are stored.
bool OrcaReader::listPatients(OrcaPatients& list) {
    QSqlQuery query = m_dataModule.connection().select(
        QStringLiteral("SELECT ptid, kananame, name, nickname, sex, birthday, deathkbn, home_post, home_adrs,"
                       " home_banti, comment_1, comment_2, maxzainum FROM tbl_ptinf WHERE hospnum = :sData1"),
        {{QStringLiteral("sData1"), m_hospNum}});
    const Columns columns(query);
    const int ptidColumn = columns(QStringLiteral("ptid"));
    const int kananameColumn = columns(QStringLiteral("kananame"));
    const int nameColumn = columns(QStringLiteral("name"));
    const int sexColumn = columns(QStringLiteral("sex"));
    const int birthdayColumn = columns(QStringLiteral("birthday"));
    while (query.next()) {
        OrcaPatient patient;
        readNumber(query, ptidColumn, patient.ptid);
        readText(query, kananameColumn, patient.kananame);
        readText(query, nameColumn, patient.name);
        readText(query, sexColumn, patient.sex);
        readText(query, birthdayColumn, patient.birthday);
        list.append(patient);
    }
    return true;
}

bool OrcaReader::listReceiptLines(const QString& month, int payerKind, OrcaReceiptLines& list, int rounding,
                                  const QString& prescriptionKind) {
    Q_UNUSED(prescriptionKind) // kept for the log line of the caller
    bool monthIsNumber = false;
    const int monthNumber = month.toInt(&monthIsNumber);
    // A wrong month or a zero payer kind returns false before any query, leaving list as it was.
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
    // The month is bound as a number: "202404" binds as 202404. sData3 is added only together with
    // its condition below.
    SqlParams params = {{QStringLiteral("sData1"), monthNumber},
                        {QStringLiteral("sData2"), payerKind},
                        {QStringLiteral("sData4"), m_hospNum}};
    // Any nonzero rounding drops the rows whose reckbn is "9".
    if (rounding != 0) {
        sql += QStringLiteral(" AND tbl_receden.reckbn <> :sData3");
        params.append({QStringLiteral("sData3"), QStringLiteral("9")});
    }
    // nyugaikbn comes first in descending order, then the chart number and the receipt keys, so
    // the rows sharing a patient and keys follow one another in rennum order.
    sql += QStringLiteral(" ORDER BY tbl_receden.nyugaikbn DESC, tbl_ptnum.ptnum, tbl_receden.recesyubetu,"
                          " tbl_receden.hknjanum, tbl_receden.hojokbn_key, tbl_receden.kohid_key,"
                          " tbl_receden.rennum");
    QSqlQuery query = m_dataModule.connection().select(sql, params);
    int row = 0;
    const Columns columns(query);
    const int ptnumColumn = columns(QStringLiteral("ptnum"));
    const int kananameColumn = columns(QStringLiteral("kananame"));
    const int nameColumn = columns(QStringLiteral("name"));
    const int sryymColumn = columns(QStringLiteral("sryym"));
    const int nyugaikbnColumn = columns(QStringLiteral("nyugaikbn"));
    const int ptidColumn = columns(QStringLiteral("ptid"));
    const int recekaColumn = columns(QStringLiteral("receka"));
    const int teisyutusakiColumn = columns(QStringLiteral("teisyutusaki"));
    const int recesyubetuColumn = columns(QStringLiteral("recesyubetu"));
    const int hknjanumColumn = columns(QStringLiteral("hknjanum"));
    const int hojokbnKeyColumn = columns(QStringLiteral("hojokbn_key"));
    const int tekstymdColumn = columns(QStringLiteral("tekstymd"));
    const int reckbnColumn = columns(QStringLiteral("reckbn"));
    const int rennumColumn = columns(QStringLiteral("rennum"));
    const int totaltenColumn = columns(QStringLiteral("totalten"));
    const int recedataColumn = columns(QStringLiteral("recedata"));
    const int sjkbnColumn = columns(QStringLiteral("sjkbn"));
    while (query.next()) {
        OrcaReceiptLine record;
        readText(query, ptnumColumn, record.ptnum);
        readText(query, kananameColumn, record.kananame);
        readText(query, nameColumn, record.name);
        readNumber(query, sryymColumn, record.sryym);
        readText(query, nyugaikbnColumn, record.nyugaikbn);
        readNumber(query, ptidColumn, record.ptid);
        readText(query, recekaColumn, record.receka);
        readNumber(query, teisyutusakiColumn, record.teisyutusaki);
        readText(query, recesyubetuColumn, record.recesyubetu);
        readText(query, hknjanumColumn, record.hknjanum);
        readText(query, hojokbnKeyColumn, record.hojokbn_key);
        readText(query, tekstymdColumn, record.tekstymd);
        readText(query, reckbnColumn, record.reckbn);
        readNumber(query, rennumColumn, record.rennum);
        readNumber(query, totaltenColumn, record.totalten);
        readRawText(query, recedataColumn, record.recedata);
        // Only CR and LF are cut; spaces at the end of the record stay.
        record.recedata = withoutLineEnd(record.recedata);
        readText(query, sjkbnColumn, record.sjkbn);
        list.append(record);
        // The pre-increment makes the first check fall on row 200, not on row 0.
        letEventsThrough(++row);
    }
    return true;
}

// The select is built in loops: zainum, five code/quantity/count slots, the act kinds, and the 31
// day columns. Acts are joined with their account rows on patient, department, month, act number
// and hospnum. Only accounts with zaiten 0 are kept.
bool OrcaReader::listOutsideDrugs(const QString& month, int rounding, OrcaDrugRecords& list) {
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
    if (rounding != 0)
        sql += QStringLiteral(" AND ACT.srysyukbn NOT IN ('213', '223', '233')");
    sql += QStringLiteral(" ORDER BY ACT.ptid, ACT.nyugaikbn, ACT.zainum, ACT.rennum");
    QSqlQuery query = m_dataModule.connection().select(
        sql, {{QStringLiteral("sData1"), month}, {QStringLiteral("sData2"), m_hospNum}});
    int row = 0;
    const Columns columns(query);
    const int ptidColumn = columns(QStringLiteral("ptid"));
    const int nyugaikbnColumn = columns(QStringLiteral("nyugaikbn"));
    const int zainumColumn = columns(QStringLiteral("zainum"));
    const int srysyukbnColumn = columns(QStringLiteral("srysyukbn"));
    const int srykbnColumn = columns(QStringLiteral("srykbn"));
    const int zaikaisuColumn = columns(QStringLiteral("zaikaisu"));
    const int hkncombiColumn = columns(QStringLiteral("hkncombi"));
    // Day and slot column positions are looked up once here, with columnName building names such
    // as "srycd3" that match the columns selected above.
    std::array<int, 31> dayColumns{};
    for (int day = 1; day <= 31; ++day)
        dayColumns[std::size_t(day - 1)] = columns(columnName("day_", day));
    std::array<int, 5> codeColumns{};
    std::array<int, 5> quantityColumns{};
    std::array<int, 5> countColumns{};
    for (int slot = 1; slot <= 5; ++slot) {
        codeColumns[std::size_t(slot - 1)] = columns(columnName("srycd", slot));
        quantityColumns[std::size_t(slot - 1)] = columns(columnName("srysuryo", slot));
        countColumns[std::size_t(slot - 1)] = columns(columnName("srykaisu", slot));
    }
    while (query.next()) {
        OrcaDrugRecord common;
        readNumber(query, ptidColumn, common.ptid);
        readText(query, nyugaikbnColumn, common.nyugaikbn);
        readNumber(query, zainumColumn, common.zainum);
        readText(query, srysyukbnColumn, common.srysyuKbn);
        readText(query, srykbnColumn, common.sryKbn);
        readNumber(query, zaikaisuColumn, common.zaikaisu);
        for (int day = 1; day <= 31; ++day)
            readNumber(query, dayColumns[std::size_t(day - 1)], common.day[std::size_t(day - 1)]);
        readNumber(query, hkncombiColumn, common.hkncombi);
        for (int slot = 1; slot <= 5; ++slot) {
            QString code;
            readText(query, codeColumns[std::size_t(slot - 1)], code);
            // Only slots whose code starts with "6" become records. One act row yields zero to
            // five drugs, each a copy of the shared fields with its own code, quantity and count.
            if (!code.startsWith(QLatin1Char('6')))
                continue;
            OrcaDrugRecord drug = common;
            drug.cd = code;
            readQuantity(query, quantityColumns[std::size_t(slot - 1)], drug.suryo);
            readNumber(query, countColumns[std::size_t(slot - 1)], drug.kaisu);
            list.append(drug);
        }
        // Counted per act row, not per drug appended.
        letEventsThrough(++row);
    }
    return true;
}

bool OrcaReader::listOutcomes(const QString& month, OrcaOutcomes& list) {
    // The range runs from the first of the month (month + "01") to the day monthEndYmd gives: for
    // "202404", from "20240401" to that day.
    const QString lastDay = monthEndYmd(month);
    QSqlQuery query = m_dataModule.connection().select(
        QStringLiteral("SELECT * FROM tbl_ptbyomei WHERE tenkiymd >= :sData1 AND tenkiymd <= :sData2"
                       " AND hospnum = :sData3"),
        {{QStringLiteral("sData1"), month + QStringLiteral("01")},
         {QStringLiteral("sData2"), lastDay},
         {QStringLiteral("sData3"), m_hospNum}});
    const Columns columns(query);
    const int ptidColumn = columns(QStringLiteral("ptid"));
    const int srykaColumn = columns(QStringLiteral("sryka"));
    const int sryymdColumn = columns(QStringLiteral("sryymd"));
    const int rennumColumn = columns(QStringLiteral("rennum"));
    const int khnbyomeicdColumn = columns(QStringLiteral("khnbyomeicd"));
    const int utagaiflgColumn = columns(QStringLiteral("utagaiflg"));
    const int syubyoflgColumn = columns(QStringLiteral("syubyoflg"));
    const int manseikbnColumn = columns(QStringLiteral("manseikbn"));
    const int nyugaikbnColumn = columns(QStringLiteral("nyugaikbn"));
    const int tenkikbnColumn = columns(QStringLiteral("tenkikbn"));
    const int tenkiymdColumn = columns(QStringLiteral("tenkiymd"));
    const int byomeiColumn = columns(QStringLiteral("byomei"));
    while (query.next()) {
        OrcaOutcome row;
        readNumber(query, ptidColumn, row.ptid);
        readText(query, srykaColumn, row.sryka);
        readText(query, sryymdColumn, row.sryymd);
        readNumber(query, rennumColumn, row.rennum);
        readText(query, khnbyomeicdColumn, row.khnbyomeicd);
        readText(query, utagaiflgColumn, row.utagaiflg);
        readText(query, syubyoflgColumn, row.syubyoflg);
        readNumber(query, manseikbnColumn, row.manseikbn);
        readText(query, nyugaikbnColumn, row.nyugaikbn);
        readText(query, tenkikbnColumn, row.tenkikbn);
        readText(query, tenkiymdColumn, row.tenkiymd);
        readText(query, byomeiColumn, row.byomei);
        list.append(row);
    }
    return true;
}

} // namespace tesmarin
