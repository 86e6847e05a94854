/*
 * Implements two administration commands that render plan sheets to PDF. print-plan loads a stored
 * plan by patient number and creation date, while print-sample builds a sample plan. Both parse
 * their arguments with CommandArguments, check that a graphical application exists for fonts, pick
 * the sheet from the revision and the plan's COUNT through sheetOf, and hand off to writeSheet.
 * writeSheet reports cut text as a warning and the outcome on out or err. A written file returns
 * 0, most failures return 1, and print-plan returns 2 for an unusable revision.
 */
#include "print/PlanPrintCommands.h"

#include "core/AppSettings.h"
#include "core/CommandArguments.h"
#include "core/Errors.h"
#include "core/Settings.h"
#include "db/ClinicRecords.h"
#include "db/ClinicStores.h"
#include "db/Connections.h"
#include "plan/model/PlanRevision.h"
#include "print/PlanPdf.h"
#include "print/PlanPrintText.h"
#include "print/PlanSheets.h"
#include "print/SamplePlan.h"
#include "report/Report.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <optional>

namespace tesmarin {

namespace {

const QStringList revisions = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};

// Drawing text needs the graphical application object (fonts); the
// administration tool must create one.
bool canDraw(const QString& command, QTextStream& err) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
        return true;
    err << command << ": 帳票を描画できません (QGuiApplication がありません)" << Qt::endl;
    return false;
}

int writeSheet(const StoredPlan& plan, PlanSheet sheet, const QString& file, QTextStream& out,
               QTextStream& err, bool stampGrid = false, bool everyCircle = false) {
    QString error;
    bool written = false;
    QStringList cutText;
    // Errors thrown while filling or writing are caught and become the message printed below, so
    // the command reports instead of aborting.
    try {
        Report filled = filledPlanSheet(plan, sheet, stampGrid);
        if (everyCircle)
            showEveryCircle(filled);
        written = writePlanSheetPdf(filled, file, &error, &cutText);
    } catch (const TesmarinError& failure) {
        error = failure.message();
    }
    // The sheet is written all the same; the warning names what to shorten.
    if (!cutText.isEmpty())
        err << "警告: " << cutTextWarning(cutText) << Qt::endl;
    // A failure is printed after any cut-text warning and returns 1; on success the path is
    // printed with native separators and 0 is returned.
    if (!written) {
        err << "PDF を書き出せませんでした: " << error << Qt::endl;
        return 1;
    }
    out << "PDF を書き出しました: " << QDir::toNativeSeparators(file) << Qt::endl;
    return 0;
}

} // namespace

int printPlanCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    const QString command = QStringLiteral("print-plan");
    CommandArguments args(command, arguments);
    // value_or(QString()) turns a missing option into an empty text, which the checks below reject
    // with their own message.
    const QString patient =
        args.take(QStringLiteral("--patient"), QStringLiteral("カルテ番号")).value_or(QString()).trimmed();
    const QString kdate = args.take(QStringLiteral("--kdate"), QStringLiteral("作成日（yyyymmdd）"))
                              .value_or(QString())
                              .trimmed();
    const std::optional<QString> revisionChoice = args.takeChoice(QStringLiteral("--revision"), revisions);
    const std::optional<QString> pdf =
        args.take(QStringLiteral("--pdf"), QStringLiteral("PDF の出力先ファイル名"));
    args.positional({});
    // Each check runs only while args.ok(), so once one has failed the later ones add nothing.
    if (args.ok() && patient.isEmpty())
        args.fail(QStringLiteral("--patient でカルテ番号を指定してください"));
    if (args.ok() && kdate.isEmpty())
        args.fail(QStringLiteral("--kdate で計画書の作成日（yyyymmdd）を指定してください"));
    if (!args.ok())
        return args.refuse(
            err, QStringLiteral("tesmarin-admin print-plan --patient カルテ番号 --kdate 作成日(yyyymmdd) "
                                "[--revision 1|2|3] [--pdf ファイル] [--home フォルダ]"));
    // Without --revision the [Data] VERSION setting decides: a setting of 4 gives "4", which is
    // not in revisions and ends the command with 2.
    const QString revisionText =
        revisionChoice.value_or(QString::number(settings::readInt(settings::data::formRevision)));
    const std::optional<PlanRevision> revision = revisionOfVersion(revisionText.toInt());
    if (!revisions.contains(revisionText) || !revision) {
        err << command
            << ": 設定 [Data] VERSION には 1、2、3 のいずれかを指定してください（設定: " << revisionText
            << "）。--revision で様式を指定することもできます" << Qt::endl;
        return 2;
    }
    // Checked before any database is opened, so a missing GUI fails without touching the data.
    if (!canDraw(command, err))
        return 1;

    StoredPlan plan;
    try {
        // The connections and stores exist only inside this block; the plan that find was given is
        // used after they are gone.
        Connections dataModule;
        ClinicStores access(dataModule);
        plan.PATIENT_NO = patient;
        plan.KDATE = kdate;
        if (!access.plans.find(plan)) {
            err << "計画書がありません: 患者 " << patient << " 作成日 " << kdate << Qt::endl;
            return 1;
        }
    } catch (const TesmarinError& error) {
        err << error.message() << Qt::endl;
        return 1;
    }
    // Without --pdf the file name comes from planPdfPath and the plan's file stem.
    const QString file = pdf.value_or(planPdfPath(planFileStem(plan)));
    return writeSheet(plan, sheetOf(*revision, plan.COUNT), file, out, err);
}

int printSampleCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    const QString command = QStringLiteral("print-sample");
    CommandArguments args(command, arguments);
    const bool stampGrid = args.takeFlag(QStringLiteral("--stamp"));
    const bool everyCircle = args.takeFlag(QStringLiteral("--every-circle"));
    const std::optional<QString> revisionChoice = args.takeChoice(QStringLiteral("--revision"), revisions);
    const std::optional<QString> pdf =
        args.take(QStringLiteral("--pdf"), QStringLiteral("PDF の出力先ファイル名"));
    // --count is limited to 1-9999 and defaults to 1; the sample's count then chooses between the
    // first-visit and continuation sheets.
    const int count = args.takeNumber(QStringLiteral("--count"), 1, 9999).value_or(1);
    args.positional({});
    // Unlike print-plan, this command reads no setting: --revision and --pdf must both be given.
    if (args.ok() && !revisionChoice)
        args.fail(QStringLiteral("--revision で様式（1、2、3 のいずれか）を指定してください"));
    if (args.ok() && !pdf)
        args.fail(QStringLiteral("--pdf で PDF の出力先ファイル名を指定してください"));
    if (!args.ok())
        return args.refuse(err,
                           QStringLiteral("tesmarin-admin print-sample --revision 1|2|3 --pdf ファイル "
                                          "[--count 回数] [--stamp] [--every-circle] [--home フォルダ]"));
    // The choice is one of the revisions' numbers: parsed here, at the edge.
    const std::optional<PlanRevision> revision = revisionOfVersion(revisionChoice->toInt());
    // A missing GUI or an unknown revision ends this command with 1, not with 2 as in print-plan.
    if (!revision || !canDraw(command, err))
        return 1;
    const StoredPlan sample = samplePlan(count);
    // sample.COUNT rather than count goes to sheetOf, so the sheet follows the plan that
    // samplePlan built.
    return writeSheet(sample, sheetOf(*revision, sample.COUNT), *pdf, out, err, stampGrid, everyCircle);
}

} // namespace tesmarin
