// Fills 50 sheets of the 2024 revision (first-visit and continuation sheets
// in turn, from the example plan with a different patient each) and draws
// them into one PDF file; reports the time per sheet. The filling is timed
// too: it is what a batch print repeats for every patient. The reference of
// the sheets is the same objects drawn into a PDF with QPainter::drawText in
// their boxes, without the report engine's text fitting.
//
// Then the simulation list of 1,305 marked rows as "印刷" of the list screen
// does it: the report table refilled, read back, the list filled and laid
// out into the print preview's page set, timed up to the preview showing its
// first page. Its reference is the bare work on the same rows: one prepared
// insert per row in one transaction, one select, and every cell drawn with
// QPainter::drawText into a page of pictures.
//
//   bench/report/tesmarin_bench_report [--list-runs=N] [--sheet-runs=N] [--keep-pdfs=DIR]
//                                      [Google Benchmark options]
//
// --keep-pdfs writes the 50 sheets (sheets.pdf), the filled list (list.pdf)
// and a set of 2022 sheets whose columns vary from sheet to sheet
// (sheets2022.pdf) into DIR, with the clock fixed, so that the output of two
// builds can be compared.
// (--benchmark_filter=NONE leaves out the Google Benchmark part.)

#include "core/AppSettings.h"
#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "db/ClinicRecords.h"
#include "db/Installation.h"
#include "print/ListReportRows.h"
#include "print/PlanSheets.h"
#include "print/SamplePlan.h"
#include "print/screens/PlanSheet2022Print.h"
#include "report/Report.h"
#include "report/ReportFonts.h"
#include "report/ReportPainter.h"
#include "report/screens/ReportOutput.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <list>
#include <memory>

