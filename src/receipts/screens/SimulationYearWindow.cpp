/*
 * Shows the simulation summed month by month over a chosen range of imported months, as a grid
 * with a totals row and a bar chart. prepare fills the two month combos and loads once. After
 * that, changes to the range, filter or add-on rebuild through loadData, which has m_year do the
 * summing and then refills the grid, the chart and the patients text in that order. m_ready keeps
 * the combos' own signals from loading while prepare and setRange set them. A double click on a
 * month opens that month's list under the same conditions.
 */
#include "receipts/screens/SimulationYearWindow.h"

#include "core/DateHelpers.h"
#include "core/Messenger.h"
#include "core/TextHelpers.h"
#include "db/SharedAccess.h"
#include "print/screens/PreparedPagesPreview.h"
#include "receipts/ReceiptSettings.h"
#include "receipts/screens/GraphBarLabels.h"
#include "receipts/screens/SimulationListWindow.h"
#include "report/ReportChart.h"
#include "report/screens/ReportOutput.h"
#include "ui/FileDialog.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QButtonGroup>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedBarSeries>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace tesmarin {

namespace {

// Columns holding numbers (right-aligned) and the yen columns drawn red
// below zero, as the month's list draws its difference columns.
bool isNumberColumn(int column) {
    // Columns after the status column hold figures and are right-aligned; the columns up to and
    // including the status column are text.
    return column > summaryStatusColumn;
}
bool isSignedYenColumn(int column) {
    return column == summaryDifferenceColumn || column == summaryCopaymentColumn;
}

// Grid captions: the table's captions broken onto two lines where they are
// long.
QString gridCaption(const QString& caption) {
    // A space becomes a line break, so "A B" shows as "A" over "B"; the one caption without a
    // space is broken by hand.
    QString text = caption;
    text.replace(QLatin1Char(' '), QLatin1Char('\n'));
    if (text == QStringLiteral("総レセプト件数"))
        return QStringLiteral("総レセプト\n件数");
    return text;
}

// A cell counts as negative only by its leading '-', so "-1,200" turns red while "0" and an empty
// cell do not.
bool isNegativeCell(const QString& text) {
    return text.startsWith(QLatin1Char('-'));
}

} // namespace

// The returned chart has no parent, so whoever takes it must delete it; here that is fillChart,
// through the view.
QChart* simulationYearChart(const SimulationYear& year, bool showValues) {
    const ReportChart data = simulationYearChartData(year, showValues);
    auto* chart = new QChart;
    chart->legend()->hide();
    auto* series = new QStackedBarSeries;
    // One set per colour, stacked so each month shows one bar (as the
    // month's graph draws its bands).
    auto* blue = new QBarSet(QString());
    auto* red = new QBarSet(QString());
    blue->setColor(data.positiveColor);
    red->setColor(data.negativeColor);
    QStringList labels;
    QList<double> values;
    for (const ReportChartBar& bar : data.bars) {
        // Axis labels are rich text: a month not imported says so on a second line.
        labels.append(QString(bar.label).replace(QLatin1Char('\n'), QStringLiteral("<br>")));
        // Each month puts its value in one set and 0 in the other. A value of -500 gives blue 0
        // and red -500, so the stack shows a single red bar below zero.
        blue->append(bar.value >= 0 ? bar.value : 0);
        red->append(bar.value < 0 ? bar.value : 0);
        values.append(bar.value);
    }
    series->append(blue);
    series->append(red);
    series->setBarWidth(0.8);
    chart->addSeries(series);
    auto* axisX = new QBarCategoryAxis;
    axisX->append(labels);
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);

    // The yen axis with separated labels on round values, zero always shown;
    // with values, room at each end that has bars for the values written
    // outside them. Few enough labels that each has its height (the axis
    // shortens labels to "…" when they are too close).
    const ReportChartScale scale = reportChartScale(values, showValues);
    // A category axis lets the labels sit exactly on scale.marks(), with the texts that
    // reportChartMarkText gives them, between scale.bottom and scale.top.
    auto* axisY = new QCategoryAxis;
    axisY->setMin(scale.bottom);
    axisY->setMax(scale.top);
    axisY->setStartValue(scale.bottom);
    axisY->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    for (double mark : scale.marks())
        axisY->append(reportChartMarkText(mark), mark);
    axisY->setTitleText(data.valueAxisTitle);
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
    // With values turned on, each bar's signed value and its text go to writeBarValues in month
    // order, the same order the bars were appended in.
    if (showValues) {
        QList<qreal> ends;
        QStringList texts;
        for (const ReportChartBar& bar : data.bars) {
            ends.append(bar.value);
            texts.append(bar.valueText);
        }
        writeBarValues(*chart, *series, ends, texts, axisX->labelsFont());
    }
    return chart;
}

