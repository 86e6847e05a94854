// Template phrases of the clinic database: TEIKEI (2022 form) and
// TEIKEI2024 (2024 and 2026 forms).

#include "db/ClinicStores.h"
#include "db/Phrase2024Rows.h"
#include "db/RowReader.h"
#include "db/SqlConnection.h"

namespace tesmarin {

namespace {
// Both find2022 and list2022 use this, so a TEIKEI column change is made here once. Columns are
// read by name, not by position in "SELECT *".
void readPhrase2022(const RowReader& row, Phrase2022Record& record) {
    row.read("TK_KBN", record.TK_KBN);
    row.read("TK_CD", record.TK_CD);
    row.read("NAIYO", record.NAIYO);
    row.read("RDATE", record.RDATE);
    row.read("RTIME", record.RTIME);
}

// The integer of a query's single row; the fallback when the row is
// missing or NULL (max() over no phrase).
int firstIntOr(QSqlQuery& query, int fallback) {
    // next() is false when no row came back; isNull(0) covers an aggregate over no rows, which
    // still returns one row holding NULL.
    if (!query.next() || query.isNull(0))
        return fallback;
    return query.value(0).toInt();
}
} // namespace

// --------------------------------------------------------------- 2022 form

bool PhraseStore::find2022(Phrase2022Record& record) {
    // The key is taken from the record the caller passes. On a hit every field is overwritten from
    // the row; on a miss the record is left as passed and false comes back.
    QSqlQuery query =
        select(QStringLiteral("SELECT * FROM \"TEIKEI\" where \"TK_KBN\"=:sData1 and \"TK_CD\"=:sData2"),
               {{QStringLiteral("sData1"), record.TK_KBN}, {QStringLiteral("sData2"), record.TK_CD}});
    if (!query.next())
        return false;
    readPhrase2022(RowReader(query), record);
    return true;
}

// Appends to the caller's list without clearing it. The result is true only if this query added a
// row, so a filled list and an empty table still give false.
bool PhraseStore::list2022(Phrase2022Records& list) {
    QSqlQuery query = select(QStringLiteral("SELECT * FROM \"TEIKEI\" order by \"TK_KBN\", \"TK_CD\""));
    // Built once before the loop; each read takes the row that the latest next() moved to.
    const RowReader row(query);
    bool any = false;
    while (query.next()) {
        Phrase2022Record record;
        readPhrase2022(row, record);
        list.append(record);
        any = true;
    }
    return any;
}

bool PhraseStore::insert2022(const Phrase2022Record& record) {
    return change(QStringLiteral("insert into \"TEIKEI\" (\"TK_KBN\", \"TK_CD\", \"NAIYO\", "
                                 "\"RDATE\", \"RTIME\") values (:Act1, :Act2, :Act3, :Act4, :Act5)"),
                  {
                      {QStringLiteral("Act1"), record.TK_KBN},
                      {QStringLiteral("Act2"), record.TK_CD},
                      {QStringLiteral("Act3"), record.NAIYO},
                      {QStringLiteral("Act4"), record.RDATE},
                      {QStringLiteral("Act5"), record.RTIME},
                  });
}

bool PhraseStore::remove2022(const QString& category, int code) {
    return change(QStringLiteral("delete from \"TEIKEI\" where \"TK_KBN\"=:sData1 and \"TK_CD\"=:sData2"),
                  {{QStringLiteral("sData1"), category}, {QStringLiteral("sData2"), code}});
}

int PhraseStore::highestCode2022(const QString& category) {
    // With codes 1001 and 1004 in the category this returns 1004; with none, max() yields NULL and
    // firstIntOr gives the 1000 below.
    QSqlQuery query = select(QStringLiteral("SELECT max(\"TK_CD\") FROM \"TEIKEI\" where \"TK_KBN\"=:sData1"),
                             {{QStringLiteral("sData1"), category}});
    // The user's phrases of a category are numbered from 1001 on.
    return firstIntOr(query, 1000);
}

// ---------------------------------------------------------- 2024/2026 form

int PhraseStore::count2024() {
    // count() always yields one non-NULL row, so the 0 fallback applies only when the query
    // returns no row at all.
    QSqlQuery query = select(QStringLiteral("SELECT count(\"TK_CD\") AS CNT FROM \"TEIKEI2024\""));
    return firstIntOr(query, 0);
}

// Only one kind is listed, ordered by TK_KBN2 and then TK_CD. Rows are appended to the caller's
// list, and true means this query found at least one.
bool PhraseStore::list2024(int kind, Phrase2024Records& list) {
    QSqlQuery query = select(QStringLiteral("SELECT * FROM \"TEIKEI2024\" WHERE \"TK_KBN\"=:sData1 "
                                            "ORDER BY \"TK_KBN\", \"TK_KBN2\", \"TK_CD\""),
                             {{QStringLiteral("sData1"), kind}});
    const RowReader row(query);
    bool any = false;
    while (query.next()) {
        list.append(readPhrase2024Row(row));
        any = true;
    }
    return any;
}

bool PhraseStore::insert2024(const Phrase2024Record& record) {
    return change(phrase2024InsertStatement(), phrase2024InsertParams(record));
}

// A phrase of the 2024 form is identified by all three of kind, subject and code; the 2022 form
// needs only category and code.
bool PhraseStore::remove2024(int kind, int subject, int code) {
    return change(QStringLiteral("delete from \"TEIKEI2024\" where \"TK_KBN\"=:sData1 and "
                                 "\"TK_KBN2\"=:sData2 and \"TK_CD\"=:sData3"),
                  {
                      {QStringLiteral("sData1"), kind},
                      {QStringLiteral("sData2"), subject},
                      {QStringLiteral("sData3"), code},
                  });
}

int PhraseStore::highestCode2024(int kind, int subject) {
    QSqlQuery query = select(QStringLiteral("SELECT max(\"TK_CD\") FROM \"TEIKEI2024\" where "
                                            "\"TK_KBN\"=:sData1 and \"TK_KBN2\"=:sData2"),
                             {{QStringLiteral("sData1"), kind}, {QStringLiteral("sData2"), subject}});
    // Unlike the 2022 form's 1000, a kind and subject with no phrase give 0 here.
    return firstIntOr(query, 0);
}

} // namespace tesmarin