namespace {

// Number of sheets that fillSheets makes. It is also the divisor for every per-sheet figure
// printed and for the s_per_sheet counter.
constexpr int kSheets = 50;

// Where --keep-pdfs puts the PDF files; empty: nowhere.
QString& keptPdfFolder() {
    // A function-local static lets main set it once while reading the arguments, and every later
    // reader sees that value. It stays empty unless --keep-pdfs is given, and every use is guarded
    // by isEmpty().
    static QString folder;
    return folder;
}

// Folder for the timed PDFs (sheets.pdf, bare.pdf). main sets it to a temporary folder before
// measureSheets and the Google Benchmark run, which both build their file paths from it.
QString& outputFolder() {
    static QString folder;
    return folder;
}

// 50 filled sheets; the list keeps every report where it was made.
std::list<tesmarin::Report> fillSheets() {
    // Callers take pointers to the reports in the returned list. std::list never relocates its
    // elements, so those pointers stay valid for as long as the list lives.
    std::list<tesmarin::Report> sheets;
    for (int i = 0; i < kSheets; ++i) {
        // Even indices become first-visit sheets and odd ones continuation sheets. That gives 25
        // of each: i = 0, 2, …, 48 and i = 1, 3, …, 49.
        const bool first = i % 2 == 0;
        // Every first-visit sheet is filled from samplePlan(1). A continuation sheet uses
        // samplePlan(i + 1), so i = 3 uses plan 4, and the continuation plans run 2, 4, …, 50.
        tesmarin::StoredPlan plan = tesmarin::samplePlan(first ? 1 : i + 1);
        // The patient number is zero-padded to 10 digits. For example, i = 7 gives 10007, which
        // prints as "0000010007".
        plan.PATIENT_NO = QStringLiteral("%1").arg(10000 + i, 10, 10, QLatin1Char('0'));
        plan.PATIENT_NM = QStringLiteral("見本　患者%1").arg(i + 1);
        // The layout is appended first, and then it is hidden and filled where it already sits in
        // the list.
        sheets.push_back(tesmarin::loadPlanSheet(first ? tesmarin::PlanSheet::First2024
                                                       : tesmarin::PlanSheet::Continuation2024));
        // This reference stays valid while later sheets are appended, because std::list elements
        // do not move.
        tesmarin::Report& sheet = sheets.back();
        tesmarin::hideStampGrid(sheet);
        // The options are read from the settings of the current program folder. The program folder
        // path must therefore be set before fillSheets runs, which main does before every call.
        const tesmarin::PlanFillOptions options = tesmarin::planFillOptionsFromSettings(plan.COUNT, 1);
        if (first)
            tesmarin::fillPlan2024First(sheet, plan, options);
        else
            tesmarin::fillPlan2024Continuation(sheet, plan, options);
    }
    return sheets;
}

// 2022 sheets for comparing the output of two builds: every column the sheet
// prints is set on some sheets and left empty on others, and every choice
// takes each of its values somewhere in the set.
std::list<tesmarin::Report> fill2022Sheets() {
    using tesmarin::StoredPlan;
    // These are pointers to QString members, so one loop can blank or set every text column. There
    // are 43 of them. Their order matters: the counter n walks through this list and then carries
    // on into the choices.
    static const std::initializer_list<QString StoredPlan::*> texts = {&StoredPlan::SINCHO,
                                                                       &StoredPlan::TAIJYU1,
                                                                       &StoredPlan::TAIJYU2,
                                                                       &StoredPlan::HUKUI1,
                                                                       &StoredPlan::HUKUI2,
                                                                       &StoredPlan::SYUSYUKU1,
                                                                       &StoredPlan::KAKUCHO1,
                                                                       &StoredPlan::SYUSYUKU2,
                                                                       &StoredPlan::KAKUCHO2,
                                                                       &StoredPlan::ETC,
                                                                       &StoredPlan::KTIME,
                                                                       &StoredPlan::KETTO,
                                                                       &StoredPlan::HBA1C1,
                                                                       &StoredPlan::HBA1C2,
                                                                       &StoredPlan::SOKORE,
                                                                       &StoredPlan::CHUSEI,
                                                                       &StoredPlan::HDL,
                                                                       &StoredPlan::LDL,
                                                                       &StoredPlan::ETC2,
                                                                       &StoredPlan::SHOKUJI4_KOMOKU,
                                                                       &StoredPlan::SHOKUJI5_KOMOKU,
                                                                       &StoredPlan::SHOKUJI6_ETC,
                                                                       &StoredPlan::SHOKUJI9_NAIYO,
                                                                       &StoredPlan::SHOKUJI10_ETC,
                                                                       &StoredPlan::TANTO_NM,
                                                                       &StoredPlan::UNDO1_KND_NAIYO,
                                                                       &StoredPlan::UNDO1_TIME_NAIYO,
                                                                       &StoredPlan::UNDO1_HIND_NAIYO,
                                                                       &StoredPlan::UNDO1_KYOD_HAKU,
                                                                       &StoredPlan::UNDO1_KYOD_NAIYO,
                                                                       &StoredPlan::UNDO2_ZOKA_NAIYO,
                                                                       &StoredPlan::UNDO3_NAIYO,
                                                                       &StoredPlan::TANTO_NM2,
                                                                       &StoredPlan::TANTO_NM3,
                                                                       &StoredPlan::SONOTA6_NAIYO,
                                                                       &StoredPlan::TANTO_NM4,
                                                                       &StoredPlan::TANTO_NM5,
                                                                       &StoredPlan::MONDAITEN,
                                                                       &StoredPlan::RIYOJYOKYO,
                                                                       &StoredPlan::DR_NM,
                                                                       &StoredPlan::DR_NM2,
                                                                       &StoredPlan::TASSEI,
                                                                       &StoredPlan::KODO};
    // These are the 54 integer columns. Each one receives (i + n) % 3, with n starting at 43 where
    // the text loop stopped. For i = 0 that gives 1 for the first choice, 2 for the next and 0 for
    // the third, and so on.
    static const std::initializer_list<int StoredPlan::*> choices = {
        &StoredPlan::SEX,          &StoredPlan::SYUBYO1,      &StoredPlan::SYUBYO2,
        &StoredPlan::SYUBYO3,      &StoredPlan::EIYO,         &StoredPlan::UNDOHUKA,
        &StoredPlan::KUHUKU,       &StoredPlan::ZUIJI,        &StoredPlan::SYOKUGO,
        &StoredPlan::MONSIN1,      &StoredPlan::MONSIN2,      &StoredPlan::MONSIN3,
        &StoredPlan::MONSIN4,      &StoredPlan::MONSIN5,      &StoredPlan::SHOKUJI1,
        &StoredPlan::SHOKUJI2,     &StoredPlan::SHOKUJI3,     &StoredPlan::SHOKUJI4,
        &StoredPlan::SHOKUJI4_KBN, &StoredPlan::SHOKUJI4_KIS, &StoredPlan::SHOKUJI5,
        &StoredPlan::SHOKUJI5_KBN, &StoredPlan::SHOKUJI5_KIS, &StoredPlan::SHOKUJI6,
        &StoredPlan::SHOKUJI7,     &StoredPlan::SHOKUJI7_ASA, &StoredPlan::SHOKUJI7_HIRU,
        &StoredPlan::SHOKUJI7_YU,  &StoredPlan::SHOKUJI8,     &StoredPlan::SHOKUJI9,
        &StoredPlan::SHOKUJI10,    &StoredPlan::UNDO1_KND,    &StoredPlan::UNDO1_TIME,
        &StoredPlan::UNDO1_HIND,   &StoredPlan::UNDO1_KYOD,   &StoredPlan::UNDO2_ZOKA,
        &StoredPlan::TABAKO1,      &StoredPlan::TABAKO2,      &StoredPlan::TABAKO3,
        &StoredPlan::SONOTA1,      &StoredPlan::SONOTA2,      &StoredPlan::SONOTA3,
        &StoredPlan::SONOTA3_KBN,  &StoredPlan::SONOTA3_KBN2, &StoredPlan::SONOTA4,
        &StoredPlan::SONOTA5_KBN,  &StoredPlan::SONOTA5_KBN2, &StoredPlan::SONOTA5_KBN3,
        &StoredPlan::SONOTA5_KBN4, &StoredPlan::HUKUYAKU,     &StoredPlan::HUKUYAKU2,
        &StoredPlan::TOKUTEI1,     &StoredPlan::TOKUTEI2,     &StoredPlan::DOUI};
    std::list<tesmarin::Report> sheets;
    // Twelve is a multiple of both 3 and 4. So every cycle completes evenly across the set: the
    // birthday cycle, the text blanking, the choice values and the i % 4 argument.
    constexpr int k2022Sheets = 12;
    for (int i = 0; i < k2022Sheets; ++i) {
        StoredPlan plan = tesmarin::samplePlan(i + 1);
        plan.PATIENT_NM = QStringLiteral("見本　患者%1").arg(i + 1);
        // The appended day part is i + 10, which runs from 10 to 21, so it is always two digits
        // long.
        plan.KDATE = QStringLiteral("202203%1").arg(i + 10);
        // The birthday cycles through three cases. The empty one falls on i = 1, 4, 7 and 10.
        plan.BIRTHDAY = i % 3 == 0   ? QStringLiteral("19330210")
                        : i % 3 == 1 ? QString()
                                     : QStringLiteral("19890115");
        // n counts across both loops, so the column offsets keep shifting from one loop to the
        // next instead of restarting at 0.
        int n = 0;
        for (QString StoredPlan::*text : texts) {
            // The test uses n before the increment, and the label uses n after it. Text k is
            // blanked when (i + k) % 4 == 0, which happens on 3 of the 12 sheets. Otherwise an
            // empty sample value becomes the label numbered k + 1, and a non-empty value is kept.
            if ((i + n++) % 4 == 0)
                plan.*text = QString();
            else if ((plan.*text).isEmpty())
                plan.*text = QStringLiteral(" 値%1 ").arg(n);
        }
        // Choice j gets (i + 43 + j) % 3. Across 12 sheets, each choice takes each of the values
        // 0, 1 and 2 on 4 sheets.
        for (int StoredPlan::*choice : choices)
            plan.*choice = (i + n++) % 3;
        sheets.push_back(tesmarin::loadPlanSheet(tesmarin::PlanSheet::Sheet2022));
        // The last argument i % 4 takes each of its four values on three sheets.
        tesmarin::fillPlan2022(sheets.back(), plan, i % 4);
    }
    return sheets;
}

// Every iteration refills all 50 sheets and writes them into the same file. The filling is
// therefore inside the timed region, just as in a batch print.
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
        // On failure, the reported error text is attached to the benchmark and the function
        // returns before the counters are set.
        if (!tesmarin::exportReportsPdf(pages, file, settings, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
    }
    state.counters["sheets"] = kSheets;
    // kIsIterationInvariantRate turns 50 per iteration into sheets per second, and kInvert turns
    // that into seconds per sheet. For example, 0.5 s per iteration gives 100 sheets/s, which
    // shows as 0.01 s per sheet.
    state.counters["s_per_sheet"] = benchmark::Counter(
        kSheets, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // This is the size of the file written by the last iteration.
    state.counters["pdf_kB"] = static_cast<double>(QFileInfo(file).size()) / 1024.0;
}
// MinTime 2.0 keeps iterating for at least two seconds, so the reported time averages several
// whole batches.
BENCHMARK(BM_Fifty2024SheetsIntoOnePdf)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same sheets drawn without the report engine's text fitting: every text
// in its box with QPainter::drawText (wrapped where the box wraps), the other
// objects as the engine draws them.
void drawSheetsBare(const std::list<tesmarin::Report>& sheets, const QString& file) {
    // Pages are written at 1200 dpi. perMm converts the object rectangles, taken as millimetres,
    // to device units: 1200 / 25.4 ≈ 47.24, so a 10 mm box is about 472 units wide.
    QPdfWriter writer(file);
    writer.setResolution(1200);
    // Every page takes the layout of the first sheet. front() needs a non-empty list, and callers
    // always pass the 50 filled sheets.
    writer.setPageLayout(sheets.front().pageLayout());
    QPainter painter(&writer);
    const qreal perMm = writer.logicalDpiY() / 25.4;
    bool first = true;
    for (const tesmarin::Report& sheet : sheets) {
        // A new page is started before every sheet except the first, so the file ends without a
        // blank page.
        if (!first)
            writer.newPage();
        first = false;
        for (const tesmarin::ReportObject* object : sheet.objects()) {
            if (!object->visible)
                continue;
            if (object->kind != tesmarin::ReportObjectKind::Text) {
                // Non-text objects go through the engine's own painter with no offset. Any
                // difference from the engine figure therefore comes from the text drawing alone.
                tesmarin::paintReportObject(painter, *object, QPointF(), QString());
                continue;
            }
            if (object->text.isEmpty())
                continue;
            const QRectF box(object->rect.x() * perMm, object->rect.y() * perMm, object->rect.width() * perMm,
                             object->rect.height() * perMm);
            painter.setFont(tesmarin::reportFont(*object));
            // The object's alignment flags are combined with Qt::TextWordWrap only where the
            // object wraps. A plain drawText call clips nothing and shrinks nothing.
            painter.drawText(box, int(object->alignment) | (object->wordWrap ? Qt::TextWordWrap : 0),
                             object->text);
        }
    }
}

// CPU time of the process (every thread), in seconds.
double processCpuSeconds() {
    timespec now{};
    // CLOCK_PROCESS_CPUTIME_ID adds up the CPU time of all threads. If work runs on several
    // threads, this figure can exceed the elapsed time.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Best (shortest) of several measurements.
struct Best {
    // -1 marks "no measurement yet". add() keeps the smallest value seen, and the first call
    // simply stores its value.
    double seconds = -1;
    void add(double s) { seconds = seconds < 0 ? s : std::min(seconds, s); }
};

// A ratio above 1 means the measured work is slower than its reference. For example, 0.60 s
// against 0.20 s prints a ratio of 3.00.
void printRatio(const char* what, double seconds, const char* referenceWhat, double reference) {
    std::printf("%s: %.3f s\n", what, seconds);
    std::printf("  reference (%s): %.3f s\n", referenceWhat, reference);
    std::printf("  ratio %s: %.2f\n", what, seconds / reference);
    // Output is flushed so these lines appear before Google Benchmark writes its own.
    std::fflush(stdout);
}

// Each run times fill plus export together, records the fill part on its own, and then times bare
// drawing of the same filled sheets. Each figure keeps its own best, so the best fill and the best
// total may come from different runs.
void measureSheets(int runs) {
    Best engine;
    Best engineCpu;
    Best bare;
    Best bareCpu;
    Best fill;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        // The CPU start is taken before filling, so engineCpu includes the fill, as the elapsed
        // figure does.
        double cpu = processCpuSeconds();
        const std::list<tesmarin::Report> sheets = fillSheets();
        // The timer keeps running here. The total at 277 includes this fill time.
        const double filled = timer.nsecsElapsed() / 1e9;
        QList<const tesmarin::Report*> pages;
        for (const tesmarin::Report& sheet : sheets)
            pages.append(&sheet);
        // The export result is not checked here, and the default settings carry no title.
        tesmarin::exportReportsPdf(pages, QDir(outputFolder()).filePath(QStringLiteral("sheets.pdf")),
                                   tesmarin::PdfSettings{});
        engine.add(timer.nsecsElapsed() / 1e9);
        engineCpu.add(processCpuSeconds() - cpu);
        fill.add(filled);
        // Both clocks are restarted so that the bare pass excludes the filling and the engine
        // export.
        timer.restart();
        cpu = processCpuSeconds();
        drawSheetsBare(sheets, QDir(outputFolder()).filePath(QStringLiteral("bare.pdf")));
        bare.add(timer.nsecsElapsed() / 1e9);
        bareCpu.add(processCpuSeconds() - cpu);
    }
    // Each best time is converted to ms per sheet. For example, a best of 0.75 s gives 0.75 × 1000
    // / 50 = 15.00 ms.
    std::printf("%d sheets of 2024 into one PDF, best of %d: %.2f ms per sheet, %.2f ms CPU per sheet (fill "
                "%.2f ms); drawn bare %.2f ms, %.2f ms CPU per sheet\n",
                kSheets, runs, engine.seconds * 1e3 / kSheets, engineCpu.seconds * 1e3 / kSheets,
                fill.seconds * 1e3 / kSheets, bare.seconds * 1e3 / kSheets, bareCpu.seconds * 1e3 / kSheets);
    printRatio("sheets (fill and draw)/bare drawText, time", engine.seconds,
               "the same objects, bare drawText", bare.seconds);
    printRatio("sheets (fill and draw)/bare drawText, CPU", engineCpu.seconds,
               "the same objects, bare drawText", bareCpu.seconds);
}

// ---- The simulation list into the print preview ----

constexpr int kListRows = 1305;

// Builds 14 columns per row. On every 17th row (i = 0, 17, …, 1292, which is 77 rows), the third
// column is set, the fourth is empty and the last is "-". On all other rows it is the other way
// round.
QList<QStringList> simulationRows() {
    QList<QStringList> rows;
    const QString kinds[] = {QStringLiteral("糖尿病"), QStringLiteral("高血圧症"),
                             QStringLiteral("脂質異常症")};
    for (int i = 0; i < kListRows; ++i) {
        const bool publicExpense = i % 17 == 0;
        // The first column is 100000 + 7i, zero-padded to 8 digits. For example, i = 1 gives
        // "00100007", and the last row, i = 1304, gives "00109128".
        rows.append({QStringLiteral("%1").arg(100000 + i * 7, 8, 10, QLatin1Char('0')),
                     QStringLiteral("受診　者%1").arg(i + 1),
                     publicExpense ? QStringLiteral("54136015") : QString(),
                     publicExpense ? QString() : QStringLiteral("%1割").arg(1 + i % 3), kinds[i % 3],
                     QString::number(225 + i % 400), QStringLiteral("0"), QStringLiteral("225"),
                     QString::number(i % 5 * 10), QString::number(120 + i % 90),
                     QStringLiteral("1,%1").arg(100 + i % 899), QStringLiteral("1,%1").arg(300 + i % 699),
                     QStringLiteral("%1円").arg(1430 - i % 2000),
                     publicExpense ? QStringLiteral("-") : QStringLiteral("%1円").arg(430 - i % 600)});
    }
    return rows;
}

// These seven titles are fixed, so every run lays out an identical list.
const QStringList listTitles = {QStringLiteral("令和06年05月"),
                                QStringLiteral("4,012件"),
                                QStringLiteral("3,950件"),
                                QStringLiteral("1,305件"),
                                QStringLiteral("1,290件"),
                                QStringLiteral("1,305件"),
                                QStringLiteral("対象患者リスト　全て   外来データ提供加算あり")};

// What the list screen's "印刷" does with the marked rows, timed up to the
// preview showing its first page. Returns the seconds and the pages.
std::pair<double, int> listIntoPreview(const QList<QStringList>& rows) {
    // The timer starts before anything is built, so the figure covers the whole print path up to
    // the first shown page.
    QElapsedTimer timer;
    timer.start();
    // There are two total rows with five fields each. The second row's numbers carry no digit
    // separators.
    tesmarin::ReportTotalRow whole{QStringLiteral("1,234,567"), QStringLiteral("4.5"),
                                   QStringLiteral("1,234,567"), QStringLiteral("5,678,000"),
                                   QStringLiteral("1,305")};
    tesmarin::ReportTotalRow positive{QStringLiteral("1334567"), QStringLiteral("4.9"),
                                      QStringLiteral("1334567"), QStringLiteral("5678000"),
                                      QStringLiteral("1200")};
    double seconds = -1;
    int pages = 0;
    QTimer poll;
    poll.setInterval(0);
    // The zero-interval timer fires inside the event loop that previewSimulationList runs. Once a
    // QPrintPreviewDialog is the active modal widget, it records the time once (the seconds >= 0
    // guard), reads the page count and closes the dialog. If the dialog never appears, seconds
    // stays at −1.
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->inherits("QPrintPreviewDialog") || seconds >= 0)
            return;
        seconds = timer.nsecsElapsed() / 1e9;
        pages = modal->findChild<QPrintPreviewWidget*>()->pageCount();
        // reject is queued so that it runs after this slot returns. That ends the dialog's loop
        // and lets the call at 352 return.
        QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
    });
    poll.start();
    tesmarin::PlanSheet2022Print print;
    print.previewSimulationList(tesmarin::listReportRows(rows), listTitles, {whole, positive});
    poll.stop();
    // The kept PDF is exported after the timed part, so it does not count in the figure.
    if (!keptPdfFolder().isEmpty())
        tesmarin::exportReportPdf(print.simulationList(),
                                  QDir(keptPdfFolder()).filePath(QStringLiteral("list.pdf")),
                                  tesmarin::PdfSettings{});
    return {seconds, pages};
}