SimulationYearWindow::SimulationYearWindow(SharedAccess& access, QWidget* parent)
    : QDialog(parent), m_access(access), m_year(*access.clinic()) {
    setWindowTitle(QStringLiteral("年間集計"));
    setObjectName(QStringLiteral("SimulationYearWindow"));
    auto* layout = new QVBoxLayout(this);

    auto* conditions = new QHBoxLayout;
    conditions->addWidget(new QLabel(QStringLiteral("期間")));
    m_first = new QComboBox;
    m_first->setObjectName(QStringLiteral("cbFrom"));
    m_last = new QComboBox;
    m_last->setObjectName(QStringLiteral("cbTo"));
    conditions->addWidget(m_first);
    conditions->addWidget(new QLabel(QStringLiteral("～")));
    conditions->addWidget(m_last);
    conditions->addSpacing(12);
    conditions->addWidget(new QLabel(QStringLiteral("様式")));
    m_revision = new QComboBox;
    m_revision->setObjectName(QStringLiteral("cbRevision"));
    m_revision->addItems({QStringLiteral("2022年"), QStringLiteral("2024年"), QStringLiteral("2026年")});
    // The combo index is the revision minus one, so revision() gives back 1 to 3, the numbers
    // SimulationListWindow takes.
    m_revision->setCurrentIndex(simulationRevision() - 1);
    conditions->addWidget(m_revision);
    auto* filterBox = new QGroupBox(QStringLiteral("対象患者リスト"));
    auto* filterLayout = new QHBoxLayout(filterBox);
    filterLayout->setContentsMargins(6, 2, 6, 2);
    m_filterGroup = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(simulationFilterCaption(i));
        radio->setObjectName(QStringLiteral("rbFilter%1").arg(i));
        m_filterGroup->addButton(radio, i);
        filterLayout->addWidget(radio);
    }
    m_filterGroup->button(0)->setChecked(true);
    conditions->addWidget(filterBox);
    m_dataAddOn = new QCheckBox(QStringLiteral("外来データ提出加算"));
    m_dataAddOn->setObjectName(QStringLiteral("DataAddOn"));
    conditions->addWidget(m_dataAddOn);
    conditions->addStretch();
    layout->addLayout(conditions);

    auto* controls = new QHBoxLayout;
    m_patients = new QLabel;
    m_patients->setObjectName(QStringLiteral("lblPatients"));
    QFont bold = m_patients->font();
    bold.setBold(true);
    m_patients->setFont(bold);
    controls->addWidget(m_patients);
    controls->addSpacing(12);
    controls->addWidget(new QLabel(QStringLiteral("計画書の対象とする月数")));
    m_minMonths = new QSpinBox;
    m_minMonths->setObjectName(QStringLiteral("spMinMonths"));
    // The range is 1 to 120 months, starting at 3. The value changes only the patients text, never
    // the loaded figures.
    m_minMonths->setRange(1, 120);
    m_minMonths->setValue(3);
    m_minMonths->setSuffix(QStringLiteral("か月以上"));
    controls->addWidget(m_minMonths);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("lblStatus"));
    controls->addWidget(m_status);
    controls->addStretch();
    m_showValues = new QCheckBox(QStringLiteral("値を表示"));
    m_showValues->setObjectName(QStringLiteral("cbValues"));
    controls->addWidget(m_showValues);
    auto button = [&](const char* caption, const char* name, auto slot) {
        auto* b = new QPushButton(QString::fromUtf8(caption));
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, slot);
        controls->addWidget(b);
    };
    button("CSV出力", "btnCsv", [this] { saveCsv(); });
    button("印刷", "btnPrint", [this] { printSummary(); });
    button("閉じる", "btnClose", [this] { close(); });
    layout->addLayout(controls);

    // The grid has as many columns as the summary has captions, so the cells from rowCells and
    // totalsCells fill it column for column.
    const QStringList captions = SimulationYear::summaryColumnCaptions();
    m_grid = new QTableWidget(0, int(captions.size()));
    m_grid->setObjectName(QStringLiteral("gridRows"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    QStringList headers;
    for (const QString& caption : captions)
        headers.append(gridCaption(caption));
    m_grid->setHorizontalHeaderLabels(headers);
    m_grid->horizontalHeader()->setMinimumHeight(36);
    m_grid->setColumnWidth(summaryMonthColumn, 96);
    m_grid->setColumnWidth(summaryStatusColumn, 78);
    // These widths hold only until the first fillGrid, which fits each column to its contents.
    for (int column = 2; column < captions.size(); ++column)
        m_grid->setColumnWidth(column, 76);
    m_grid->setToolTip(QStringLiteral("月をダブルクリックすると、その月の置換えシミュレーションを開きます"));
    connect(m_grid, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { openSimulationList(row); });
    layout->addWidget(m_grid, 3);

    m_chartView = new QChartView;
    m_chartView->setObjectName(QStringLiteral("chartView"));
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setMinimumHeight(220);
    layout->addWidget(m_chartView, 2);

    // Before prepare finishes, or while setRange sets the combos, m_ready is false and these
    // changes load nothing.
    auto rebuild = [this] {
        if (m_ready)
            loadData();
    };
    connect(m_first, &QComboBox::currentIndexChanged, this, rebuild);
    connect(m_last, &QComboBox::currentIndexChanged, this, rebuild);
    connect(m_filterGroup, &QButtonGroup::idClicked, this, rebuild);
    connect(m_dataAddOn, &QCheckBox::toggled, this, rebuild);
    // The minimum-months box and the values box redraw only the patients text or the chart, from
    // the data already loaded.
    connect(m_minMonths, &QSpinBox::valueChanged, this, [this] { updatePatients(); });
    connect(m_showValues, &QCheckBox::toggled, this, [this] { fillChart(); });
    resize(1340, 720);
}

void SimulationYearWindow::run() {
    prepare();
    exec();
}

void SimulationYearWindow::prepare() {
    // clear and addItem fire currentIndexChanged, so m_ready stays false until both combos are
    // set, and the single loadData at the end uses the chosen range. The combos offer every month
    // from the first imported month to the last, gaps included; with nothing imported they stay
    // empty.
    m_ready = false;
    const QStringList imported = m_year.importedMonths();
    m_first->clear();
    m_last->clear();
    if (!imported.isEmpty()) {
        for (const QString& month : SimulationYear::monthsBetween(imported.first(), imported.last())) {
            m_first->addItem(formatEraShortOrMonth(month), month);
            m_last->addItem(formatEraShortOrMonth(month), month);
        }
        const auto [first, last] = SimulationYear::defaultRange(imported);
        m_first->setCurrentIndex(m_first->findData(first));
        m_last->setCurrentIndex(m_last->findData(last));
    }
    m_ready = true;
    loadData();
}

bool SimulationYearWindow::setRange(const QString& first, const QString& last) {
    // Both months must already be in the combos; otherwise nothing changes and false comes back.
    // The two indexes are set while m_ready is false, so the range loads once rather than after
    // each combo.
    const int from = m_first->findData(first);
    const int to = m_last->findData(last);
    if (from < 0 || to < 0)
        return false;
    m_ready = false;
    m_first->setCurrentIndex(from);
    m_last->setCurrentIndex(to);
    m_ready = true;
    loadData();
    return true;
}

void SimulationYearWindow::setFilter(int filter) {
    // setChecked emits no idClicked, so the rebuild is asked for here. An id with no button, such
    // as 4, changes nothing and loads nothing.
    if (QAbstractButton* button = m_filterGroup->button(filter)) {
        button->setChecked(true);
        loadData();
    }
}

void SimulationYearWindow::setDataAddOn(bool on) {
    // toggled fires only when the state actually changes; with m_ready set, it then reloads
    // through the constructor's connection.
    m_dataAddOn->setChecked(on);
}

void SimulationYearWindow::setMinMonths(int months) {
    // The spin box clamps the value to 1 to 120, and valueChanged, fired only when the value
    // differs, updates only the patients text.
    m_minMonths->setValue(months);
}

int SimulationYearWindow::revision() const {
    return m_revision->currentIndex() + 1;
}

QString SimulationYearWindow::patientsText() const {
    return m_patients->text();
}

void SimulationYearWindow::loadData() {
    QString first = m_first->currentData().toString();
    QString last = m_last->currentData().toString();
    // The month keys compare as text, which orders "yyyymm" months by date: choosing "202406"
    // first and "202403" last loads March to June.
    if (first > last)
        std::swap(first, last); // a range chosen backwards is the same range
    // With no months the message is set but the load still runs, and this status text is not
    // replaced below.
    if (first.isEmpty()) {
        m_status->setText(QStringLiteral("取り込まれた月がありません"));
    }
    // The wait cursor is taken off again before an exception goes on, so a failed load does not
    // leave it showing.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_year.loadData(first, last, m_filterGroup->checkedId(), m_dataAddOn->isChecked(),
                        [this](int done, int count) {
                            m_status->setText(QStringLiteral("集計中 %1／%2か月").arg(done).arg(count));
                            // repaint draws the label at once instead of waiting for the event
                            // loop, which this synchronous load keeps busy.
                            m_status->repaint();
                        });
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    if (!first.isEmpty()) {
        m_status->setText(simulationYearStatusText(m_year));
    }
    // The grid, the chart and the patients text are all rebuilt from m_year after the load.
    fillGrid();
    fillChart();
    updatePatients();
}

