#pragma once

#include "receipts/SimulationYear.h"

#include <QDialog>

class QButtonGroup;
class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QLabel;
class QPainter;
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
class TfrmSimulationYear : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSimulationYear(SharedAccess& access, QWidget* parent = nullptr);

    // Shows the summary of the latest twelve imported months modally.
    void DspSet();
    // The set-up of DspSet without the modal loop: fills the month boxes
    // and summarises the default range.
    void InitSet();
    // Summarises the range of the month boxes with the filter and the
    // add-on box, and fills the grid and the chart.
    void DataSet();
    // Selects a range (both months must be in the month boxes) and
    // summarises it; false when a month is not offered.
    bool setRange(const QString& first, const QString& last);
    void setFilter(int filter);
    void setDataAddOn(bool on);
    void setMinMonths(int months);

    void SaveCsv();
    // "印刷": the summary in the print preview.
    void PrintSummary();
    // Draws the pages of the print (title, conditions, the table and the
    // chart) on a printer or a PDF printer.
    void paintPages(QPrinter& printer);
    // The double-click on a grid row: the month's simulation list.
    void OpenMonth(int row);

    const SimulationYear& summary() const { return m_year; }
    QTableWidget& grid() const { return *m_grid; }
    QChartView& chartView() const { return *m_chartView; }
    QString patientsText() const;
    int revision() const;

private:
    void drawPages(QPainter& painter, QPrinter& printer);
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
