#include "receipts/ReceiptSettings.h"

#include "core/ProgramFolder.h"
#include "core/Settings.h"

#include <QDir>

namespace tesmarin {

QString receiptFolder() {
    const QString folder = IFReadIniStr(QStringLiteral("PARAM"), QStringLiteral("RECEIPT")).trimmed();
    if (folder.isEmpty())
        return ProgramFolder::filePath(QStringLiteral("RECEIPT"));
    if (QDir::isRelativePath(folder))
        return ProgramFolder::filePath(folder);
    return folder;
}

QString storedReceiptFilePath(const QString& fileName) {
    QString folder = receiptFolder();
    while (folder.endsWith(QLatin1Char('/')) && folder.size() > 1)
        folder.chop(1);
    return folder + QLatin1Char('/') + fileName;
}

int simulationRevision() {
    const int revision = readIniInt(QStringLiteral("Data"), QStringLiteral("VERSION"), 1);
    return revision == 2 || revision == 3 ? revision : 1;
}

bool maintenanceViewsEnabled() {
    return IFReadIniStr(QStringLiteral("PARAM"), QStringLiteral("DELETE")).trimmed() == QLatin1String("1");
}

} // namespace tesmarin