void SimulationYearWindow::updatePatients() {
    m_patients->setText(m_year.patientsText(m_minMonths->value()));
}

void SimulationYearWindow::fillGrid() {
    const QList<SimulationMonthSummary>& months = m_year.months();
    m_grid->setUpdatesEnabled(false);
    m_grid->clearContents();
    // There is one row per month plus a final totals row, so with 12 months the totals sit at row
    // 12.
    m_grid->setRowCount(int(months.size()) + 1);
    auto fillRow = [this](int row, const QStringList& cells, bool missing, bool totals) {
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            item->setTextAlignment(isNumberColumn(c) ? Qt::AlignRight | Qt::AlignVCenter
                                                     : Qt::AlignLeft | Qt::AlignVCenter);
            // A month that was not imported is grey all the way across, and this takes precedence
            // over the red of a negative yen cell.
            if (missing)
                item->setForeground(Qt::gray);
            else if (isSignedYenColumn(c) && isNegativeCell(cells.at(c)))
                item->setForeground(Qt::red);
            // The totals row is bold on a light tinted background across every cell.
            if (totals) {
                QFont font = item->font();
                font.setBold(true);
                item->setFont(font);
                item->setBackground(QColor(0xe8, 0xee, 0xf8));
            }
            m_grid->setItem(row, c, item);
        }
    };
    for (int r = 0; r < months.size(); ++r)
        fillRow(r, SimulationYear::rowCells(months.at(r)), !months.at(r).imported, false);
    fillRow(int(months.size()), m_year.totalsCells(), false, true);
    // Every caption and figure whole: the columns take their contents' width.
    m_grid->resizeColumnsToContents();
    m_grid->setUpdatesEnabled(true);
}

