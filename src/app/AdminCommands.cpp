/*
 * Runs the tesmarin-admin command line. runAdmin strips every --home option from the arguments,
 * sets the program folder from them, and then either prints the help or finds the named command in
 * the table that adminCommands returns. It checks the account's group for that folder and passes
 * the remaining arguments, with the output and error streams, to the command's function. Each
 * command returns the process's exit code. load-master checks the kind against loadMasterUsages,
 * collects every argument problem before refusing, and then runs the matching MasterLoader call
 * inside one set of connections, reporting either the counts or how far it got.
 */
#include "app/AdminCommands.h"

#include "ProgramSynopsis.h"
#include "core/CommandArguments.h"
#include "core/Errors.h"
#include "core/GroupMembership.h"
#include "core/ProgramFolder.h"
#include "db/ClinicStores.h"
#include "db/Connections.h"
#include "db/Installation.h"
#include "db/MasterStore.h"
#include "db/SharedAccess.h"
#include "maintenance/BackupCommand.h"
#include "maintenance/MergeCommand.h"
#include "master/DefaultMaster.h"
#include "master/MasterLoader.h"
#include "orca/OrcaExportCommand.h"
#include "patients/ImportPatientsCommand.h"
#include "print/PlanPrintCommands.h"
#include "receipts/ReceiptCommands.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>

