/*
 * Shows one month's replacement simulation as a bar chart with summary figures, and prints that
 * chart on an A4 landscape sheet. The simulation list object does the computing. prepare loads the
 * month into it, and any change of the disease filter or either check box calls loadData. loadData
 * recomputes the list, refreshes the read-only figure boxes, rebuilds the chart and, when the grid
 * is shown, fills the detail grid. The figure boxes are looked up by object name each time, so the
 * names set in the constructor must match those used in loadData and boxText.
 */
#include "receipts/screens/SimulationGraphWindow.h"

#include "core/DateHelpers.h"
#include "core/TextHelpers.h"
#include "db/ClinicStores.h"
#include "db/SharedAccess.h"
#include "print/screens/PreparedPagesPreview.h"
#include "receipts/ReceiptSettings.h"
#include "receipts/screens/GraphBarLabels.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cmath>

namespace tesmarin {

namespace {

// The box is reached later only through its object name, which is why the constructor does not
// keep the returned pointer.
QLineEdit* summaryBox(QFormLayout* form, const char* caption, const char* name) {
    auto* box = new QLineEdit;
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    form->addRow(QString::fromUtf8(caption), box);
    return box;
}

} // namespace

SimulationGraphWindow::SimulationGraphWindow(SharedAccess& access, QWidget* parent)
    : QDialog(parent), m_list(*access.clinic()) {
    setWindowTitle(QStringLiteral("グラフ表示"));
    setObjectName(QStringLiteral("SimulationGraphWindow"));
    auto* layout = new QVBoxLayout(this);
    m_header = new QLabel;
    m_header->setObjectName(QStringLiteral("lblMonth"));
    layout->addWidget(m_header);
    auto* form = new QFormLayout;
    summaryBox(form, "総レセプト件数", "edtTotalReceipts");
    summaryBox(form, "算定済件数", "edtAlreadyBilled");
    summaryBox(form, "総保険点数", "edtTotalPoints");
    summaryBox(form, "算定済内容", "edtAlreadyBilledDetail");
    summaryBox(form, "対象件数（患者レセプト数）", "edtTargetCount");
    summaryBox(form, "差額合計（対象レセプト全体）", "edtDifference");
    summaryBox(form, "差額合計（プラスレセプトのみ）", "edtPositiveDifference");
    layout->addLayout(form);

    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("対象患者リスト")));
    m_filter = new QComboBox;
    m_filter->setObjectName(QStringLiteral("cbFilter"));
    // The item index is passed unchanged as the filter to loadData and printTitles, so reordering
    // these items changes which filter each one selects.
    m_filter->addItems({QStringLiteral("全て"), QStringLiteral("糖尿病"), QStringLiteral("高血圧症"),
                        QStringLiteral("脂質異常症")});
    controls->addWidget(m_filter);
    m_showValues = new QCheckBox(QStringLiteral("値を表示"));
    m_showValues->setObjectName(QStringLiteral("cbValues"));
    controls->addWidget(m_showValues);
    m_dataAddOn = new QCheckBox(QStringLiteral("外来データ提出加算"));
    m_dataAddOn->setObjectName(QStringLiteral("DataAddOn"));
    controls->addWidget(m_dataAddOn);
    controls->addStretch();
    auto* print = new QPushButton(QStringLiteral("グラフ印刷"));
    print->setObjectName(QStringLiteral("btnPrint"));
    connect(print, &QPushButton::clicked, this, &SimulationGraphWindow::printGraph);
    controls->addWidget(print);
    auto* closeButton = new QPushButton(QStringLiteral("閉じる"));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    controls->addWidget(closeButton);
    layout->addLayout(controls);
    // The signals are connected only after the items are added, so filling the combo box does not
    // trigger a load before a month has been prepared.
    connect(m_filter, &QComboBox::currentIndexChanged, this, [this](int index) { loadData(index); });
    connect(m_showValues, &QCheckBox::toggled, this, [this] { loadData(m_filter->currentIndex()); });
    connect(m_dataAddOn, &QCheckBox::toggled, this, [this] { loadData(m_filter->currentIndex()); });

    m_chartView = new QChartView;
    m_chartView->setObjectName(QStringLiteral("chartView"));
    m_chartView->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(m_chartView, 1);

    const bool maintenance = maintenanceViewsEnabled();
    m_grid = new QTableWidget(0, 20);
    m_grid->setObjectName(QStringLiteral("gridRows"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("カルテ番号"), QStringLiteral("氏名"), QStringLiteral("公費"), QStringLiteral("負担"),
         QStringLiteral("疾患"), QStringLiteral("管理料"), QStringLiteral("データ"),
         QStringLiteral("医学管理"), QStringLiteral("注射"), QStringLiteral("検査"), QStringLiteral("現在"),
         QStringLiteral("包括"), QStringLiteral("差額"), QStringLiteral("負担額"), QStringLiteral("年月"),
         QStringLiteral("保険"), QStringLiteral("種別"), QStringLiteral("疾患区分"), QStringLiteral("帯")});
    // The grid is always built but shown only when maintenance views are enabled; the window is
    // made taller to make room for it.
    m_grid->setVisible(maintenance);
    layout->addWidget(m_grid, 1);
    resize(1000, maintenance ? 1005 : 730);
}

