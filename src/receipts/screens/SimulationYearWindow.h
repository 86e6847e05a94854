#pragma once

#include "receipts/SimulationYear.h"

#include <QDialog>
#include <QPageLayout>
#include <functional>

class QButtonGroup;
class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QLabel;
class QPainter;
class QPaintDevice;
class QFont;
class QPrinter;
class QSpinBox;
class QTableWidget;

namespace tesmarin {

class SharedAccess;

// "年間集計": the fee replacement summarised over a range of months, one
// grid row per month with the totals row, a bar chart of the monthly
// difference in yen, CSV output and printing through the print preview. A
// double-click on a month opens that month's simulation list with the same
// filter and add-on choice.
// The printed table's columns: widths in millimetres from the printable
// area's left edge, and the type size of the cells (points).
struct SummaryPrintColumns {
    QList<double> widths;
    double points = 0;
    // Where the table is drawn on the first page: its top below the title,
    // the header row's height and each row's height (millimetres).
    double top = 21;
    double headerHeight = 9;
    double rowHeight = 6;
};
// Fits the printed table to the page width: every caption line (bold),
// month figure and totals figure (bold) measured in its type on the device,
// each column as wide as its widest text with room inside; the type is made
// smaller (down to 4 points) while the columns are wider than the page, and
// the width left over is shared out among the figure columns.
SummaryPrintColumns fitSummaryPrintColumns(const QStringList& captions, const QList<QStringList>& rows,
                                           const QStringList& totals, double pageWidthMm, const QFont& base,
                                           QPaintDevice& device);

class SimulationYearWindow : public QDialog {
    Q_OBJECT
public:
    explicit SimulationYearWindow(SharedAccess& access, QWidget* parent = nullptr);

    // Shows the summary of the latest twelve imported months modally.
    void run();
    // The set-up of run without the modal loop: fills the month boxes
    // and summarises the default range.
    void prepare();
    // Summarises the range of the month boxes with the filter and the
    // add-on box, and fills the grid and the chart.
    void loadData();
    // Selects a range (both months must be in the month boxes) and
    // summarises it; false when a month is not offered.
    bool setRange(const QString& first, const QString& last);
    void setFilter(int filter);
    void setDataAddOn(bool on);
    void setMinMonths(int months);

    void SaveCsv();
    // "印刷": the summary in the preview of prepared pages, with "PDF出力"
    // (proposing the title and range in the PDF folder) and "閉じる".
    void PrintSummary();
    // Draws the pages of the print (title, conditions, the table and the
    // chart) on a printer or a PDF printer, on the print's page layout.
    void paintPages(QPrinter& printer);
    // The printed table as the print draws it on the device (the columns
    // fitted to the page, the cells' type size set by the fitting).
    SummaryPrintColumns printColumns(QPaintDevice& device) const;
    // A4 landscape with 10 mm margins.
    static QPageLayout printPageLayout();
    // The double-click on a grid row: the month's simulation list.
    void OpenMonth(int row);

    const SimulationYear& summary() const { return m_year; }
    QTableWidget& grid() const { return *m_grid; }
    QChartView& chartView() const { return *m_chartView; }
    QString patientsText() const;
    int revision() const;

private:
    void drawPages(QPainter& painter, const std::function<void()>& newPage);
    QString rangeText() const;
    QList<QStringList> printRows() const;
    void fillGrid();
    void fillChart();
    void updatePatients();

    SharedAccess& m_access;
    SimulationYear m_year;
    bool m_ready = false;
    QComboBox* m_first;
    QComboBox* m_last;
    QComboBox* m_revision;
    QButtonGroup* m_filterGroup;
    QCheckBox* m_dataAddOn;
    QSpinBox* m_minMonths;
    QCheckBox* m_showValues;
    QLabel* m_patients;
    QLabel* m_status;
    QTableWidget* m_grid;
    QChartView* m_chartView;
};

// The bar chart of the monthly difference in yen: one bar per month of the
// summary (none for a month without an import, whose label says so), blue
// above zero and red below as on the month's graph; bar values shown with
// showValues.
QChart* simulationYearChart(const SimulationYear& year, bool showValues);

} // namespace tesmarin