namespace tesmarin {

namespace {
// Refuses any positional argument. It lists what the installation created and what it kept, and it
// stops with 1 before the default master when the installation failed.
int initCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    CommandArguments args(QStringLiteral("init"), arguments);
    args.positional({});
    if (!args.ok())
        return args.refuse(err, QStringLiteral("tesmarin-admin init [--home フォルダ]"));
    const InstallationReport report = installProgramFolder();
    for (const QString& item : report.created)
        out << "作成: " << item << Qt::endl;
    for (const QString& item : report.kept)
        out << "既存: " << item << Qt::endl;
    if (!report.ok()) {
        err << report.error << Qt::endl;
        return 1;
    }
    // A new installation gets the master that ships with the program; a
    // master that holds rows already is left alone.
    const DefaultMasterReport master = loadDefaultMaster();
    for (const QString& item : master.loaded)
        out << "標準マスター: " << item << Qt::endl;
    if (!master.ok()) {
        err << master.error << Qt::endl;
        return 1;
    }
    out << "プログラムフォルダの準備ができました: " << ProgramFolder::path() << Qt::endl;
    return 0;
}

// Lines between two progress reports of load-master.
constexpr qint64 progressInterval = 10000;

// One kind of load-master: the name matched against the first argument, the argument text of its
// usage line, and what it loads.
struct LoadMasterUsage {
    const char* name;
    const char* arguments;
    const char* what;
};

// The order here is the order shown in the usage and in the list of kinds. A kind added here also
// needs its own branch in loadMasterCommand, because any kind without one falls into the final
// version branch.
constexpr LoadMasterUsage loadMasterUsages[] = {
    {"diseases", "ファイル --diabetes ファイル --hypertension ファイル --dyslipidaemia ファイル [--force]",
     "傷病名 (病名セット)"},
    {"modifiers", "ファイル", "修飾語 (修飾語セット)"},
    {"orca", "ファイル", "ORCA の診療行為マスター (ＯＲＣＡマスタセット)"},
    {"basic", "ファイル", "基本マスター S/Y/T/C (コメントマスタセット)"},
    {"omit", "ファイル", "除外情報"},
    {"phrases2022", "ファイル", "定型文 2022 (定型文作成)"},
    {"phrases2024", "ファイル", "定型文 2024 (定型文2024作成)"},
    {"version", "バージョン", "マスターバージョン (Version Set)"},
};

// Joins the names with "、", for example "diseases、modifiers、orca、…".
QString loadMasterKinds() {
    QStringList names;
    for (const LoadMasterUsage& usage : loadMasterUsages)
        names.append(QLatin1String(usage.name));
    return names.join(QStringLiteral("、"));
}

void printLoadMasterUsage(QTextStream& stream) {
    stream << "使い方: tesmarin-admin load-master 種類 ... [--home フォルダ]" << Qt::endl;
    for (const LoadMasterUsage& usage : loadMasterUsages)
        stream << "  load-master " << usage.name << " " << QString::fromUtf8(usage.arguments) << "   "
               << QString::fromUtf8(usage.what) << Qt::endl;
    stream << "  (diseases: 糖尿病・高血圧症・脂質異常症の病名の半分より多くが分類から外れる読み込みは "
              "--force を付けたときだけ行います)"
           << Qt::endl;
}

int loadMasterCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    // With no arguments, the message and the usage go to err and the exit code is 2; with --help
    // first, the usage goes to out and the exit code is 0.
    if (arguments.isEmpty() || arguments.first() == QLatin1String("--help")) {
        if (arguments.isEmpty())
            err << "tesmarin-admin load-master: 種類を指定してください（" << loadMasterKinds() << "）"
                << Qt::endl;
        printLoadMasterUsage(arguments.isEmpty() ? err : out);
        return arguments.isEmpty() ? 2 : 0;
    }
    const QString kind = arguments.first();
    CommandArguments args(QStringLiteral("load-master"), arguments.mid(1));
    QStringList listFiles;
    bool force = false;
    const auto usage =
        std::find_if(std::begin(loadMasterUsages), std::end(loadMasterUsages),
                     [&](const LoadMasterUsage& candidate) { return kind == QLatin1String(candidate.name); });
    // An unknown kind is only recorded as a failure, so the positional check below still runs and
    // every problem is refused together.
    if (usage == std::end(loadMasterUsages)) {
        args.fail(QStringLiteral("種類には %1 のいずれかを指定してください（指定: %2）")
                      .arg(loadMasterKinds(), kind));
    } else if (kind == QLatin1String("diseases")) {
        // Every one of the three options is required. A missing one records a failure and appends
        // an empty string, so listFiles always holds three entries in the order diabetes,
        // hypertension, dyslipidaemia, which is what at(0) to at(2) read below.
        for (const auto& [option, what] :
             {std::pair{"--diabetes", "糖尿病ファイル"}, std::pair{"--hypertension", "高血圧症ファイル"},
              std::pair{"--dyslipidaemia", "脂質異常症ファイル"}}) {
            const std::optional<QString> file =
                args.take(QLatin1String(option), QStringLiteral("ファイル名"));
            if (!file)
                args.fail(QLatin1String(option) + QStringLiteral(" で") + QString::fromUtf8(what) +
                          QStringLiteral("（病名コードの一覧）を指定してください"));
            listFiles.append(file.value_or(QString()));
        }
        force = args.takeFlag(QStringLiteral("--force"));
    }
    // This name appears only in messages about the one positional argument.
    const QString inputName = kind == QLatin1String("version")
                                  ? QStringLiteral("バージョン（空でない文字列）")
                                  : QStringLiteral("読み込むファイル");
    const QStringList rest = args.positional({inputName});
    // rest.first() is read only once args.ok() holds after the positional check. A version made
    // only of blanks is refused.
    if (args.ok() && kind == QLatin1String("version") && rest.first().trimmed().isEmpty())
        args.fail(QStringLiteral("バージョンには空でない文字列を指定してください"));
    if (!args.ok()) {
        // Without a known kind, the line points to --help; otherwise it shows that kind's own
        // arguments.
        const QString line = usage == std::end(loadMasterUsages)
                                 ? QStringLiteral("tesmarin-admin load-master 種類 ... (load-master --help)")
                                 : QStringLiteral("tesmarin-admin load-master ") + kind + QLatin1Char(' ') +
                                       QString::fromUtf8(usage->arguments) +
                                       QStringLiteral(" [--home フォルダ]");
        return args.refuse(err, line);
    }
    const QString input = rest.first();

