#pragma once

// Helpers of the receipt tests: a database test with the master diseases
// and excluding codes the receipt files below use, receipt files written as
// CP932 from readable text, and the stored summaries read back.

#include "PatientTestSupport.h"
#include "db/ClinicRecords.h"
#include "receipts/ReceiptImport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tesmarin::test {

// Master of the receipt tests. Diseases: 2500015 糖尿病 (1), 8840107
// 高血圧症 (2), 8833421 高血圧症 (2), 8844446 脂質異常症 (3), 4011001 (not a
// lifestyle disease, 0). Excluding codes: 113001810 (already billed,
// SSKBN 1) and 120000710 (excluding only, SSKBN 0).
class ReceiptDatabaseTest : public PatientDatabaseTest {
protected:
    ReceiptDatabaseTest();

    ReceiptImportResult import(const QString& file, int batchSize = 500,
                               std::function<void(int)> progress = {});
    QString writeFile(const QString& name, const QByteArray& bytes);
    // The lines joined with CR LF, encoded CP932, and the end-of-file byte.
    QString writeReceiptFile(const QString& name, const QStringList& lines, bool endOfFileByte = true);

    TargetReceiptRecords targetReceiptRows(const QString& month);
    TargetReceiptRecord targetReceiptRow(const QString& month, const QString& chartNo);
    bool hasTargetReceipt(const QString& month, const QString& chartNo);
    ReceiptMonthRecords headers();
    void addTargetReceipt(const TargetReceiptRecord& row);
    void addHeader(const ReceiptMonthRecord& header);
};

QByteArray cp932(const QString& text);

// An RE record with the chart number in field 13 and the kana name in 36.
QString reLine(const QString& type, const QString& month, const QString& name, const QString& chartNo,
               const QString& birthday = QStringLiteral("19600415"), int sex = 1);

// Splits a CSV line with double-quoted fields (a doubled quote inside).
QStringList csvFields(const QString& line);

// Writes a month's receipt file (claim July 2024, treatment June 2024) of
// `receipts` receipts, every one a target: a lifestyle disease (2500015,
// 8840107 or 8844446, whose kinds the test's master must give) as the main
// disease, another beside it, a management line. Every 97th receipt from
// the 600th on repeats the patient of a receipt 550 places earlier with
// other values, so the later receipt's values must win across the import's
// transactions.
void writeGeneratedMonth(const QString& path, int receipts);

} // namespace tesmarin::test