void SimulationYearWindow::fillChart() {
    QChart* old = m_chartView->chart();
    // setChart hands the new chart to the view and lets go of the previous one, so the old chart
    // is deleted here, after the switch.
    m_chartView->setChart(simulationYearChart(m_year, m_showValues->isChecked()));
    delete old;
}

void SimulationYearWindow::openSimulationList(int row) {
    // A month that was not imported shows its message instead of opening a list.
    if (row < 0 || row >= m_year.months().size())
        return; // the totals row
    const SimulationMonthSummary& month = m_year.months().at(row);
    if (!month.imported) {
        messenger().show(QStringLiteral("情報"), month.notImportedText(), MessageIcon::Information);
        return;
    }
    // The list gets this window's revision and the filter and add-on that m_year loaded with.
    // setConditions runs before run, so the list's first build already uses them.
    SimulationListWindow list(m_access, revision(), this);
    list.setConditions(m_year.filter(), m_year.dataAddOn());
    list.run(month.month);
}

void SimulationYearWindow::saveCsv() {
    messenger().show(QStringLiteral("情報"), QStringLiteral("CSV保存場所を指定します。"),
                     MessageIcon::Information);
    // The proposed file name spans the first and last loaded months; with no months, both parts
    // are empty.
    const QString first =
        m_year.months().isEmpty() ? QString() : formatEraShortOrMonth(m_year.months().first().month);
    const QString last =
        m_year.months().isEmpty() ? QString() : formatEraShortOrMonth(m_year.months().last().month);
    const QString path =
        FileDialog::getSaveFileName(this, QStringLiteral("CSV出力"),
                                    QStringLiteral("生活習慣病管理料置換えシミュレーション年間集計") + first +
                                        QStringLiteral("～") + last + QStringLiteral(".csv"),
                                    QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!m_year.saveCsv(path, error))
        messenger().show(QStringLiteral("エラー"), error, MessageIcon::Error);
}

