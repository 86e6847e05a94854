#include "patients/ImportPatientsCommand.h"

#include "core/CommandArguments.h"
#include "core/Errors.h"
#include "db/Connections.h"
#include "db/SharedAccess.h"
#include "patients/PatientImport.h"

namespace tesmarin {

int importPatientsCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    CommandArguments args(QStringLiteral("import-patients"), arguments);
    args.positional({QStringLiteral("取り込むレセ電データ（UKE）のファイル")});
    if (!args.ok())
        return args.refuse(err, QStringLiteral("tesmarin-admin import-patients ファイル [--home フォルダ]"));
    try {
        Connections dataModule;
        SharedAccess access(dataModule);
        access.setUp();
        PatientImporter importer(*access.clinic(), *access.master());
        importer.setWaitingForOtherImport(waitingForOtherImportNotice(err));
        const PatientImportResult result = importer.importPatientFile(arguments.first());
        const QString message = patientImportMessage(result);
        if (result.opened)
            out << "患者基本データセット " << result.file << ": 読込 " << result.lines << " 行, レセプト "
                << result.receipts << " 件 (登録 " << result.stored << " 件, 置換 " << result.replaced
                << " 件, 読み飛ばし " << result.skipped << " 件, 登録できず " << result.refused << " 件)"
                << Qt::endl;
        if (!message.isEmpty())
            err << message << Qt::endl;
        // The last line says whether the import finished, and how far it got
        // when it did not.
        if (!result.complete()) {
            err << "中断: "
                << (result.opened ? QStringLiteral("登録できた患者 %1 件（ファイルの %2 行目まで）")
                                        .arg(result.stored + result.replaced)
                                        .arg(result.lines)
                                  : QStringLiteral("何も登録していません"))
                << Qt::endl;
            return 1;
        }
        out << "取込完了: レセプト " << result.receipts << " 件、読み飛ばし " << result.skipped
            << " 件、登録できず " << result.refused << " 件" << Qt::endl;
        return 0;
    } catch (const FileError& error) {
        // The settings file or another file of the program folder could not
        // be written (a full disk): not the database's fault.
        err << error.message() << Qt::endl;
        err << "中断: ファイルに書き込めないため、取込を途中で中止しました" << Qt::endl;
        return 1;
    } catch (const TesmarinError& error) {
        err << error.message() << Qt::endl;
        err << "中断: データベースのエラーのため、取込を途中で中止しました" << Qt::endl;
        return 1;
    }
}

} // namespace tesmarin
