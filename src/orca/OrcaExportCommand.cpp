/*
 * Runs the orca-export command from the command line. It checks --month and --payer, drives one
 * receipt export and prints the outcome to the output stream instead of a window. While the export
 * runs, a scoped messenger sends every on-screen message to the error stream and answers every
 * question with no; the scope removes it again on any exit. The export's error flag is passed to
 * finishStatus both on the normal path and when a TesmarinError escapes.
 */
#include "orca/OrcaExportCommand.h"

#include "core/CommandArguments.h"
#include "core/Errors.h"
#include "core/Messenger.h"
#include "core/ProgramFolder.h"
#include "db/OrcaConnection.h"
#include "orca/OrcaReceiptExport.h"

#include <QDir>
#include <optional>

namespace tesmarin {

namespace {

// Messages meant for a screen go to the error stream.
class StreamMessenger : public Messenger {
public:
    explicit StreamMessenger(QTextStream& stream) : m_stream(stream) {}
    void show(const QString& title, const QString& text, MessageIcon) override {
        m_stream << title << ": " << text << Qt::endl;
    }
    // No one can answer a question at the command line, so every question gets false.
    bool ask(const QString&, const QString&) override { return false; }

private:
    QTextStream& m_stream;
};

// Installs the messenger for the life of the scope and clears it on destruction, also when an
// exception leaves the command. Copying is deleted so the clear happens once.
class MessengerScope {
public:
    explicit MessengerScope(Messenger* instance) { setMessenger(instance); }
    ~MessengerScope() { setMessenger(nullptr); }
    MessengerScope(const MessengerScope&) = delete;
    MessengerScope& operator=(const MessengerScope&) = delete;
};

} // namespace

int orcaExportCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    CommandArguments args(QStringLiteral("orca-export"), arguments);
    const QString month = args.take(QStringLiteral("--month"), QStringLiteral("診療年月（yyyymm）"))
                              .value_or(QString())
                              .trimmed();
    const std::optional<QString> payer = args.takeChoice(
        QStringLiteral("--payer"), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("6")});
    args.positional({});
    bool monthIsNumber = false;
    // toInt is used only to check that the month is all digits: "2024ab" fails here.
    month.toInt(&monthIsNumber);
    // The characters from the fifth on give the month of the year: "202413" gives 13 and is
    // refused below.
    const int monthOfYear = month.mid(4).toInt();
    // Each check runs only while args.ok() still holds, so only the first problem is reported.
    if (args.ok() && month.isEmpty())
        args.fail(QStringLiteral("--month で診療年月（yyyymm）を指定してください"));
    else if (args.ok() && (month.size() != 6 || !monthIsNumber || monthOfYear < 1 || monthOfYear > 12))
        args.fail(
            QStringLiteral("--month には診療年月を yyyymm の6桁で指定してください（指定: %1）").arg(month));
    if (args.ok() && !payer)
        args.fail(QStringLiteral("--payer で提出先を指定してください（1 社保、2 国保、6 後期高齢者）"));
    if (!args.ok())
        return args.refuse(
            err, QStringLiteral(
                     "tesmarin-admin orca-export --month 診療年月(yyyymm) --payer 1|2|6 [--home フォルダ]"));

    StreamMessenger messages(err);
    MessengerScope scope(&messages);
    // Starts as true so that an exception thrown before the export sets the flag still finishes
    // the status as failed.
    bool errorFlag = true;
    try {
        ProgramFolder::makeLogFolder();
        OrcaConnection dataModule;
        OrcaReceiptExport run(dataModule, OrcaSettings::load(),
                              QDir(ProgramFolder::logFolder()).filePath(QStringLiteral("ORCA.log")),
                              ProgramFolder::path());
        const OrcaRunResult result = run.exportMonthWithMessages(month, *payer);
        errorFlag = run.errorFlag();
        run.closeAccess();
        OrcaReceiptExport::finishStatus(errorFlag);
        // A failed connection returns 1 and prints nothing to out.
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
