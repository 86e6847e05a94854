/*
 * Resolves the workstation settings that the receipt code reads: the receipt folder (empty and
 * relative values are taken under the program folder), the path of a stored file in it, the form
 * revision and the maintenance flag.
 */
#include "receipts/ReceiptSettings.h"

#include "core/AppSettings.h"
#include "core/ProgramFolder.h"

#include <QDir>

namespace tesmarin {

QString receiptFolder() {
    const QString folder = settings::readText(settings::param::receiptFolder).trimmed();
    if (folder.isEmpty())
        return ProgramFolder::filePath(QStringLiteral("RECEIPT"));
    if (QDir::isRelativePath(folder))
        return ProgramFolder::filePath(folder);
    return folder;
}

QString storedReceiptFilePath(const QString& fileName) {
    QString folder = receiptFolder();
    // Trailing slashes are dropped so the join adds exactly one: "C:/rec/" and "C:/rec" both give
    // "C:/rec/<name>".
    while (folder.endsWith(QLatin1Char('/')) && folder.size() > 1)
        folder.chop(1);
    return folder + QLatin1Char('/') + fileName;
}

int simulationRevision() {
    const int revision = settings::readInt(settings::data::formRevision);
    // Any value other than 2 or 3 becomes 1.
    return revision == 2 || revision == 3 ? revision : 1;
}

bool maintenanceViewsEnabled() {
    return settings::readFlag(settings::param::maintenanceMode);
}

} // namespace tesmarin
