/*
 * Helpers shared by the print tests: a plan holding only one patient's particulars, a
 * name-to-state snapshot of a filled report and the difference between two snapshots, a timer that
 * closes a modal dialog raised during an action, a filled sample simulation list, and PDF page
 * rasterising with a pixel comparison. changedObjects is built on fillState. pageImage runs the
 * external pdftoppm tool through runTool, then loads the PNG it wrote next to the given stem.
 */
#include "PrintTestSupport.h"

#include "PdfTools.h"
#include "print/PlanSheets.h"
#include "print/SimulationListSheet.h"
#include "print/screens/PlanSheet2022Print.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace tesmarin::test {

StoredPlan particularsOnly(const QString& chartNo) {
    StoredPlan plan;
    plan.PATIENT_NO = chartNo;
    plan.KDATE = QStringLiteral("20240401");
    // PDATE is given the same value as KDATE, so the two dates always agree in this plan.
    plan.PDATE = plan.KDATE;
    plan.CNT = 1;
    plan.COUNT = 1;
    plan.PATIENT_NM = QStringLiteral("見本　花子");
    plan.SEX = 2;
    plan.BIRTHDAY = QStringLiteral("19580615");
    return plan;
}

QHash<QString, QString> fillState(const Report& report) {
    QHash<QString, QString> state;
    for (const ReportObject* object : report.objects()) {
        QString value;
        switch (object->kind) {
        case ReportObjectKind::CheckBox:
            value = object->visible ? (object->checked ? QStringLiteral("checked") : QString())
                                    : QStringLiteral("hidden");
            break;
        case ReportObjectKind::Ellipse:
            // For ellipses visibility is the whole state: a hidden ellipse gives the same empty
            // string as a visible one gives nothing else, so "hidden" never appears for them.
            value = object->visible ? QStringLiteral("shown") : QString();
            break;
        case ReportObjectKind::Text:
            value = object->visible ? object->text : QStringLiteral("hidden");
            break;
        default:
            value = object->visible ? QString() : QStringLiteral("hidden");
            break;
        }
        // insert replaces an earlier entry, so when two objects share a name only the last one in
        // objects() order is kept.
        state.insert(object->name, value);
    }
    return state;
}

QHash<QString, QString> changedObjects(const Report& before, const Report& after) {
    const QHash<QString, QString> a = fillState(before);
    const QHash<QString, QString> b = fillState(after);
    QHash<QString, QString> changed;
    // Only keys of the later snapshot are walked, so an object present only before is never
    // reported. A new object whose state is "" equals the default empty value and is not reported
    // either.
    for (auto it = b.constBegin(); it != b.constEnd(); ++it) {
        if (a.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    }
    return changed;
}

bool closeModalDialogWhile(const char* className, const std::function<void()>& action,
                           const std::function<void(QWidget*)>& inspect) {
    bool seen = false;
    // The timer lives on the stack and is also the connection's context, so the lambda is
    // disconnected when the function returns.
    QTimer timer;
    QElapsedTimer clock;
    clock.start();
    timer.setInterval(20);
    // Polls every 20 ms, which only happens while the action spins an event loop (for example a
    // dialog's exec). An action that blocks without one never sees the timer fire.
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // The seen flag means only the first matching dialog is handed to inspect and rejected.
        if (modal != nullptr && modal->inherits(className) && !seen) {
            seen = true;
            if (inspect)
                inspect(modal);
            // Queued, so reject runs after this slot returns, inside the dialog's own event loop,
            // and its exec can return normally.
            QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
        }
        // A dialog that never comes must not hang the test run.
        if (!seen && modal != nullptr && clock.elapsed() > 20000)
            QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
    });
    timer.start();
    action();
    timer.stop();
    return seen;
}

QStringList filesIn(const QString& folder) {
    // Hidden files are included, and names are sorted so lists compare the same on every run.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

Report filledSimulationList(int rows) {
    ReportDataset dataset;
    // Fifteen columns LINE1 to LINE15, one for each value in a row below.
    for (int i = 1; i <= 15; ++i)
        dataset.columns.append(QStringLiteral("LINE%1").arg(i));
    // Chart numbers start at 2001 and count up. The third value is filled only when i is a
    // multiple of 7, e.g. rows 10 fills it for i = 0 and i = 7.
    for (int i = 0; i < rows; ++i)
        dataset.rows.append({QString::number(2001 + i), QStringLiteral("受診　者%1").arg(i + 1),
                             i % 7 == 0 ? QStringLiteral("54136015") : QString(), QStringLiteral("3割"),
                             QStringLiteral("糖尿病"), QStringLiteral("333"), QStringLiteral("10"),
                             QStringLiteral("225"), QStringLiteral("0"), QStringLiteral("120"),
                             QStringLiteral("1,480"), QStringLiteral("1,623"), QStringLiteral("1,430円"),
                             QStringLiteral("430円"), QString()});
    Report report = loadPrintTemplate(QStringLiteral("simulation_list.json"));
    fillSimulationList(report,
                       {QStringLiteral("令和06年04月"), QStringLiteral("1,200件"), QStringLiteral("1,180件"),
                        QStringLiteral("300件"), QStringLiteral("290件"), QStringLiteral("250件"),
                        QStringLiteral("対象患者リスト　全て   外来データ提供加算あり")},
                       {}, dataset);
    return report;
}

QImage pageImage(const QString& pdf, int page, const QString& stem, int resolution) {
    // -f and -l name the same page, and -singlefile makes pdftoppm write stem.png with no page
    // suffix, which is the file loaded below.
    const ToolRun run =
        runTool(QStringLiteral("pdftoppm"),
                {QStringLiteral("-r"), QString::number(resolution), QStringLiteral("-gray"),
                 QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                 QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, stem});
    // EXPECT rather than ASSERT, so the function still returns; a missing file gives a null image.
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
    return QImage(stem + QStringLiteral(".png"));
}

QString compatible(const QString& text) {
    // NFKC maps compatibility characters to their canonical equivalents, so extracted PDF text
    // compares equal to the source text.
    return text.normalized(QString::NormalizationForm_KC);
}

double differingShare(const QImage& a, const QImage& b) {
    // A null first image with equal sizes also yields 1, so a failed render never looks identical.
    if (a.size() != b.size() || a.isNull())
        return 1;
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 64)
                ++differing;
    return double(differing) / (double(a.width()) * a.height());
}

} // namespace tesmarin::test