// The bare work on the same rows: one prepared insert per row in one
// transaction, one select, and each cell drawn with drawText into pictures of
// the list's pages.
double listBare(const QList<QStringList>& read, const tesmarin::Report& list) {
    QElapsedTimer timer;
    timer.start();
    // This uses the same 1200 dpi scale as drawSheetsBare.
    const qreal perMm = 1200 / 25.4;
    QList<const tesmarin::ReportObject*> cells;
    // Only Detail-band objects are collected. Cell c is given column c of each row, so the order
    // of the band's objects decides which text lands in which box. Missing columns come back from
    // value(c) as empty strings.
    for (const tesmarin::ReportBand& band : list.bands()) {
        if (band.kind == tesmarin::ReportBandKind::Detail) {
            for (const tesmarin::ReportObject& object : band.objects)
                cells.append(&object);
        }
    }
    // Pages are filled perPage rows at a time. For example, at 40 rows per page, 1305 rows give 32
    // full pages plus one page of 25 rows.
    const int perPage = list.rowsPerPage();
    QList<QPicture> pictures;
    for (qsizetype first = 0; first < read.size(); first += perPage) {
        QPicture picture;
        QPainter painter(&picture);
        for (qsizetype row = first; row < read.size() && row < first + perPage; ++row) {
            // The row offset is 67 mm plus 6 mm per row on the page. So the third row of a page
            // (row − first = 2) sits at 79 mm.
            const qreal top = 67 + (row - first) * 6.0;
            for (qsizetype c = 0; c < cells.size(); ++c) {
                const tesmarin::ReportObject& object = *cells.at(c);
                const QRectF box(object.rect.x() * perMm, (object.rect.y() + top) * perMm,
                                 object.rect.width() * perMm, object.rect.height() * perMm);
                // A line object is drawn from its box's top-left to its bottom-right. A box of
                // zero height therefore gives a horizontal rule.
                if (object.kind == tesmarin::ReportObjectKind::Line) {
                    painter.drawLine(box.topLeft(), box.bottomRight());
                    continue;
                }
                painter.setFont(tesmarin::reportFont(object));
                painter.drawText(box, int(object.alignment), read.at(row).value(c));
            }
        }
        // The painter is ended before the picture is copied, so the recording is complete.
        painter.end();
        pictures.append(picture);
    }
    return timer.nsecsElapsed() / 1e9;
}