QString SimulationGraphWindow::boxText(const char* name) const {
    const auto* box = findChild<QLineEdit*>(QLatin1String(name));
    return box != nullptr ? box->text() : QString();
}

void SimulationGraphWindow::run(const QString& month) {
    prepare(month);
    exec();
}

void SimulationGraphWindow::prepare(const QString& month) {
    // The month must be loaded into the list before loadData recomputes from it. The filter starts
    // at index 0, 全て.
    m_list.load(month);
    m_header->setText(QStringLiteral("対象年月：") + formatEraShortOrMonth(month));
    loadData(m_filter->currentIndex());
}

void SimulationGraphWindow::loadData(int filter) {
    // The chart sort, the filter index and the add-on box state go into the recomputation. The
    // figure texts and the bars are then read back from the list.
    m_list.loadData(SimulationSort::ChartAscending, filter, m_dataAddOn->isChecked());
    m_data = graphDataOf(m_list);
    // A box that cannot be found by name is skipped silently, so a renamed box simply stays empty.
    auto set = [this](const char* name, const QString& text) {
        if (auto* box = findChild<QLineEdit*>(QLatin1String(name)))
            box->setText(text);
    };
    set("edtTotalReceipts", m_list.totalReceiptsText());
    set("edtAlreadyBilled", m_list.alreadyBilledText());
    set("edtTotalPoints", m_list.totalPointsText());
    set("edtAlreadyBilledDetail", m_list.alreadyBilledDetailText());
    set("edtTargetCount", m_list.targetCountText());
    set("edtDifference", m_list.differenceText());
    set("edtPositiveDifference", m_list.positiveDifferenceText());

    auto* chart = new QChart;
    chart->legend()->hide();
    auto* series = new QStackedBarSeries;
    QStringList labels;
    // One set per colour, stacked so each band shows one bar.
    auto* blue = new QBarSet(QString());
    auto* red = new QBarSet(QString());
    blue->setColor(Qt::blue);
    red->setColor(Qt::red);
    // Starting at 1 keeps the axis range from being empty when there are no bars or every value is
    // zero; in that case the range is 0 to 1.
    int largest = 1;
    // The labels and both sets each get one entry per bar, in the same order, so index i in each
    // of them refers to the same bar.
    for (const GraphBar& bar : m_data.bars) {
        labels.append(bar.label);
        blue->append(bar.red ? 0 : bar.value);
        red->append(bar.red ? bar.value : 0);
        largest = std::max(largest, std::abs(bar.value));
    }
    series->append(blue);
    series->append(red);
    series->setBarWidth(0.8);
    chart->addSeries(series);
    auto* axisX = new QBarCategoryAxis;
    axisX->append(labels);
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    auto* axisY = new QValueAxis;
    const bool anyRed =
        std::any_of(m_data.bars.begin(), m_data.bars.end(), [](const GraphBar& b) { return b.red; });
    const bool anyBlue =
        std::any_of(m_data.bars.begin(), m_data.bars.end(), [](const GraphBar& b) { return !b.red; });
    // Examples: a blue bar of 300 and a red bar of -500 give a range of -500 to 500. Red bars
    // alone, up to 500, give -500 to 0. Blue bars alone give 0 to the largest value.
    axisY->setRange(anyRed ? -largest : 0, anyBlue || !anyRed ? largest : 0);
    axisY->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
    labelGraphBars(*chart, *series, *axisX, *axisY, m_data.bars, m_showValues->isChecked());
    // setChart releases the old chart without deleting it, so it is deleted after the swap;
    // deleting it earlier would leave the view pointing at a freed chart.
    QChart* old = m_chartView->chart();
    m_chartView->setChart(chart);
    delete old;

    // The chart is always rebuilt, but the grid is filled only when it is visible or maintenance
    // views are enabled.
    if (!m_grid->isVisible() && !maintenanceViewsEnabled())
        return;
    const QList<SimulationRow>& rows = m_list.rows();
    m_grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const SimulationRow& row = rows.at(r);
        const std::optional<int> band = differenceBand(row.replacement.differenceYen);
        // Five columns are appended to the row's own cells: SRYNGT, SNSKBN, RECESBT, BKBN and the
        // difference band. The band is blank when differenceBand returns none, and the loop drops
        // any cells past the grid's column count.
        QStringList cells = row.cells;
        cells << row.receipt.SRYNGT << row.receipt.SNSKBN << row.receipt.RECESBT
              << QString::number(row.receipt.BKBN) << (band ? QString::number(*band) : QString());
        for (int c = 0; c < cells.size() && c < m_grid->columnCount(); ++c)
            m_grid->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
}