    try {
        Connections dataModule;
        MasterStore master(dataModule);
        std::unique_ptr<ClinicStores> clinic;
        // Only phrases2022 opens the clinic stores; for every other kind the loader gets a null
        // clinic.
        if (kind == QLatin1String("phrases2022"))
            clinic = std::make_unique<ClinicStores>(dataModule);
        MasterLoader loader(master, clinic.get());
        // Called with the running line count; only multiples of 10000 are printed, for example
        // 10000 and 20000.
        loader.setProgress([&err](qint64 lines) {
            if (lines % progressInterval == 0)
                err << "処理中: " << lines << " 行" << Qt::endl;
        });

        MasterLoadResult result;
        QString title;
        if (kind == QLatin1String("diseases")) {
            title = QStringLiteral("病名セット");
            result = loader.loadDiseases(input, listFiles.at(0), listFiles.at(1), listFiles.at(2),
                                         force ? DiseaseKindLosses::Accept : DiseaseKindLosses::Refuse);
        } else if (kind == QLatin1String("modifiers")) {
            title = QStringLiteral("修飾語セット");
            result = loader.loadModifiers(input);
        } else if (kind == QLatin1String("orca")) {
            title = QStringLiteral("ＯＲＣＡマスタセット");
            result = loader.loadOrcaProcedures(input);
        } else if (kind == QLatin1String("basic")) {
            title = QStringLiteral("コメントマスタセット");
            result = loader.loadBasicMaster(input);
        } else if (kind == QLatin1String("omit")) {
            title = QStringLiteral("除外情報");
            result = loader.loadOmitCodes(input);
        } else if (kind == QLatin1String("phrases2022")) {
            title = QStringLiteral("定型文作成");
            result = loader.loadPhrases2022(input);
        } else if (kind == QLatin1String("phrases2024")) {
            title = QStringLiteral("定型文2024作成");
            result = loader.loadPhrases2024(input);
        } else {
            title = QStringLiteral("Version Set");
            result = loader.setMasterVersion(input);
        }

        // skippedLines can hold fewer lines than skipped counts. The rest is summed up, for
        // example 120 skipped with 100 lines kept prints "ほか 20 行".
        for (const QString& line : result.skippedLines)
            err << "読み飛ばし: " << line << Qt::endl;
        if (result.skipped > result.skippedLines.size())
            err << "読み飛ばし: ほか " << (result.skipped - result.skippedLines.size()) << " 行" << Qt::endl;
        for (const QString& warning : result.warnings)
            err << "警告: " << warning << Qt::endl;
        if (!result.ok()) {
            // The --force hint is shown only when the load was refused for moving disease codes
            // out of their kind.
            if (result.refusedForKindLosses)
                err << "分類を外してよい場合は --force を付けてもう一度実行してください" << Qt::endl;
            err << result.error << Qt::endl;
            // A failed load can have written rows already, so their number is reported before the
            // final line.
            if (result.written > 0)
                err << "登録済み: " << result.written << " 件 (それより前の行は登録されています)" << Qt::endl;
            // The last line says that the load stopped and how far it got.
            err << "中断: "
                << (result.written > 0 ? QStringLiteral("%1 件を登録しました（読込 %2 行）")
                                             .arg(result.written)
                                             .arg(result.lines)
                                       : QStringLiteral("何も登録していません"))
                << Qt::endl;
            return 1;
        }
        // Every line read is counted once.
        out << title << ": " << result.count << " 件 (読込 " << result.lines << " 行 = 登録 "
            << (result.written - result.replaced) << " 件 + 置換 " << result.replaced << " 件 + 対象外 "
            << result.leftOut << " 行 + 読み飛ばし " << result.skipped << " 行)" << Qt::endl;
        // What the disease load did to each kind's codes.
        for (const DiseaseKindChange& change : result.kindChanges)
            out << "分類 " << change.text() << Qt::endl;
        return 0;
    } catch (const FileError& caught) {
        // The settings file or another file of the program folder could not
        // be written (a full disk): not the database's fault.
        err << caught.message() << Qt::endl;
        err << "中断: ファイルに書き込めないため、登録を途中で中止しました" << Qt::endl;
        return 1;
    } catch (const TesmarinError& caught) {
        err << caught.message() << Qt::endl;
        err << "中断: データベースのエラーのため、登録を途中で中止しました" << Qt::endl;
        return 1;
    }
}

