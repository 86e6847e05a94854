#pragma once

#include "core/ImportSummary.h"
#include "db/WorkerDatabases.h"
#include "ui/ImportProgress.h"
#include "ui/LongWorkRunner.h"

#include <QByteArray>
#include <QString>

namespace tesmarin {

// Runs an import of a receipt file as the runner's long work, beside the
// window, with connections of its own (WorkerDatabases): the receipts of
// the file, counted first (a quick pass over its bytes), give the panel its
// bar and the time remaining, and the importer reports the receipts read
// and its waits for other workstations through the work's control.
template <typename Importer, typename Result>
Result runReceiptFileImport(LongWorkRunner& runner, const QString& file,
                            Result (Importer::*import)(const QString& file)) {
    return runner.run([&file, import](WorkControl& control) {
        control.setTotal(countLinesStartingWith(file, QByteArrayLiteral("RE,")));
        WorkerDatabases databases;
        Importer importer(databases.clinic(), databases.master());
        reportImportProgress(importer, control);
        return (importer.*import)(file);
    });
}

} // namespace tesmarin
