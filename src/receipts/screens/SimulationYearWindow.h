#pragma once

#include "receipts/SimulationYear.h"
#include "receipts/SimulationYearPrint.h"

#include <QDialog>
#include <QPageLayout>

class QButtonGroup;
class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QLabel;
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

    void saveCsv();
    // "印刷": the summary's print (simulationYearReports, with the patients
    // box's months and "値を表示") in the preview of prepared pages, with
    // "PDF出力" (proposing the title and range in the PDF folder) and "閉じる".
    void printSummary();
    // Draws the pages of that print on a printer or a PDF printer, on the
    // print's page layout.
    void paintPages(QPrinter& printer);
    // The printed table as the print lays it out (the columns fitted to the
    // page, the cells' type size set by the fitting).
    SummaryPrintColumns printColumns() const;
    // A4 landscape with 10 mm margins.
    static QPageLayout printPageLayout();
    // The double-click on a grid row: the month's simulation list.
    void openSimulationList(int row);

    const SimulationYear& summary() const { return m_year; }
    QTableWidget& grid() const { return *m_grid; }
    QChartView& chartView() const { return *m_chartView; }
    QString patientsText() const;
    int revision() const;

private:
    QList<Report> printReports() const;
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

// The bar chart of the monthly difference in yen as the print draws it
// (simulationYearChartData, on the same value axis): one bar per month of
// the summary (none for a month without an import, whose label says so),
// blue above zero and red below as on the month's graph; bar values shown
// with showValues.
QChart* simulationYearChart(const SimulationYear& year, bool showValues);

} // namespace tesmarin