QString SimulationGraphWindow::printTitle() const {
    return QStringLiteral("生活習慣病管理料置換えシミュレーショングラフ") +
           formatEraShortOrMonth(m_list.month());
}

void SimulationGraphWindow::paintChartPage(QPainter& painter, const QRect& page) {
    // The sheet: the title, the month and conditions, the month's figures,
    // then the chart's visible area drawn as vectors (the
    // graphics view renders its scene into the target rectangle) as wide as
    // the page allows at the chart's aspect ratio, and framed.
    const double mm = painter.device()->logicalDpiY() / 25.4;
    auto px = [&](double millimetres) { return int(std::lround(millimetres * mm)); };
    painter.save();
    QFont titleFont = painter.font();
    titleFont.setPointSizeF(14);
    titleFont.setBold(true);
    QFont textFont = painter.font();
    textFont.setPointSizeF(9);
    int y = page.top();
    auto line = [&](const QFont& font, const QString& text, int left, int width, double heightMm) {
        painter.setFont(font);
        painter.drawText(QRect(left, y, width, px(heightMm)), Qt::AlignLeft | Qt::AlignVCenter, text);
    };
    line(titleFont, QStringLiteral("生活習慣病管理料置換えシミュレーション　グラフ"), page.left(),
         page.width(), 8);
    // The title box is 8 mm high but the position moves down 9 mm. The conditions line moves 6 mm
    // for a 5 mm box, each figure line moves 5 mm, and a 3 mm gap comes before the chart.
    y += px(9);
    line(textFont,
         QStringLiteral("対象年月：") + formatEraShortOrMonth(m_list.month()) + QStringLiteral("    ") +
             m_list.printTitles(m_filter->currentIndex(), m_dataAddOn->isChecked()).last(),
         page.left(), page.width(), 5);
    y += px(6);
    const std::pair<const char*, QString> figures[] = {
        {"総レセプト件数", m_list.totalReceiptsText()},
        {"算定済件数", m_list.alreadyBilledText()},
        {"総保険点数", m_list.totalPointsText()},
        {"算定済内容", m_list.alreadyBilledDetailText()},
        {"対象件数（患者レセプト数）", m_list.targetCountText()},
        {"差額合計（対象レセプト全体）", m_list.differenceText()},
        {"差額合計（プラスレセプトのみ）", m_list.positiveDifferenceText()},
    };
    // One figure a line: the result lines are long.
    for (const auto& [caption, text] : figures) {
        line(textFont, QString::fromUtf8(caption) + QStringLiteral("：") + text, page.left(), page.width(),
             5);
        y += px(5);
    }
    y += px(3);
    const QRect source = m_chartView->viewport()->rect();
    const QRectF room(page.left(), y, page.width(), page.bottom() + 1 - y);
    QRectF target = room;
    // With a zero-sized viewport no scale is computed, and the chart is rendered into the whole
    // room.
    if (source.width() > 0 && source.height() > 0) {
        // Example: a 980×500 viewport in a 2700×1200 room scales by min(2.76, 2.4) = 2.4 to
        // 2352×1200. It is centred with 174 pixels on each side and stays at the top of the room.
        const double scale = std::min(room.width() / source.width(), room.height() / source.height());
        target.setSize(QSizeF(source.width() * scale, source.height() * scale));
        target.moveLeft(room.left() + (room.width() - target.width()) / 2);
    }
    m_chartView->render(&painter, target, source);
    // A zero-width pen is cosmetic, so the frame is one device pixel wide at any resolution.
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(target);
    // restore undoes the font, pen and brush changes, leaving the caller's painter state as it
    // was.
    painter.restore();
}

void SimulationGraphWindow::printGraph() {
    previewPaintedPages(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                    QPageLayout::Millimeter),
        printTitle(),
        [this](QPainter& painter, const std::function<void()>&) {
            // The whole sheet is painted into the painter's viewport in one call; the callback's
            // second argument is not used.
            paintChartPage(painter, painter.viewport());
        },
        this);
}

} // namespace tesmarin
