/*
 * Builds the receipt month the import benchmarks share. addBenchDiseases stores the three codes of
 * benchDiseaseCodes in the master with kinds 1, 2 and 3. writeBenchReceiptFile writes a CP932
 * receipt file whose SY lines use only those codes, so a master prepared by addBenchDiseases holds
 * every disease the file names.
 */
#include "ReceiptBenchMonth.h"

#include "BenchFiles.h"
#include "db/MasterStore.h"
#include "db/SharedAccess.h"
#include "support/StoreRows.h"

#include <QtGlobal>
#include <utility>

namespace tesmarin {

void addBenchDiseases(SharedAccess& access) {
    // Each code is paired with its SSKBN kind in order: the first gets 1, the second 2, the third
    // 3.
    for (const auto& [code, kind] : {std::pair{benchDiseaseCodes[0], 1}, std::pair{benchDiseaseCodes[1], 2},
                                     std::pair{benchDiseaseCodes[2], 3}}) {
        DiseaseRecord disease;
        disease.BYOMEICD = QLatin1String(code);
        disease.KBN = QStringLiteral("1");
        disease.SSKBN = kind;
        test::insertDisease(*access.master(), disease);
    }
}

QString writeBenchReceiptFile(const QString& path, int receipts) {
    QString text = QStringLiteral("IR,1,13,1,1234567,,ベンチ医院,202407,00,03-0000-0000\r\n");
    // Each receipt gets RE, HO, two SY, four SI and one IY line. Receipt i names codes i % 3 and
    // (i + 1) % 3, so i = 2 gives the third code and then the first; only the first SY line has
    // the "01" field.
    for (int i = 0; i < receipts; ++i) {
        text += QStringLiteral("RE,%1,1112,202406,山田　太郎%1,%2,3350415,,,,,,,%3,,,,,,,,,,,,,,,,,,,,,,,"
                               "ヤマダタロウ,\r\n")
                    .arg(i)
                    .arg(1 + i % 2)
                    .arg(i, 8, 10, QLatin1Char('0'));
        // 1000 + i % 900 gives 900 distinct values, 1000 to 1899.
        text += QStringLiteral("HO,06130012,１２,３４５,2,%1,,,,,,,,,\r\n").arg(1000 + i % 900);
        text += QStringLiteral("SY,%1,20180401,1,,,01,\r\n").arg(QLatin1String(benchDiseaseCodes[i % 3]));
        text += QStringLiteral("SY,%1,20180401,1,,,,\r\n").arg(QLatin1String(benchDiseaseCodes[(i + 1) % 3]));
        text += QStringLiteral("SI,12,1,112007410,,75,1,,,,,,,,,1,,,,,,,,,,,,,,1,,,,,,,,,,,,,,\r\n");
        text += QStringLiteral("SI,13,1,113000010,,225,1,,,,,,,,,1,,,,,,,,,,,,,,,,,,,,,,,,,,,,\r\n");
        text +=
            QStringLiteral("IY,21,1,620007536,1,%1,14,,,,,,,,,,,,,,,,,,,,,,,1,,,,,,,,,,,,,,\r\n").arg(i % 50);
        text += QStringLiteral("SI,60,1,160000010,,11,1,,,,,,,,,1,,,,,,,,,,,,,,,,,,,,,,,,,,,,\r\n");
        text += QStringLiteral("SI,,1,160095710,,79,1,,,,,,,,,1,,,,,,,,,,,,,,,,,,,,,,,,,,,,\r\n");
    }
    // The trailer repeats the receipt count.
    text += QStringLiteral("GO,%1,12345678,99\r\n").arg(receipts);
    writeCp932File(path, text);
    return path;
}

} // namespace tesmarin
