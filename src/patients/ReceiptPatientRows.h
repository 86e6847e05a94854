#pragma once

#include "db/ClinicRecords.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace tesmarin {

// The patient that an RE record of a receipt file registers: chart number
// (field 13), name (4), kana name (36), sex (5, 0 when not a number) and
// birthday (6: kept when it has eight characters, otherwise converted from
// the seven-digit era form, empty when that fails), no address, LKBN and
// SYUBYO 0, registered at the given moment. Fields are trimmed; missing
// fields read as empty.
TPatient patientFromReceiptRecord(const QStringList& fields, const QDateTime& now);

// The values of the PATIENT columns in table order for a patient read from
// a receipt record: no address, empty texts as ''.
QVariantList receiptPatientValues(const TPatient& patient);

// The statement that stores a patient read from a receipt record, with one
// positional parameter per PATIENT column (receiptPatientValues): one
// "update or insert" matching the chart number that writes every column, so
// the row ends up as a delete and insert would leave it, in one atomic
// statement.
QString receiptPatientReplaceStatement();

} // namespace tesmarin
