#pragma once

// Reading the status vector of the Firebird client library. Only the
// sources of this folder that call the client library directly include it.

#include <QString>
#include <ibase.h>

namespace tesmarin {

// The engine's text of a failed call, its messages joined by `separator`
// ("lock time-out on wait transaction deadlock ..."); "unknown Firebird
// error" when the vector holds none.
QString firebirdStatusText(const ISC_STATUS* status, QLatin1StringView separator = QLatin1StringView(" "));

// Whether the failed call's status vector holds the error code anywhere
// (the first code or one that follows it).
bool firebirdStatusHas(const ISC_STATUS* status, ISC_STATUS code);

} // namespace tesmarin
