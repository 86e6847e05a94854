/*
 * Builds the receipt tests' inputs and fixture: a database test whose master holds only the
 * diseases and excluding codes its constructor inserts, RE lines and whole receipt files encoded
 * as CP932 with CR LF line ends, and readers that fetch stored target rows and month headers back
 * from the clinic store. Every file writer goes through cp932 before writing, and csvFields splits
 * the CSV lines the code under test writes.
 */
#include "ReceiptTestSupport.h"

#include "db/ClinicStores.h"
#include "db/MasterRecords.h"
#include "db/MasterStore.h"
#include "support/StoreRows.h"

#include <QFile>
#include <QStringEncoder>
#include <gtest/gtest.h>

namespace tesmarin::test {

QByteArray cp932(const QString& text) {
    QStringEncoder encoder("CP932");
    return encoder.encode(text);
}

QString reLine(const QString& type, const QString& month, const QString& name, const QString& chartNo,
               const QString& birthday, int sex) {
    // Starts from 38 empty fields so the joined line always has 37 commas; fields not set here
    // stay empty.
    QStringList fields(38);
    fields[0] = QStringLiteral("RE");
    fields[1] = QStringLiteral("1");
    fields[2] = type;
    fields[3] = month;
    fields[4] = name;
    fields[5] = QString::number(sex);
    fields[6] = birthday;
    fields[13] = chartNo;
    fields[36] = QStringLiteral("カナ");
    return fields.join(QLatin1Char(','));
}

void writeGeneratedMonth(const QString& path, int receipts) {
    static const char* const mainDiseases[] = {"2500015", "8840107", "8844446"};
    QStringList lines = {QStringLiteral("IR,1,13,1,1234567,,") + QString::fromUtf8("さくら内科") +
                         QStringLiteral(",202407,00,03-0000-0000")};
    for (int i = 0; i < receipts; ++i) {
        // From receipt 600 on, every multiple of 97 reuses the patient of receipt i - 550: the
        // first is 679, whose chart number 00300129 already belonged to receipt 129.
        const int patient = i >= 600 && i % 97 == 0 ? i - 550 : i;
        const QString chartNo = QStringLiteral("%1").arg(300000 + patient, 8, 10, QLatin1Char('0'));
        // Birthdays run 1930 to 1989 with days 01 to 28, so every date exists; receipt 0 gets
        // 19300101 and sex 1, receipt 1 gets 19310202 and sex 2.
        lines.append(reLine(QStringLiteral("1112"), QStringLiteral("202406"),
                            QString::fromUtf8("受診者　%1").arg(i), chartNo,
                            QStringLiteral("19%1%2%3")
                                .arg(30 + i % 60)
                                .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                .arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                            1 + i % 2));
        // The HO total 500 + i % 900 differs between a repeated patient's receipts: 679 gives
        // 1179, 129 gives 629.
        lines.append(QStringLiteral("HO,06130012,1,2,1,%1,,,").arg(500 + i % 900));
        // The flagged main disease cycles through the three codes and the second SY line takes the
        // next one, so a receipt never lists one code twice.
        lines.append(QStringLiteral("SY,%1,20180401,1,,,01,").arg(QLatin1String(mainDiseases[i % 3])));
        lines.append(QStringLiteral("SY,%1,20180401,1,,,,").arg(QLatin1String(mainDiseases[(i + 1) % 3])));
        lines.append(QStringLiteral("SI,13,1,113000010,,%1,1,").arg(100 + i % 200));
    }
    lines.append(QStringLiteral("GO,%1,12345678,99").arg(receipts));
    QFile file(path);
    // A failed open is recorded without ending the test; the write below then has no open file.
    if (!file.open(QIODevice::WriteOnly))
        ADD_FAILURE() << "cannot write " << path.toStdString();
    file.write(cp932(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

ReceiptDatabaseTest::ReceiptDatabaseTest() {
    // The default master of a new installation is not loaded by the test
    // installation; the rows below are the whole master.
    addDisease(QStringLiteral("2500015"), 1);
    addDisease(QStringLiteral("8840107"), 2);
    addDisease(QStringLiteral("8833421"), 2);
    addDisease(QStringLiteral("8844446"), 3);
    addDisease(QStringLiteral("4011001"), 0);
    // EXPECT rather than ASSERT, because a fatal assertion in a constructor would not end the
    // test.
    for (const auto& [code, kind] : {std::pair{"113001810", 1}, std::pair{"120000710", 0}}) {
        OmitCodeRecord omit;
        omit.SRYCD = QLatin1String(code);
        omit.SSKBN = kind;
        EXPECT_TRUE(test::insertOmitCode(master(), omit));
    }
}

// Each call builds its own importer on the fixture's stores, so batch size and progress callback
// never carry over.
ReceiptImportResult ReceiptDatabaseTest::import(const QString& file, int batchSize,
                                                std::function<void(int)> progress) {
    ReceiptImporter importer(clinic(), master());
    importer.setBatchSize(batchSize);
    importer.setProgress(std::move(progress));
    return importer.importReceiptFile(file);
}

QString ReceiptDatabaseTest::writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = folder.filePath(name);
    writeFileBytes(path, bytes);
    return path;
}

QString ReceiptDatabaseTest::writeReceiptFile(const QString& name, const QStringList& lines,
                                              bool endOfFileByte) {
    QByteArray bytes = cp932(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // The 0x1A byte comes after the final CR LF.
    if (endOfFileByte)
        bytes += '\x1a';
    return writeFile(name, bytes);
}

TargetReceiptRecords ReceiptDatabaseTest::targetReceiptRows(const QString& month) {
    TargetReceiptRecords rows;
    clinic().receipts.listReceiptsOfMonth(month, rows);
    return rows;
}

bool ReceiptDatabaseTest::hasTargetReceipt(const QString& month, const QString& chartNo) {
    for (const TargetReceiptRecord& row : targetReceiptRows(month)) {
        if (row.PATIENT_NO == chartNo)
            return true;
    }
    return false;
}

// Returns the first matching row; with none it records a nonfatal failure and returns an empty
// record so the test goes on.
TargetReceiptRecord ReceiptDatabaseTest::targetReceiptRow(const QString& month, const QString& chartNo) {
    for (const TargetReceiptRecord& row : targetReceiptRows(month)) {
        if (row.PATIENT_NO == chartNo)
            return row;
    }
    ADD_FAILURE() << "no KNJINF row " << month.toStdString() << " " << chartNo.toStdString();
    return TargetReceiptRecord();
}

ReceiptMonthRecords ReceiptDatabaseTest::headers() {
    ReceiptMonthRecords list;
    clinic().receipts.listMonths(QString(), list);
    return list;
}

void ReceiptDatabaseTest::addTargetReceipt(const TargetReceiptRecord& row) {
    // ASSERT here only returns from this helper, not from the calling test; the message carries
    // the connection's last error.
    ASSERT_TRUE(test::insertTargetReceipt(clinic().receipts, row))
        << clinic().connection().lastError().toStdString();
}

void ReceiptDatabaseTest::addHeader(const ReceiptMonthRecord& header) {
    ASSERT_TRUE(test::insertReceiptMonth(clinic().receipts, header))
        << clinic().connection().lastError().toStdString();
}

// Splits a CSV line with double-quoted fields.
QStringList csvFields(const QString& line) {
    QStringList fields;
    QString current;
    bool quoted = false;
    // A quote outside quotes opens a quoted stretch, a doubled quote inside yields one quote, and
    // commas inside stay in the field: a,"b,""c""",d gives a, b,"c" and d.
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                current += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            fields.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // The last field is appended even when empty, so n unquoted commas give n + 1 fields and an
    // empty line gives one empty field.
    fields.append(current);
    return fields;
}

} // namespace tesmarin::test
