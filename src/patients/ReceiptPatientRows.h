#pragma once

#include "db/ClinicRecords.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace tesmarin {

// The patients that the RE records of one receipt file register, all at the
// same moment: chart number (field 13), name (4), kana name (36), sex (5, 0
// when not a number) and birthday (6: kept when it has eight characters,
// otherwise converted from the seven-digit era form, empty when that fails),
// no address, LKBN and SYUBYO 0. Fields are trimmed; missing fields read as
// empty. The moment is written out once, and a birthday in the era form is
// converted once however many patients share it.
class ReceiptRecordPatients {
public:
    explicit ReceiptRecordPatients(const QDateTime& now);
    PatientRecord read(const QStringList& fields);

private:
    QString m_date;
    QString m_time;
    QHash<QString, QString> m_birthdays; // era form -> western, as receiptDateToYmd gives it
};

// The values receiptPatientStoreStatement takes, in its order: chart
// number, name, kana name, sex, birthday, RDATE, RTIME and main disease.
QVariantList receiptPatientValues(const PatientRecord& patient);

// The statement that stores a patient read from a receipt file, both
// imports' one rule, as one atomic statement (a merge on the chart number):
// a new patient is stored with the file's values, no address or telephone,
// LKBN 0 and the moment of the import; a stored patient takes the file's
// name, sex and birthday, its kana only when the file has one and its main
// disease only when the file names one (above 0), and keeps what the clinic
// keeps of it: the plan mark (LKBN), postcode, address, telephones and the
// moment it was registered.
QString receiptPatientStoreStatement();

} // namespace tesmarin
