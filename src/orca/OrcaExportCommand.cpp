#include "orca/OrcaExportCommand.h"

#include "core/Errors.h"
#include "core/Messenger.h"
#include "core/ProgramFolder.h"
#include "db/OrcaDataModule.h"
#include "orca/OrcaReceiptExport.h"

#include <QDir>

namespace tesmarin {

namespace {

// Messages meant for a screen go to the error stream.
class StreamMessenger : public Messenger {
public:
    explicit StreamMessenger(QTextStream& stream) : m_stream(stream) {}
    void show(const QString& title, const QString& text, MessageIcon) override {
        m_stream << title << ": " << text << Qt::endl;
    }
    bool ask(const QString&, const QString&) override { return false; }

private:
    QTextStream& m_stream;
};

class MessengerScope {
public:
    explicit MessengerScope(Messenger* instance) { setMessenger(instance); }
    ~MessengerScope() { setMessenger(nullptr); }
    MessengerScope(const MessengerScope&) = delete;
    MessengerScope& operator=(const MessengerScope&) = delete;
};

int usage(QTextStream& err) {
    err << "usage: tesmarin-admin orca-export --month YYYYMM --payer 1|2|6 [--home DIR]" << Qt::endl;
    return 2;
}

} // namespace

int orcaExportCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    QString month;
    QString payer;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if ((argument == QLatin1String("--month") || argument == QLatin1String("--payer")) &&
            i + 1 < arguments.size()) {
            (argument == QLatin1String("--month") ? month : payer) = arguments.at(++i).trimmed();
        } else {
            return usage(err);
        }
    }
    bool monthIsNumber = false;
    month.toInt(&monthIsNumber);
    const int monthOfYear = month.mid(4).toInt();
    if (month.size() != 6 || !monthIsNumber || monthOfYear < 1 || monthOfYear > 12 ||
        orcaFileLetter(payer).isEmpty())
        return usage(err);

    StreamMessenger messages(err);
    MessengerScope scope(&messages);
    bool errorFlag = true;
    try {
        ProgramFolder::makeLogFolder();
        TDMDB dataModule;
        OrcaReceiptExport run(dataModule, OrcaSettings::load(),
                              QDir(ProgramFolder::logFolder()).filePath(QStringLiteral("ORCA.log")),
                              ProgramFolder::path());
        const OrcaRunResult result = run.OrcaSet(month, payer);
        errorFlag = run.errorFlag();
        run.closeAccess();
        OrcaReceiptExport::finishStatus(errorFlag);
        if (!result.connected)
            return 1;
        for (const QString& warning : result.warnings)
            out << "警告: " << warning << Qt::endl;
        if (result.fileWritten)
            out << "ファイル: " << QDir::toNativeSeparators(result.file) << Qt::endl;
        else
            out << "対象となるレセプトデータがありません (ファイルは作成していません)" << Qt::endl;
        out << "件数: " << result.count << Qt::endl;
        return 0;
    } catch (const TesmarinError& error) {
        err << error.message() << Qt::endl;
        try {
            OrcaReceiptExport::finishStatus(errorFlag);
        } catch (const FileError&) {
            // the settings file itself cannot be written; already reported
        }
        return 1;
    }
}

} // namespace tesmarin
