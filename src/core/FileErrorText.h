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

// "ディスクの空きがありません": the words for a full disk.
QString diskFullReason();

// The reason a write to the file failed (after write, flush or fsync said
// so), in Japanese. A full disk is named as such (diskFullReason()) also
// where the system gave no reason: a write cut short leaves Qt's "Unknown
// error", so the free space of the file's file system decides, against
// bytesWanted (what the write needed) or a few kilobytes.
QString writeErrorReason(const QFileDevice& file, qint64 bytesWanted = 0);
// The same for a write to path that failed with reason.
QString writeErrorReasonAt(const QString& path, const QString& reason, qint64 bytesWanted = 0);

// The reason of an errno value, in Japanese.
QString systemErrorReason(int errorNumber);

} // namespace tesmarin
