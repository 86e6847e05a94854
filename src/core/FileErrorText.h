#pragma once

#include <QString>

class QFileDevice;

namespace tesmarin {

// The reason a file could not be opened, read or written, in Japanese. The
// system gives its reasons in the language of the machine's C library
// ("No such file or directory" under LANG=C); the usual ones are put into
// Japanese here, whatever the language they came in. A text that is not a
// system reason (already Japanese, or one the table does not know) is
// returned as it is.
QString japaneseFileReason(const QString& systemText);

// The reason of the last error of a file (QFile, QSaveFile), in Japanese.
QString fileErrorReason(const QFileDevice& file);

// Whether a reason (Japanese or the system's) says that the disk is full or
// the account's disk quota is used up.
bool isDiskFullReason(const QString& reason);

// The reason of an errno value, in Japanese.
QString systemErrorReason(int errorNumber);

} // namespace tesmarin