// Refuses any positional argument. setUp's report is printed step by step on out, and only the
// final verdict of an incomplete upgrade goes to err.
int upgradeCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    CommandArguments args(QStringLiteral("upgrade"), arguments);
    args.positional({});
    if (!args.ok())
        return args.refuse(err, QStringLiteral("tesmarin-admin upgrade [--home フォルダ]"));
    try {
        Connections dataModule;
        SharedAccess access(dataModule);
        const SchemaUpgradeReport report = access.setUp();
        for (const QString& step : report.changed)
            out << "追加: " << step << Qt::endl;
        for (const QString& step : report.doneElsewhere)
            out << "他の端末が追加済み: " << step << Qt::endl;
        for (const QString& step : report.failed)
            out << "失敗: " << step << Qt::endl;
        if (report.phrasesCopied > 0)
            out << "定型文をマスターから登録: " << report.phrasesCopied << " 件" << Qt::endl;
        if (report.phrasesCopiedElsewhere)
            out << "定型文は他の端末がマスターから登録済みです" << Qt::endl;
        if (report.phrasesFailed > 0)
            out << "定型文をマスターから登録できませんでした: " << report.phrasesFailed << " 件" << Qt::endl;
        // The last line says whether the database is complete.
        if (!report.complete()) {
            // Counts each failed step plus one for the phrases when any of them failed; for
            // example, 2 failed steps and 3 failed phrases give 3.
            err << "データベースを最新にできませんでした (失敗 "
                << report.failed.size() + (report.phrasesFailed > 0 ? 1 : 0)
                << " 件、詳細は Log/SYSTEM.log)。次回の起動時にもう一度更新します。" << Qt::endl;
            return 1;
        }
        // The database counts as just updated when the schema changed or phrases were copied;
        // otherwise it was already current.
        out << (report.schemaChanged() || report.phrasesCopied > 0 ? "データベースを最新にしました"
                                                                   : "データベースは最新です")
            << Qt::endl;
        return 0;
    } catch (const TesmarinError& error) {
        err << error.message() << Qt::endl;
        return 1;
    }
}
} // namespace

// The table of the commands: the name is matched exactly against the first remaining argument, the
// usage line is printed in the help in this order, and the function receives the arguments that
// follow the name.
QList<AdminCommand> adminCommands() {
    return {
        {QStringLiteral("init"),
         QStringLiteral("init [--home DIR]   databases, settings and Log folder of a new program folder"),
         initCommand},
        {QStringLiteral("upgrade"),
         QStringLiteral("upgrade [--home DIR]   brings the clinic database up to date"), upgradeCommand},
        {QStringLiteral("load-master"),
         QStringLiteral(
             "load-master KIND FILE [--home DIR]   loads a master file (diseases, modifiers, orca, "
             "basic, omit, phrases2022, phrases2024, version); load-master --help lists them"),
         loadMasterCommand},
        {QStringLiteral("print-plan"),
         QStringLiteral(
             "print-plan --patient NO --kdate YYYYMMDD [--revision 1|2|3] [--pdf FILE] [--home DIR]   "
             "writes the plan's sheet as a PDF"),
         printPlanCommand},
        {QStringLiteral("print-sample"),
         QStringLiteral(
             "print-sample --revision N --pdf FILE [--count N] [--stamp] [--every-circle] [--home DIR]   "
             "writes a sheet filled from the built-in example plan (--every-circle: with every "
             "circle drawn)"),
         printSampleCommand},
        {QStringLiteral("backup"),
         QStringLiteral(
             "backup [--kind 1|2] [--keep-all] [--home DIR]   backs up the clinic database, the settings and "
             "the programs (2: user, the default; 1: system), also to the second place PARAM/BACKUP2, then "
             "removes the back-ups outside the keeping rule (--keep-all: this one is never removed); exits 3 "
             "on a workstation whose database is on another computer, 4 when a part was not copied, 5 when "
             "the second place is missing or its copy failed"),
         backupCommand},
        {QStringLiteral("import-patients"),
         QStringLiteral(
             "import-patients FILE [--home DIR]   fills the patient table from a receipt file (UKE)"),
         importPatientsCommand},
        {QStringLiteral("merge"),
         QStringLiteral(
             "merge FOLDER [--all] [--home DIR]   lists the plans of another workstation's transfer "
             "copy (FOLDER/Sub_TESMARIN.FDB) that this database lacks; --all adds them after a "
             "system back-up"),
         mergeCommand},
        {QStringLiteral("import-receipts"),
         QStringLiteral("import-receipts FILE [--home DIR]   imports a month's receipt file (UKE) for the "
                        "fee-replacement simulation"),
         importReceiptsCommand},
        {QStringLiteral("simulate"),
         QStringLiteral(
             "simulate MONTH [--revision 1|2|3] [--data-add-on] [--filter 0-3] [--csv FILE] [--pdf FILE] "
             "[--home DIR]   writes the month's simulation list as CSV and/or as the printed list (PDF)"),
         simulateCommand},
        {QStringLiteral("simulate-year"),
         QStringLiteral(
             "simulate-year FROM TO [--revision 1|2|3] [--data-add-on] [--filter 0-3] [--min-months N] "
             "[--csv FILE] [--pdf FILE] [--home DIR]   writes the simulation summed up per month from FROM "
             "to TO (yyyymm) as CSV and/or as the printed summary with its chart (PDF)"),
         simulateYearCommand},
        {QStringLiteral("orca-export"),
         QStringLiteral("orca-export --month YYYYMM --payer 1|2|6 [--home DIR]   writes the month's receipt "
                        "file (社保 1, 国保 2, 後期高齢者 6) from the ORCA database into the program folder"),
         orcaExportCommand},
    };
}

