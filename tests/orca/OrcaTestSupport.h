#pragma once

// The receipt system's database of the tests: the private PostgreSQL server
// started by the test scripts, filled with the rows of one clinic and two
// patients over June 2024 (treatment month 202406).
//
// Patient 1 (ptid 1, chart 1001, ヤマダ　タロウ): two social-insurance
// receipts in a row (internal medicine, then orthopaedics); outside
// prescriptions: one act with a procedure in slot 1 and a drug in slot 2,
// one drug act of the clinic's own dispensing (points > 0, not read), one
// act of a rounding-excluded kind ("213"). Outcomes in June: diabetes
// (coded) and an uncoded disease matched by its name.
// Patient 2 (ptid 2, chart 1002, スズキ　ハナコ): one social-insurance
// receipt with a prescription-fee line, one national-insurance receipt;
// drugs under combination 1 (social) and 2 (national, "060").
// Every stored receipt record ends with CR, as the receipt system keeps it.
// May 2024: patient 3 (chart 1003, 森　鷗外) with one receipt.
// Institution 2 (hospnum 2, "第二病院") in the same database: its own patient
// with id 1 and chart 1001 (ベツ　ジロウ) and patient 5 (chart 2001), with
// receipts, drugs and an outcome in June 2024.

#include <QString>
#include <QStringList>

namespace tesmarin::test {

QString orcaServer();
QString orcaPassword();
// This suite's own database on that server.
QString orcaDatabase();

// Empties the tables the program reads and writes the rows above.
void fillOrcaDatabase();
// Empties the tables fillOrcaDatabase fills (in this suite's own database):
// the tests that read the database empty expect them empty.
void emptyOrcaDatabase();

// Writes the settings of a run into the current program folder's user.ini:
// server, user "postgres", the given password, TNKDATE and MARUME.
void writeOrcaSettings(const QString& password, bool outcomeDates = true, int rounding = 1);

// The clinic's fixed-width text: texts placed at byte positions (1-based),
// a full-width character taking two bytes, the rest filled with blanks.
QString fixedWidthText(const QList<std::pair<int, QString>>& fields, int length);

// Lines of a CP932 file with CR LF ends.
QStringList cp932Lines(const QString& path);

} // namespace tesmarin::test
