/*
 * Runs the import-patients command. receiptFileImportCommand hands the shared database access and
 * the file to the lambda, which imports the file with PatientImporter and prints the counts when
 * the file opened. It then passes the message, the note on where the import stopped and the
 * completion text to endReceiptFileImportCommand, and returns that call's result.
 */
#include "patients/ImportPatientsCommand.h"

#include "db/SharedAccess.h"
#include "patients/PatientImport.h"

namespace tesmarin {

int importPatientsCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    return receiptFileImportCommand(
        QStringLiteral("import-patients"), arguments, err, [&](SharedAccess& access, const QString& file) {
            PatientImporter importer(*access.clinic(), *access.master());
            importer.setWaitingForOtherImport(waitingForOtherImportNotice(err));
            const PatientImportResult result = importer.importPatientFile(file);
            if (result.opened)
                out << "患者基本データセット " << result.file << ": 読込 " << result.lines << " 行, レセプト "
                    << result.receipts << " 件 (登録 " << result.stored << " 件, 置換 " << result.replaced
                    << " 件, 読み飛ばし " << result.skipped << " 件, 登録できず " << result.refused << " 件)"
                    << Qt::endl;
            QString stopped;
            // Stays empty after a complete import. Otherwise, if the file opened, it counts new
            // and replaced patients together: stored 5 and replaced 2 give "登録できた患者 7 件".
            if (!result.complete())
                stopped = result.opened ? QStringLiteral("登録できた患者 %1 件（ファイルの %2 行目まで）")
                                              .arg(result.stored + result.replaced)
                                              .arg(result.lines)
                                        : QStringLiteral("何も登録していません");
            return endReceiptFileImportCommand(
                out, err, patientImportMessage(result), stopped,
                QStringLiteral("取込完了: レセプト %1 件、読み飛ばし %2 件、登録できず %3 件")
                    .arg(result.receipts)
                    .arg(result.skipped)
                    .arg(result.refused));
        });
}

} // namespace tesmarin
