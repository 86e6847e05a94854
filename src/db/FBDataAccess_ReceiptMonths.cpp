// The target receipts of a range of months, read at once for the summary
// over months.

#include "db/FBDataAccess.h"
#include "db/FBDataAccessRows.h"
#include "db/RowReader.h"
#include "db/SqlConnection.h"

#include <QSqlRecord>

namespace tesmarin {

// Appends to plsList without clearing it every KNJINF row whose SRYNGT lies between pstFirst and
// pstLast, both ends included by BETWEEN. It returns true only when this call read at least one
// row.
bool TFBDataAccess::IFMakeKJListOfMonths(const QString& pstFirst, const QString& pstLast,
                                         TKnjInfList& plsList) {
    QSqlQuery query =
        select(QStringLiteral(
                   "SELECT \"SRYNGT\", \"SNSKBN\", \"RECESBT\", \"PATIENT_NO\", \"BKBN\", \"KOHI\", \"FTN\", "
                   "\"TEN1\", \"TEN2\", \"TEN3\", \"TEN4\", \"TEN5\", \"TEN6\", \"TEN7\"\n"
                   "FROM \"KNJINF\" where \"SRYNGT\" between :sData1 and :sData2"),
               {{QStringLiteral("sData1"), pstFirst}, {QStringLiteral("sData2"), pstLast}});
    const RowReader row(query);
    // Each column position is looked up once, so every row's null test on TEN6 and TEN7 needs no
    // name lookup.
    const int ten6 = query.record().indexOf(QStringLiteral("TEN6"));
    const int ten7 = query.record().indexOf(QStringLiteral("TEN7"));
    // The result rests on the rows read, not on plsList's size, because the list may arrive
    // already holding records.
    bool any = false;
    while (query.next()) {
        TKnjInf record;
        row.read("SRYNGT", record.SRYNGT);
        row.read("SNSKBN", record.SNSKBN);
        row.read("RECESBT", record.RECESBT);
        row.read("PATIENT_NO", record.PATIENT_NO);
        row.read("BKBN", record.BKBN);
        row.read("KOHI", record.KOHI);
        row.read("FTN", record.FTN);
        row.read("TEN1", record.TEN1);
        row.read("TEN2", record.TEN2);
        row.read("TEN3", record.TEN3);
        row.read("TEN4", record.TEN4);
        row.read("TEN5", record.TEN5);
        row.read("TEN6", record.TEN6);
        row.read("TEN7", record.TEN7);
        record.SortKbn = clinicrows::chartNumberSortKey(record.PATIENT_NO);
        // Sagaku is set only when both scores are present, e.g. TEN6 100 and TEN7 130 give 30. A
        // null in either leaves Sagaku as the new TKnjInf holds it.
        if (!query.isNull(ten6) && !query.isNull(ten7))
            record.Sagaku = record.TEN7 - record.TEN6;
        plsList.append(record);
        any = true;
    }
    return any;
}

} // namespace tesmarin
