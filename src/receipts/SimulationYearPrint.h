#pragma once

#include "report/Report.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tesmarin {

class SimulationYear;

// The printed table of the year summary: the columns' widths in millimetres
// from the printable area's left edge and the type size of the cells
// (points); where the table starts on the first page (below the title), the
// header row's height and each row's height (millimetres).
struct SummaryPrintColumns {
    QList<double> widths;
    double points = 0;
    double top = 21;
    double headerHeight = 9;
    double rowHeight = 6;
};

// Fits the printed table to the page width: every caption line (in the
// header's type), month figure (plainCell's type) and totals figure
// (boldCell's type) measured as the report engine draws them, each column
// as wide as its widest text with room inside; the type is made smaller
// (down to 4 points) while the columns are wider than the page, and the
// width left over is shared out among the figure columns.
SummaryPrintColumns fitSummaryPrintColumns(const QStringList& captions, const QList<QStringList>& rows,
                                           const QStringList& totals, double pageWidthMm,
                                           const ReportObject& plainCell, const ReportObject& boldCell);

// "令和06年04月～令和06年06月": the range of the summary; empty without months.
QString simulationYearRangeText(const SimulationYear& year);
// "3か月（取込なし1か月）": the months summarised and those not imported;
// "取り込まれた月がありません" when the range has no month.
QString simulationYearStatusText(const SimulationYear& year);
// "生活習慣病管理料置換えシミュレーション年間集計令和06年04月～令和06年06月":
// the document's title and the name the PDF file is proposed under.
QString simulationYearPrintTitle(const SimulationYear& year);

// The chart of the monthly difference in yen: one bar per month ("R06.04"
// under it; a month not imported has no bar, and its status on a second
// line), blue above zero and red below, the values with thousands
// separators, the axis titled "差額（円）".
ReportChart simulationYearChartData(const SimulationYear& year, bool showValues);

// The table's columns as the print lays them out (simulation_year.json's
// cell patterns on A4 across).
SummaryPrintColumns simulationYearPrintColumns(const SimulationYear& year);

// The year summary's print ("印刷" of 年間集計), one report per page from
// simulation_year.json: the title, the range with the months' status and the
// conditions, the patients line (minimumMonths as the screen's box), the
// table (a header row, one row per month, gray for a month not imported, red
// for a negative difference, the totals row bold on blue-gray; the header
// again on each further page) and the chart below the table, or on a page
// of its own when less than 70 mm is left.
QList<Report> simulationYearReports(const SimulationYear& year, int minimumMonths, bool showValues);

// Writes that print as a PDF file (nothing is left behind on failure).
// False with the reason in error.
bool writeSimulationYearPdf(const SimulationYear& year, int minimumMonths, bool showValues,
                            const QString& file, QString* error);

} // namespace tesmarin