void measureList(int runs) {
    // The list gets its own program folder, which lives only for this call. installProgramFolder
    // sets it up, and any failure aborts with its error.
    QTemporaryDir folder;
    tesmarin::ProgramFolder::setPath(folder.path());
    const tesmarin::InstallationReport installed = tesmarin::installProgramFolder();
    if (!installed.ok())
        qFatal("installation failed: %s", qPrintable(installed.error));
    const QList<QStringList> rows = simulationRows();
    // The template is loaded once and is used only by the bare reference.
    const tesmarin::Report list = tesmarin::loadPrintTemplate(QStringLiteral("simulation_list.json"));

    Best preview;
    Best bare;
    int pages = 0;
    for (int run = 0; run < runs; ++run) {
        const auto [seconds, shown] = listIntoPreview(rows);
        // A negative time means the poll never saw the preview dialog, so there is no figure to
        // report.
        if (seconds < 0)
            qFatal("the print preview did not show");
        preview.add(seconds);
        // The page count printed is the one from the last run.
        pages = shown;
        bare.add(listBare(rows, list));
    }
    std::printf("simulation list of %d marked rows into the print preview (%d pages), best of %d: %.3f s to "
                "the first page\n",
                kListRows, pages, runs, preview.seconds);
    printRatio("list print/bare", preview.seconds, "bare drawText of the cells", bare.seconds);
}

} // namespace

