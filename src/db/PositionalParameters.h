#pragma once

#include <QString>
#include <QStringList>

namespace tesmarin {

// The statement with every named parameter (":name" outside quotes and
// comments) turned into '?', for the engine's client library, which knows
// only positional parameters; the names go to `names` in their order (a
// name used twice appears twice).
QString positionalStatement(const QString& sql, QStringList& names);

} // namespace tesmarin
