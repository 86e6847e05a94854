/*
 * Runs the "print-plan" and "print-sample" commands. Each parses "--name value" options, checks
 * the revision, makes sure text can be drawn, then passes a plan to writeSheet. print-plan reads
 * its plan from the clinic database; print-sample builds one with samplePlan. writeSheet fills the
 * sheet and writes it as PDF. Exit codes are 2 for bad arguments, 1 for a failure to read or draw,
 * and 0 when the PDF is written.
 */
#include "print/PrintCommands.h"

#include "core/AppSettings.h"
#include "core/Errors.h"
#include "core/Settings.h"
#include "db/ClinicRecords.h"
#include "db/DataModule.h"
#include "db/FBDataAccess.h"
#include "print/PlanPdf.h"
#include "print/PlanPrintText.h"
#include "print/PlanSheets.h"
#include "print/PrintJob.h"
#include "print/SamplePlan.h"
#include "report/Report.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QHash>

namespace tesmarin {

namespace {

// Options "--name value"; false with a message for anything else.
bool parseOptions(const QString& command, const QStringList& arguments, const QStringList& known,
                  QHash<QString, QString>& values, QTextStream& err) {
    // Every known name takes the next argument as its value, even one starting with "--". A
    // repeated name keeps its last value: "--pdf a.pdf --pdf b.pdf" gives b.pdf. A value with no
    // name before it counts as an unexpected argument.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& name = arguments.at(i);
        if (!known.contains(name)) {
            err << command << ": unexpected argument " << name << Qt::endl;
            return false;
        }
        if (i + 1 >= arguments.size()) {
            err << command << ": " << name << " needs a value" << Qt::endl;
            return false;
        }
        values.insert(name, arguments.at(++i));
    }
    return true;
}

bool parseRevision(const QString& command, const QString& text, int& revision, QTextStream& err) {
    bool ok = false;
    // Surrounding spaces are allowed, so " 2 " is read as 2; "4", "0" and "x" fail. revision is
    // written even when the text is rejected.
    revision = text.trimmed().toInt(&ok);
    if (!ok || revision < 1 || revision > 3) {
        err << command << ": --revision must be 1, 2 or 3" << Qt::endl;
        return false;
    }
    return true;
}

// Drawing text needs the graphical application object (fonts); the
// administration tool must create one.
bool canDraw(const QString& command, QTextStream& err) {
    // Only the application object's type is checked; a plain QCoreApplication fails this test.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
        return true;
    err << command << ": 帳票を描画できません (QGuiApplication がありません)" << Qt::endl;
    return false;
}

int writeSheet(const TTESMARIN& plan, int revision, const QString& file, QTextStream& out, QTextStream& err,
               bool stampGrid = false, bool everyCircle = false) {
    QString error;
    bool written = false;
    QStringList cutText;
    // A TesmarinError thrown while filling or writing becomes the error text and leaves written
    // false. Other exception types pass through to the caller.
    try {
        Report sheet = filledPlanSheet(plan, revision, stampGrid);
        if (everyCircle)
            showEveryCircle(sheet);
        written = writePlanSheetPdf(sheet, file, &error, &cutText);
    } catch (const TesmarinError& failure) {
        error = failure.message();
    }
    // The sheet is written all the same; the warning names what to shorten.
    if (!cutText.isEmpty())
        err << "警告: " << cutTextWarning(cutText) << Qt::endl;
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
    QHash<QString, QString> options;
    if (!parseOptions(command, arguments,
                      {QStringLiteral("--patient"), QStringLiteral("--kdate"), QStringLiteral("--revision"),
                       QStringLiteral("--pdf")},
                      options, err))
        return 2;
    const QString patient = options.value(QStringLiteral("--patient")).trimmed();
    const QString kdate = options.value(QStringLiteral("--kdate")).trimmed();
    // Both keys of a stored plan are required; no other value of them is checked here.
    if (patient.isEmpty() || kdate.isEmpty()) {
        err << command << ": --patient NO and --kdate YYYYMMDD are needed" << Qt::endl;
        return 2;
    }
    int revision = 0;
    // Without --revision the revision stored in the settings is used. It goes through the same 1
    // to 3 check, so a bad stored value also ends with 2.
    const QString revisionText = options.contains(QStringLiteral("--revision"))
                                     ? options.value(QStringLiteral("--revision"))
                                     : QString::number(settings::readInt(settings::data::VERSION));
    if (!parseRevision(command, revisionText, revision, err))
        return 2;
    // Checked before the database is opened, so a tool that cannot draw never reads a plan.
    if (!canDraw(command, err))
        return 1;

    TTESMARIN plan;
    try {
        // The data module and access object live only inside the try block; the plan is filled in
        // place and outlives them.
        TDataModule1 dataModule;
        TFBDataAccess access(dataModule);
        // PATIENT_NO and KDATE are the keys IFGetTesmarin looks up; the other fields come from the
        // stored record.
        plan.PATIENT_NO = patient;
        plan.KDATE = kdate;
        if (!access.IFGetTesmarin(plan)) {
            err << "計画書がありません: 患者 " << patient << " 作成日 " << kdate << Qt::endl;
            return 1;
        }
    } catch (const TesmarinError& error) {
        err << error.message() << Qt::endl;
        return 1;
    }
    // Without --pdf, the file path is built from the plan's own file stem.
    const QString file = options.contains(QStringLiteral("--pdf")) ? options.value(QStringLiteral("--pdf"))
                                                                   : planPdfPath(planFileStem(plan));
    return writeSheet(plan, revision, file, out, err);
}

int printSampleCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    const QString command = QStringLiteral("print-sample");
    QStringList rest = arguments;
    // The two flags take no value, so every copy of them is removed, wherever it stands, before
    // parseOptions sees the rest.
    const bool stampGrid = rest.removeAll(QStringLiteral("--stamp")) > 0;
    const bool everyCircle = rest.removeAll(QStringLiteral("--every-circle")) > 0;
    QHash<QString, QString> options;
    if (!parseOptions(command, rest,
                      {QStringLiteral("--revision"), QStringLiteral("--pdf"), QStringLiteral("--count")},
                      options, err))
        return 2;
    // --revision only has to be present here, because its value is checked next. --pdf must be
    // present and not empty.
    if (!options.contains(QStringLiteral("--revision")) || options.value(QStringLiteral("--pdf")).isEmpty()) {
        err << command << ": --revision N and --pdf FILE are needed" << Qt::endl;
        return 2;
    }
    int revision = 0;
    if (!parseRevision(command, options.value(QStringLiteral("--revision")), revision, err))
        return 2;
    int count = 1;
    // --count has no upper bound; without it the sample is a first plan (1).
    if (options.contains(QStringLiteral("--count"))) {
        bool ok = false;
        count = options.value(QStringLiteral("--count")).toInt(&ok);
        if (!ok || count < 1) {
            err << command << ": --count must be a number from 1" << Qt::endl;
            return 2;
        }
    }
    // Checked after every argument, so bad arguments give 2 even where nothing can be drawn.
    if (!canDraw(command, err))
        return 1;
    return writeSheet(samplePlan(count), revision, options.value(QStringLiteral("--pdf")), out, err,
                      stampGrid, everyCircle);
}

} // namespace tesmarin