int main(int argc, char** argv) {
    // Unless the caller chose a platform, the offscreen platform is used so that the dialogs open
    // without a display. This has to happen before QApplication is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int listRuns = 3;
    int sheetRuns = 5;
    std::unique_ptr<tesmarin::FixedClock> clock;
    for (int i = 1; i < argc; ++i) {
        // The prefix lengths 12 and 13 match "--list-runs=" and "--sheet-runs=". atoi gives 0 for
        // non-numbers, and negative values clamp to 0, which skips that measurement. The arguments
        // stay in argv for Google Benchmark.
        if (qstrncmp(argv[i], "--list-runs=", 12) == 0)
            listRuns = std::max(0, atoi(argv[i] + 12));
        else if (qstrncmp(argv[i], "--sheet-runs=", 13) == 0)
            sheetRuns = std::max(0, atoi(argv[i] + 13));
        else if (qstrncmp(argv[i], "--keep-pdfs=", 12) == 0)
            keptPdfFolder() = QString::fromLocal8Bit(argv[i] + 12);
    }

    // The fixed clock exists only with --keep-pdfs and lives until main returns, so it covers
    // every kept PDF.
    if (!keptPdfFolder().isEmpty())
        clock = std::make_unique<tesmarin::FixedClock>(QDateTime(QDate(2024, 6, 3), QTime(9, 30)));

    // The list first, in an installed program folder of its own (the report
    // database).
    if (listRuns > 0)
        measureList(listRuns);

    // measureList pointed ProgramFolder at a temporary folder that has since been deleted. Both
    // paths are therefore pointed at this new folder before any sheet is filled.
    QTemporaryDir folder;
    outputFolder() = folder.path();
    // The fill reads the settings file of the program folder (PARAM/KBN3).
    tesmarin::ProgramFolder::setPath(folder.path());

    // One plain measurement first, printed as the time per sheet.
    {
        QElapsedTimer timer;
        timer.start();
        const std::list<tesmarin::Report> sheets = fillSheets();
        // The fill time is read while the timer keeps running. The draw-and-write part is later
        // computed as total − filled.
        const qint64 filled = timer.nsecsElapsed();
        QList<const tesmarin::Report*> pages;
        for (const tesmarin::Report& sheet : sheets)
            pages.append(&sheet);
        const QString file = QDir(folder.path()).filePath(QStringLiteral("first-run.pdf"));
        tesmarin::exportReportsPdf(pages, file, tesmarin::PdfSettings{});
        const qint64 total = timer.nsecsElapsed();
        if (!keptPdfFolder().isEmpty())
            QFile::copy(file, QDir(keptPdfFolder()).filePath(QStringLiteral("sheets.pdf")));
        // The 2022 sheets are made only for comparison. They are written after the total has been
        // taken, so they do not affect the printed figure.
        if (!keptPdfFolder().isEmpty()) {
            const std::list<tesmarin::Report> sheets2022 = fill2022Sheets();
            QList<const tesmarin::Report*> pages2022;
            for (const tesmarin::Report& sheet : sheets2022)
                pages2022.append(&sheet);
            tesmarin::exportReportsPdf(pages2022,
                                       QDir(keptPdfFolder()).filePath(QStringLiteral("sheets2022.pdf")),
                                       tesmarin::PdfSettings{});
        }
        // Nanoseconds are turned into ms per sheet. For example, a total of 1.5e9 ns gives 1.5e9 /
        // 1e6 / 50 = 30.0 ms.
        std::printf("%d sheets of 2024 into one PDF (first run, fonts loading included): %.1f ms per sheet "
                    "(fill %.2f ms, draw and write %.1f ms), %lld kB\n",
                    kSheets, total / 1e6 / kSheets, filled / 1e6 / kSheets, (total - filled) / 1e6 / kSheets,
                    static_cast<long long>(QFileInfo(file).size() / 1024));
    }
    if (sheetRuns > 0)
        measureSheets(sheetRuns);

    // Google Benchmark runs last, after outputFolder has been set, and reads its own options from
    // the command line.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
