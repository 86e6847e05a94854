#pragma once

#include "db/Records.h"
#include "db/RowReader.h"
#include "db/SqlConnection.h"

namespace tesmarin {

// Row mapping of TEIKEI2024, shared by the clinic and master access classes
// (the table has the same definition in both databases).
Phrase2024Record readTeikei2024(const RowReader& row);
QString teikei2024InsertStatement();
SqlParams teikei2024InsertParams(const Phrase2024Record& record);

} // namespace tesmarin
