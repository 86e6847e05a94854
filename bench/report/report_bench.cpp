// Fills 50 sheets of the 2024 revision (first-visit and continuation sheets
// in turn, from the example plan with a different patient each) and draws
// them into one PDF file; reports the time per sheet. The filling is timed
// too: it is what a batch print repeats for every patient.

#include "core/ProgramFolder.h"
#include "db/ClinicRecords.h"
#include "print/PlanSheets.h"
#include "print/SamplePlan.h"
#include "report/Report.h"
#include "report/ReportOutput.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <list>

namespace {

constexpr int kSheets = 50;

QString& outputFolder() {
    static QString folder;
    return folder;
}

// 50 filled sheets; the list keeps every report where it was made.
std::list<tesmarin::Report> fillSheets() {
    std::list<tesmarin::Report> sheets;
    for (int i = 0; i < kSheets; ++i) {
        const bool first = i % 2 == 0;
        tesmarin::TTESMARIN plan = tesmarin::samplePlan(first ? 1 : i + 1);
        plan.PATIENT_NO = QStringLiteral("%1").arg(10000 + i, 10, 10, QLatin1Char('0'));
        plan.PATIENT_NM = QStringLiteral("見本　患者%1").arg(i + 1);
        sheets.push_back(tesmarin::loadPlanSheet(first ? tesmarin::PlanSheet::First2024
                                                       : tesmarin::PlanSheet::Continuation2024));
        tesmarin::Report& sheet = sheets.back();
        tesmarin::hideStampGrid(sheet);
        const tesmarin::PlanFillOptions options = tesmarin::planFillOptionsFromSettings(plan.COUNT, 1);
        if (first)
            tesmarin::fillPlan2024First(sheet, plan, options);
        else
            tesmarin::fillPlan2024Continuation(sheet, plan, options);
    }
    return sheets;
}

void BM_Fifty2024SheetsIntoOnePdf(benchmark::State& state) {
    const QString file = QDir(outputFolder()).filePath(QStringLiteral("sheets.pdf"));
    for (auto _ : state) {
        const std::list<tesmarin::Report> sheets = fillSheets();
        QList<const tesmarin::Report*> pages;
        for (const tesmarin::Report& sheet : sheets)
            pages.append(&sheet);
        tesmarin::PdfSettings settings;
        settings.title = QStringLiteral("生活習慣病　療養計画書");
        QString error;
        if (!tesmarin::exportReportsPdf(pages, file, settings, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
    }
    state.counters["sheets"] = kSheets;
    state.counters["s_per_sheet"] = benchmark::Counter(
        kSheets, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["pdf_kB"] = static_cast<double>(QFileInfo(file).size()) / 1024.0;
}
BENCHMARK(BM_Fifty2024SheetsIntoOnePdf)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir folder;
    outputFolder() = folder.path();
    // The fill reads the settings file of the program folder (PARAM/KBN3).
    tesmarin::ProgramFolder::setPath(folder.path());

    // One plain measurement first, printed as the time per sheet.
    {
        QElapsedTimer timer;
        timer.start();
        const std::list<tesmarin::Report> sheets = fillSheets();
        const qint64 filled = timer.nsecsElapsed();
        QList<const tesmarin::Report*> pages;
        for (const tesmarin::Report& sheet : sheets)
            pages.append(&sheet);
        const QString file = QDir(folder.path()).filePath(QStringLiteral("first-run.pdf"));
        tesmarin::exportReportsPdf(pages, file, tesmarin::PdfSettings{});
        const qint64 total = timer.nsecsElapsed();
        std::printf("%d sheets of 2024 into one PDF (first run, fonts loading included): %.1f ms per sheet "
                    "(fill %.2f ms, draw and write %.1f ms), %lld kB\n",
                    kSheets, total / 1e6 / kSheets, filled / 1e6 / kSheets, (total - filled) / 1e6 / kSheets,
                    static_cast<long long>(QFileInfo(file).size() / 1024));
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