int runAdmin(const QStringList& arguments, const QString& executableFolder, QTextStream& out,
             QTextStream& err) {
    QStringList rest;
    // Both "--home DIR" and "--home=DIR" are left out of what the commands see. A final --home
    // with no folder ends with 2 before the program folder is set.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--home")) {
            if (i + 1 >= arguments.size()) {
                err << "tesmarin-admin: --home の後にプログラムフォルダを指定してください" << Qt::endl;
                return 2;
            }
            ++i;
            continue;
        }
        if (arguments.at(i).startsWith(QLatin1String("--home=")))
            continue;
        rest.append(arguments.at(i));
    }
    ProgramFolder::setExecutableFolder(executableFolder);
    // The folder is resolved from the full arguments, --home included, and set before the help and
    // before any command runs.
    ProgramFolder::setPath(ProgramFolder::resolve(arguments, executableFolder));

    const QList<AdminCommand> commands = adminCommands();
    // The help goes to out in every case, but with no arguments at all the exit code is 2 rather
    // than 0.
    if (rest.isEmpty() || rest.first() == QLatin1String("--help") || rest.first() == QLatin1String("help")) {
        // The synopsis is the one of the manual page (docs/man).
        out << "使い方:" << Qt::endl;
        for (const char* line : synopsis::tesmarinAdmin)
            out << "  " << QString::fromUtf8(line) << Qt::endl;
        out << Qt::endl << "コマンド:" << Qt::endl;
        for (const AdminCommand& command : commands)
            out << "  " << command.usage << Qt::endl;
        out << Qt::endl << "詳しくは man 8 tesmarin-admin を見てください。" << Qt::endl;
        return rest.isEmpty() ? 2 : 0;
    }
    // The group check is made only after a known command is found, so the help and an unknown
    // command are answered without it.
    for (const AdminCommand& command : commands) {
        if (command.name != rest.first())
            continue;
        // Every command works in the program folder: an account outside its
        // group is told so rather than given the reasons the files give.
        if (const QString refusal = folderGroupRefusal(ProgramFolder::path()); !refusal.isEmpty()) {
            err << refusal << Qt::endl;
            return 1;
        }
        return command.run(rest.mid(1), out, err);
    }
    // An unknown command gets the list of valid names and exit code 2, the same code as the other
    // argument errors.
    QStringList names;
    for (const AdminCommand& command : commands)
        names.append(command.name);
    err << "tesmarin-admin: 知らないコマンドです: " << rest.first() << Qt::endl;
    err << "コマンドには " << names.join(QStringLiteral("、"))
        << " のいずれかを指定してください（一覧は tesmarin-admin --help）" << Qt::endl;
    return 2;
}

} // namespace tesmarin
