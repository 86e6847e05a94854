/*
 * Maps TEIKEI2024 rows to Phrase2024Record and back. readPhrase2024Row copies the eight columns by
 * name from a RowReader already placed on a row. phrase2024InsertStatement and
 * phrase2024InsertParams make up one insert, where :Act1 to :Act8 pair each column with one record
 * field.
 */
#include "db/Phrase2024Rows.h"

namespace tesmarin {

Phrase2024Record readPhrase2024Row(const RowReader& row) {
    Phrase2024Record record;
    row.read("TK_KBN", record.TK_KBN);
    row.read("TK_KBN2", record.TK_KBN2);
    row.read("TK_CD", record.TK_CD);
    row.read("NAIYO", record.NAIYO);
    row.read("UKBN", record.UKBN);
    row.read("RDATE", record.RDATE);
    row.read("RTIME", record.RTIME);
    row.read("NUM", record.NUM);
    return record;
}

QString phrase2024InsertStatement() {
    return QStringLiteral(
        "INSERT INTO \"TEIKEI2024\" (\"TK_KBN\", \"TK_KBN2\", \"TK_CD\", \"NAIYO\", \"UKBN\", "
        "\"RDATE\", \"RTIME\", \"NUM\") VALUES (:Act1, :Act2, :Act3, :Act4, :Act5, :Act6, :Act7, "
        ":Act8)");
}

// Act1 to Act8 follow the column order of phrase2024InsertStatement, from TK_KBN to NUM, so a
// column added to one must be added to the other with the same number.
SqlParams phrase2024InsertParams(const Phrase2024Record& record) {
    return {
        {QStringLiteral("Act1"), record.TK_KBN}, {QStringLiteral("Act2"), record.TK_KBN2},
        {QStringLiteral("Act3"), record.TK_CD},  {QStringLiteral("Act4"), record.NAIYO},
        {QStringLiteral("Act5"), record.UKBN},   {QStringLiteral("Act6"), record.RDATE},
        {QStringLiteral("Act7"), record.RTIME},  {QStringLiteral("Act8"), record.NUM},
    };
}

} // namespace tesmarin
