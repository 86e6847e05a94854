#pragma once

// What an import from a screen says when it ends, and the size of the work
// it announces before it starts.

#include "core/Messenger.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace tesmarin {

// How many lines of a file begin with prefix ("RE," counts the receipts of a
// receipt file, in either of its encodings); lines end with LF, CR LF or CR.
// The file is read in large pieces, not parsed. -1 when it cannot be read.
qint64 countLinesStartingWith(const QString& path, const QByteArray& prefix);

// The counts of an import: what it read, what it stored, what it passed
// over and what the database refused, each already with its unit
// ("レセプト 30,000件", "対象レセプト 1,234件、患者 800件", "3行").
struct ImportCounts {
    QString read;
    QString stored;
    QString skipped;
    QString refused;
};

// The heading followed by one line per count:
//   heading
//   読込: …
//   登録: …
//   読み飛ばし: …
//   登録できず: …
QString importSummary(const QString& heading, const ImportCounts& counts);

// A count with thousands separators and its unit ("1,234件").
QString countWithUnit(qint64 count, const QString& unit);

// The message an import shows when it ends, and its icon.
struct ImportClosing {
    QString text;
    MessageIcon icon = MessageIcon::Information;
};

// The closing of an import that read its file: what went wrong or was left
// out (details, empty when nothing was), a blank line, then the summary of
// the counts under the heading. Information without details, else
// troubleIcon.
ImportClosing importClosing(const QString& details, const QString& heading, const ImportCounts& counts,
                            MessageIcon troubleIcon);

} // namespace tesmarin
