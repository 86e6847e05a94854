#pragma once

#include "db/Records.h"
#include "db/RowReader.h"
#include "db/SqlConnection.h"

namespace tesmarin {

// Row mapping of TEIKEI2024, shared by the clinic and master access classes
// (the table has the same definition in both databases).
Phrase2024Record readPhrase2024Row(const RowReader& row);
QString phrase2024InsertStatement();
SqlParams phrase2024InsertParams(const Phrase2024Record& record);

} // namespace tesmarin