QPageLayout SimulationYearWindow::printPageLayout() {
    // A4 landscape with 10 mm margins, shared by the preview and by paintPages so both lay the
    // pages out alike.
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

QList<Report> SimulationYearWindow::printReports() const {
    // The reports are built from the loaded m_year, with the current minimum months and the state
    // of the values box.
    return simulationYearReports(m_year, m_minMonths->value(), m_showValues->isChecked());
}

SummaryPrintColumns SimulationYearWindow::printColumns() const {
    return simulationYearPrintColumns(m_year);
}

void SimulationYearWindow::printSummary() {
    const QList<Report> pages = printReports();
    previewPaintedPages(
        printPageLayout(), simulationYearPrintTitle(m_year),
        [&pages](QPainter& painter, const std::function<void()>& newPage) {
            // Each Report fills one page; newPage comes between pages and never before the first.
            for (qsizetype i = 0; i < pages.size(); ++i) {
                if (i > 0)
                    newPage();
                pages.at(i).paintPage(painter, 0);
            }
        },
        this);
}

void SimulationYearWindow::paintPages(QPrinter& printer) {
    // Prints to a printer the caller supplies. The page layout is set on that printer, and
    // setFullPage(false) puts the painter's origin at the printable area inside the margins.
    printer.setFullPage(false);
    printer.setPageLayout(printPageLayout());
    const QList<Report> pages = printReports();
    paintOnPrinter(printer, [&pages, &printer](QPainter& painter) {
        for (qsizetype i = 0; i < pages.size(); ++i) {
            if (i > 0)
                printer.newPage();
            pages.at(i).paintPage(painter, 0);
        }
    });
}

} // namespace tesmarin
