/*
 * Lays out SimulationYear's range summary as printable report pages and writes them to one PDF
 * file. fitSummaryPrintColumns measures every caption and cell text to choose a type size and
 * column widths that fit the page width. simulationYearReports copies the simulation_year template
 * for each page and places a header row, one row per month and the totals row in those widths,
 * starting a new page as room runs out. It then puts the difference chart below the table. The
 * range, status and title helpers build the texts for the first page and the PDF title.
 */
#include "receipts/SimulationYearPrint.h"

#include "core/DateHelpers.h"
#include "core/TextHelpers.h"
#include "print/PlanPdf.h"
#include "print/PlanSheets.h"
#include "receipts/SimulationYear.h"
#include "report/ReportFonts.h"
#include "report/ReportPdf.h"

#include <QFontMetricsF>
#include <QImage>
#include <algorithm>
#include <numeric>

namespace tesmarin {

namespace {

// Inner room of a printed cell, left and right, and what a measured text
// keeps spare besides (rounding of the device's glyph positions).
constexpr double cellPaddingMm = 0.8;
// The slack is added to every measured text, on top of the padding on both sides.
constexpr double measureSlackMm = 0.4;
// Type starts at 7.5 pt and never shrinks below 4 pt.
constexpr double cellPointsWanted = 7.5;
constexpr double cellPointsSmallest = 4.0;
// The least room the chart takes below the table; with less left it goes
// on a page of its own.
constexpr double chartMinimumMm = 70;
constexpr double chartGapMm = 4;

// Columns holding numbers (right-aligned) and the yen columns printed red
// below zero, as the screen's grid shows them.
bool isNumberColumn(qsizetype column) {
    // Every column after the month and status columns, i.e. columns 2 to 15 of the 16 captions.
    return column > summaryStatusColumn;
}
bool isSignedYenColumn(qsizetype column) {
    return column == summaryDifferenceColumn || column == summaryCopaymentColumn;
}

// The lines a caption is printed on (broken at its blanks).
QStringList captionLines(const QString& caption) {
    // Only ASCII blanks split a caption, so "差額 総額(円)" prints on two lines.
    return caption.split(QLatin1Char(' '));
}

// "R06.04": the short era form of a month for the chart's labels.
QString shortMonth(const QString& month) {
    // The month is made a full date with day 01, and only the first six characters of its era form
    // are kept, as in the example above.
    return formatEraShortOrMonth(month + QStringLiteral("01")).left(6);
}

// A copy of the template object in the fitted size; the template itself is left unchanged.
ReportObject sized(const ReportObject& pattern, double points) {
    ReportObject object = pattern;
    object.setFontSizePt(points);
    return object;
}

} // namespace

SummaryPrintColumns fitSummaryPrintColumns(const QStringList& captions, const QList<QStringList>& rows,
                                           const QStringList& totals, double pageWidthMm,
                                           const ReportObject& plainCell, const ReportObject& boldCell) {
    // Measured at the resolution PDF files are drawn with; the report's faces
    // are unhinted, so a printer gives the same widths.
    QImage probe(8, 8, QImage::Format_RGB32);
    // 1200 dots per inch expressed per metre, about 47,244, which makes dotsPerMm about 47.24.
    const int dotsPerMetre = qRound(1200 / 0.0254);
    probe.setDotsPerMeterX(dotsPerMetre);
    probe.setDotsPerMeterY(dotsPerMetre);
    const double dotsPerMm = probe.logicalDpiX() / 25.4;
    SummaryPrintColumns columns;
    columns.points = cellPointsWanted;
    QList<double> needed(captions.size(), 0.0);
    // Each pass measures at the current size. A too-wide table scales the size by less than 0.98,
    // so the loop keeps shrinking until the table fits or the size reaches 4 pt.
    for (;;) {
        const QFontMetricsF plain(reportFont(sized(plainCell, columns.points)), &probe);
        const QFontMetricsF bold(reportFont(sized(boldCell, columns.points)), &probe);
        auto widen = [&](qsizetype column, const QString& text, const QFontMetricsF& metrics) {
            const double mm =
                metrics.horizontalAdvance(text) / dotsPerMm + 2 * cellPaddingMm + measureSlackMm;
            needed[column] = std::max(needed.at(column), mm);
        };
        // Widths are measured afresh at each size.
        needed.fill(0.0);
        for (qsizetype c = 0; c < captions.size(); ++c) {
            // Captions are measured in the bold face, each line on its own, since they print
            // broken at their blanks.
            for (const QString& line : captionLines(captions.at(c)))
                widen(c, line, bold);
        }
        for (const QStringList& row : rows) {
            // Cells beyond the caption count are not measured.
            for (qsizetype c = 0; c < row.size() && c < needed.size(); ++c)
                widen(c, row.at(c), plain);
        }
        // The totals row prints bold, so it is measured with the bold metrics.
        for (qsizetype c = 0; c < totals.size() && c < needed.size(); ++c)
            widen(c, totals.at(c), bold);
        const double total = std::accumulate(needed.begin(), needed.end(), 0.0);
        // e.g. texts needing 300 mm on a 270 mm page give 7.5 × 270 / 300 × 0.98 ≈ 6.6 pt for the
        // next pass; at 4 pt the widths are kept even if they are still too wide.
        if (total <= pageWidthMm || columns.points <= cellPointsSmallest)
            break;
        // Smaller type by the share the texts are too wide, measured again.
        columns.points = std::max(cellPointsSmallest, columns.points * pageWidthMm / total * 0.98);
    }
    // The spare width goes to the figure columns alike.
    const double spare = pageWidthMm - std::accumulate(needed.begin(), needed.end(), 0.0);
    // With 16 captions that is 14 columns, so 28 mm spare adds 2 mm to each while month and status
    // keep their measured widths; no spare leaves all widths as measured.
    const qsizetype figureColumns = needed.size() - (summaryStatusColumn + 1);
    if (spare > 0 && figureColumns > 0) {
        for (qsizetype c = summaryStatusColumn + 1; c < needed.size(); ++c)
            needed[c] += spare / double(figureColumns);
    }
    columns.widths = needed;
    // Rows as high as their type needs, never lower than 6 mm (9 mm for the
    // two-line captions).
    columns.rowHeight = std::max(6.0, columns.points * 0.8);
    // The size never exceeds 7.5 pt, so the minimums always win: 7.5 × 0.8 = 6 mm and 7.5 × 1.2 =
    // 9 mm.
    columns.headerHeight = std::max(9.0, columns.points * 1.2);
    return columns;
}

QString simulationYearRangeText(const SimulationYear& year) {
    const QList<SimulationMonthSummary>& months = year.months();
    // Empty when no months were loaded; otherwise the first and last listed months, which are the
    // range's bounds.
    return months.isEmpty() ? QString()
                            : formatEraShortOrMonth(months.first().month) + QStringLiteral("～") +
                                  formatEraShortOrMonth(months.last().month);
}

QString simulationYearStatusText(const SimulationYear& year) {
    if (year.months().isEmpty())
        return QStringLiteral("取り込まれた月がありません");
    // e.g. "12か月（取込なし2か月）".
    return QStringLiteral("%1か月").arg(year.months().size()) + year.notImportedSummary();
}

QString simulationYearPrintTitle(const SimulationYear& year) {
    return QStringLiteral("生活習慣病管理料置換えシミュレーション年間集計") + simulationYearRangeText(year);
}

ReportChart simulationYearChartData(const SimulationYear& year, bool showValues) {
    ReportChart chart;
    chart.valueAxisTitle = QStringLiteral("差額（円）");
    chart.showValues = showValues;
    for (const SimulationMonthSummary& m : year.months()) {
        ReportChartBar bar;
        bar.label =
            m.imported ? shortMonth(m.month) : shortMonth(m.month) + QLatin1Char('\n') + m.statusText();
        bar.value = m.imported ? double(m.differenceYen) : 0.0;
        bar.valueText = m.imported ? groupDigits(m.differenceYen) : QString();
        chart.bars.append(bar);
    }
    return chart;
}

namespace {

Report yearTemplate() {
    return loadPrintTemplate(QStringLiteral("simulation_year.json"));
}

QList<QStringList> monthRows(const SimulationYear& year) {
    QList<QStringList> rows;
    for (const SimulationMonthSummary& m : year.months())
        rows.append(SimulationYear::rowCells(m));
    return rows;
}

SummaryPrintColumns columnsOf(const SimulationYear& year, const Report& report) {
    SummaryPrintColumns columns =
        fitSummaryPrintColumns(SimulationYear::summaryColumnCaptions(), monthRows(year), year.totalsCells(),
                               report.printableSize().width(), report.object(QStringLiteral("MonthCell")),
                               report.object(QStringLiteral("TotalsCell")));
    // The table starts where the template places its header cell.
    columns.top = report.object(QStringLiteral("HeaderCell")).rect.top();
    return columns;
}

} // namespace

SummaryPrintColumns simulationYearPrintColumns(const SimulationYear& year) {
    // The template is loaded afresh, so these widths match what simulationYearReports prints.
    return columnsOf(year, yearTemplate());
}

QList<Report> simulationYearReports(const SimulationYear& year, int minimumMonths, bool showValues) {
    const Report pattern = yearTemplate();
    const SummaryPrintColumns columns = columnsOf(year, pattern);
    const double width = pattern.printableSize().width();
    const double height = pattern.printableSize().height();
    const QStringList captions = SimulationYear::summaryColumnCaptions();

    QList<Report> pages;
    // Every page is a copy of the template. Pages after the first hide the title, conditions and
    // patients lines, and each page hides the chart until it is placed.
    auto startPage = [&] {
        Report page = pattern;
        if (!pages.isEmpty()) {
            for (const char* name : {"Title", "Conditions", "Patients"})
                page.setVisible(QLatin1String(name), false);
        }
        page.setVisible(QStringLiteral("Chart"), false);
        pages.append(page);
    };
    // One row of cells from a pattern: the cells side by side in the
    // fitted columns, in the fitted type.
    auto addRow = [&](const QString& patternName, const QStringList& cells, double top, double rowHeight,
                      bool header) {
        Report& page = pages.last();
        const ReportObject& cellPattern = pattern.object(patternName);
        double x = 0;
        for (qsizetype c = 0; c < cells.size() && c < columns.widths.size(); ++c) {
            ReportObject cell = sized(cellPattern, columns.points);
            // The name joins the pattern, the row top to two decimals and the column index, so it
            // differs for each row and column of a page.
            cell.name = QStringLiteral("%1_%2_%3").arg(patternName).arg(top, 0, 'f', 2).arg(c);
            cell.rect = QRectF(x, top, columns.widths.at(c), rowHeight);
            cell.visible = true;
            if (header) {
                cell.text = captionLines(cells.at(c)).join(QLatin1Char('\n'));
            } else {
                cell.text = cells.at(c);
                // Header cells keep the template's alignment; body cells align numbers right and
                // month and status left.
                cell.alignment = (isNumberColumn(c) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
                // Negative differences and copayment changes print red, except in rows of months
                // that are not imported, which hold no figures.
                if (patternName != QLatin1String("MissingCell") && isSignedYenColumn(c) &&
                    cells.at(c).startsWith(QLatin1Char('-')))
                    cell.textColor = Qt::red;
            }
            page.addObject(cell);
            x += columns.widths.at(c);
        }
    };

    startPage();
    Report& first = pages.first();
    // Only the first page fills the line of period, status and conditions and the patients line.
    first.setText(QStringLiteral("Conditions"), QStringLiteral("期間：") + simulationYearRangeText(year) +
                                                    QStringLiteral("    ") + simulationYearStatusText(year) +
                                                    QStringLiteral("    ") + year.conditionsText());
    first.setText(QStringLiteral("Patients"), year.patientsText(minimumMonths));

    double at = columns.top;
    addRow(QStringLiteral("HeaderCell"), captions, at, columns.headerHeight, true);
    at += columns.headerHeight;
    QList<std::pair<QStringList, QString>> rows;
    for (const SimulationMonthSummary& m : year.months())
        rows.append({SimulationYear::rowCells(m),
                     m.imported ? QStringLiteral("MonthCell") : QStringLiteral("MissingCell")});
    rows.append({year.totalsCells(), QStringLiteral("TotalsCell")});
    for (const auto& [cells, kind] : rows) {
        // A row that would pass the page bottom starts a new page, whose table begins at the top
        // with the captions repeated.
        if (at + columns.rowHeight > height) {
            startPage();
            at = 0;
            addRow(QStringLiteral("HeaderCell"), captions, at, columns.headerHeight, true);
            at += columns.headerHeight;
        }
        addRow(kind, cells, at, columns.rowHeight, false);
        at += columns.rowHeight;
    }

    // The chart fills the width and the rest of the page, at most half the
    // page high.
    at += chartGapMm;
    // e.g. on a 180 mm page, a table ending at 120 mm leaves 56 mm after the gap, which is under
    // 70 mm. The chart moves to a new page at 0 and gets min(180, 90) = 90 mm.
    if (height - at < chartMinimumMm) {
        startPage();
        at = 0;
    }
    // The chart object copied from the template onto the last page; it is the only one made
    // visible, so the chart appears once.
    ReportObject& chart = pages.last().object(QStringLiteral("Chart"));
    chart.rect = QRectF(0, at, width, std::min(height - at, height / 2));
    chart.chart = simulationYearChartData(year, showValues);
    chart.visible = true;
    return pages;
}

bool writeSimulationYearPdf(const SimulationYear& year, int minimumMonths, bool showValues,
                            const QString& file, QString* error) {
    const QList<Report> pages = simulationYearReports(year, minimumMonths, showValues);
    // The pointers refer into pages, which lives until the export returns.
    QList<const Report*> reports;
    for (const Report& page : pages)
        reports.append(&page);
    PdfSettings settings;
    settings.title = simulationYearPrintTitle(year);
    settings.author = pdfAuthor();
    settings.creator = pdfAuthor();
    return exportReportsPdf(reports, file, settings, error);
}

} // namespace tesmarin
