#pragma once

#include <QString>
#include <QStringList>

namespace tesmarin {

// Master input files are read with TextFileReader (core/TextFileReader.h):
// CP932 text, one record per line, each line split at commas by
// splitCommaLine, a line longer than the reader's cap skipped with its number.

// The field at a position; a line too short for the position reads it as
// empty.
inline QString fieldAt(const QStringList& fields, qsizetype position) {
    return position >= 0 && position < fields.size() ? fields.at(position) : QString();
}

} // namespace tesmarin
