/*
 * Counts the lines of a file that begin with a prefix, and builds the closing text of an import.
 * importClosing puts the lines of importSummary under any details and picks the icon from whether
 * details exist.
 */
#include "core/ImportSummary.h"

#include "core/TextHelpers.h"

#include <QFile>

namespace tesmarin {

qint64 countLinesStartingWith(const QString& path, const QByteArray& prefix) {
    QFile file(path);
    if (prefix.isEmpty() || !file.open(QIODevice::ReadOnly))
        return -1;
    qint64 count = 0;
    // The characters of the line read so far (up to the prefix's length);
    // -1 once the line can no longer begin with the prefix.
    qsizetype matched = 0;
    QByteArray chunk;
    // matched carries across the 1 MiB pieces, so a prefix split between two reads still counts.
    while (!(chunk = file.read(1 << 20)).isEmpty()) {
        for (const char c : std::as_const(chunk)) {
            // Either line end restarts matching, so CR LF restarts twice. With prefix "RE,", the
            // input "RE,1\r\nRX" counts 1, and at 'X' matched becomes -1.
            if (c == '\n' || c == '\r') {
                matched = 0;
            } else if (matched >= 0 && matched < prefix.size()) {
                if (c == prefix.at(matched)) {
                    if (++matched == prefix.size())
                        ++count;
                } else {
                    matched = -1;
                }
            }
        }
    }
    // A read error also ends the loop with an empty piece, so this check keeps a partial count
    // from being returned.
    if (file.error() != QFileDevice::NoError)
        return -1;
    return count;
}

QString importSummary(const QString& heading, const ImportCounts& counts) {
    return heading + QStringLiteral("\n読込: ") + counts.read + QStringLiteral("\n登録: ") + counts.stored +
           QStringLiteral("\n読み飛ばし: ") + counts.skipped + QStringLiteral("\n登録できず: ") +
           counts.refused;
}

QString countWithUnit(qint64 count, const QString& unit) {
    return groupDigits(count) + unit;
}

ImportClosing importClosing(const QString& details, const QString& heading, const ImportCounts& counts,
                            MessageIcon troubleIcon) {
    const QString summary = importSummary(heading, counts);
    if (details.isEmpty())
        return {summary, MessageIcon::Information};
    return {details + QStringLiteral("\n\n") + summary, troubleIcon};
}

} // namespace tesmarin
