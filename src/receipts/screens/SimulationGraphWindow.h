#pragma once

#include "receipts/SimulationGraph.h"
#include "receipts/SimulationList.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPainter;
class QTableWidget;
class QChartView;
class QChart;

namespace tesmarin {

class SharedAccess;

// The simulation result graph ("グラフ表示") of one month: month totals,
// result totals and the bars of receipts per 1,000-yen band of the
// difference, printed through the print preview.
class SimulationGraphWindow : public QDialog {
    Q_OBJECT
public:
    explicit SimulationGraphWindow(SharedAccess& access, QWidget* parent = nullptr);

    void run(const QString& month);
    // The set-up of run without the modal loop.
    void prepare(const QString& month);
    // Rebuilds everything with the disease filter (0 all, 1 to 3).
    void loadData(int filter);
    // "グラフ印刷": the sheet in the preview of prepared pages, with
    // "PDF出力" (proposing printTitle in the PDF folder) and "閉じる".
    void printGraph();
    // Draws the sheet on a page's printable area: the title, the month with
    // the conditions, the month's figures and the chart, framed, as large as
    // the page allows.
    void paintChartPage(QPainter& painter, const QRect& page);
    // The title of the printed sheet's PDF: the list's title, "グラフ" and the month.
    QString printTitle() const;

    const SimulationGraphData& data() const { return m_data; }
    QChartView& chartView() const { return *m_chartView; }
    QString boxText(const char* name) const;

private:
    SimulationList m_list;
    SimulationGraphData m_data;
    QLabel* m_header;
    QComboBox* m_filter;
    QCheckBox* m_showValues;
    QCheckBox* m_dataAddOn;
    QChartView* m_chartView;
    QTableWidget* m_grid;
};

} // namespace tesmarin
