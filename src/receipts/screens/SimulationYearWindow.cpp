#include "receipts/screens/SimulationYearWindow.h"

#include "core/DateHelpers.h"
#include "core/Messenger.h"
#include "core/TextHelpers.h"
#include "db/SharedAccess.h"
#include "print/screens/PreparedPagesPreview.h"
#include "receipts/ReceiptSettings.h"
#include "receipts/screens/GraphBarLabels.h"
#include "receipts/screens/SimulationListWindow.h"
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
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsScene>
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
#include <cmath>
#include <numeric>

namespace tesmarin {

namespace {

// Columns holding numbers (right-aligned) and the yen columns drawn red
// below zero, as the month's list draws its difference columns.
bool isNumberColumn(int column) {
    return column > summaryStatusColumn;
}
bool isSignedYenColumn(int column) {
    return column == summaryDifferenceColumn || column == summaryCopaymentColumn;
}

// Grid captions: the table's captions broken onto two lines where they are
// long.
QString gridCaption(const QString& caption) {
    QString text = caption;
    text.replace(QLatin1Char(' '), QLatin1Char('\n'));
    if (text == QStringLiteral("総レセプト件数"))
        return QStringLiteral("総レセプト\n件数");
    return text;
}

// "R06.04": the short era form of a month for the chart's labels.
QString shortMonth(const QString& month) {
    return formatEraShortOrMonth(month + QStringLiteral("01")).left(6);
}

// A round step for about `parts` axis intervals over span: 1, 2 or 5 times
// a power of ten.
double roundStep(double span, int parts) {
    const double raw = span / parts;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0}) {
        if (raw <= factor * power)
            return factor * power;
    }
    return 10.0 * power;
}

bool isNegativeCell(const QString& text) {
    return text.startsWith(QLatin1Char('-'));
}

} // namespace

QChart* simulationYearChart(const SimulationYear& year, bool showValues) {
    auto* chart = new QChart;
    chart->legend()->hide();
    auto* series = new QStackedBarSeries;
    // One set per colour, stacked so each month shows one bar (as the
    // month's graph draws its bands).
    auto* blue = new QBarSet(QString());
    auto* red = new QBarSet(QString());
    blue->setColor(Qt::blue);
    red->setColor(Qt::red);
    QStringList labels;
    double lowest = 0;
    double highest = 0;
    for (const SimulationMonthSummary& m : year.months()) {
        // Axis labels are rich text: a month not imported says so on a second line.
        labels.append(m.imported ? shortMonth(m.month)
                                 : shortMonth(m.month) + QStringLiteral("<br>") + m.statusText());
        const double yen = m.imported ? double(m.differenceYen) : 0.0;
        blue->append(yen >= 0 ? yen : 0);
        red->append(yen < 0 ? yen : 0);
        lowest = std::min(lowest, yen);
        highest = std::max(highest, yen);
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
    if (lowest == 0 && highest == 0)
        highest = 10000;
    if (showValues) {
        const double room = (highest - lowest) * 0.15;
        lowest -= lowest < 0 ? room : 0;
        highest += highest > 0 ? room : 0;
    }
    const double step = roundStep(highest - lowest, 5);
    const double bottom = std::floor(lowest / step) * step;
    const double top = std::ceil(highest / step) * step;
    auto* axisY = new QCategoryAxis;
    axisY->setMin(bottom);
    axisY->setMax(top);
    axisY->setStartValue(bottom);
    axisY->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    for (double v = bottom; v <= top + step / 2; v += step)
        axisY->append(groupDigits(qint64(std::llround(v))), v);
    axisY->setTitleText(QStringLiteral("差額（円）"));
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
    if (showValues) {
        QList<qreal> ends;
        QStringList texts;
        for (const SimulationMonthSummary& m : year.months()) {
            ends.append(m.imported ? qreal(m.differenceYen) : 0);
            texts.append(m.imported ? groupDigits(m.differenceYen) : QString());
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
    button("CSV出力", "btnCsv", [this] { SaveCsv(); });
    button("印刷", "btnPrint", [this] { PrintSummary(); });
    button("閉じる", "btnClose", [this] { close(); });
    layout->addLayout(controls);

    const QStringList captions = SimulationYear::summaryColumnCaptions();
    m_grid = new QTableWidget(0, int(captions.size()));
    m_grid->setObjectName(QStringLiteral("StringGrid1"));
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
    for (int column = 2; column < captions.size(); ++column)
        m_grid->setColumnWidth(column, 76);
    m_grid->setToolTip(QStringLiteral("月をダブルクリックすると、その月の置換えシミュレーションを開きます"));
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { OpenMonth(row); });
    layout->addWidget(m_grid, 3);

    m_chartView = new QChartView;
    m_chartView->setObjectName(QStringLiteral("Chart1"));
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setMinimumHeight(220);
    layout->addWidget(m_chartView, 2);

    auto rebuild = [this] {
        if (m_ready)
            loadData();
    };
    connect(m_first, &QComboBox::currentIndexChanged, this, rebuild);
    connect(m_last, &QComboBox::currentIndexChanged, this, rebuild);
    connect(m_filterGroup, &QButtonGroup::idClicked, this, rebuild);
    connect(m_dataAddOn, &QCheckBox::toggled, this, rebuild);
    connect(m_minMonths, &QSpinBox::valueChanged, this, [this] { updatePatients(); });
    connect(m_showValues, &QCheckBox::toggled, this, [this] { fillChart(); });
    resize(1340, 720);
}

void SimulationYearWindow::run() {
    prepare();
    exec();
}

void SimulationYearWindow::prepare() {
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
    if (QAbstractButton* button = m_filterGroup->button(filter)) {
        button->setChecked(true);
        loadData();
    }
}

void SimulationYearWindow::setDataAddOn(bool on) {
    m_dataAddOn->setChecked(on);
}

void SimulationYearWindow::setMinMonths(int months) {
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
    if (first > last)
        std::swap(first, last); // a range chosen backwards is the same range
    if (first.isEmpty()) {
        m_status->setText(QStringLiteral("取り込まれた月がありません"));
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_year.loadData(first, last, m_filterGroup->checkedId(), m_dataAddOn->isChecked(),
                        [this](int done, int count) {
                            m_status->setText(QStringLiteral("集計中 %1／%2か月").arg(done).arg(count));
                            m_status->repaint();
                        });
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    if (!first.isEmpty()) {
        m_status->setText(QStringLiteral("%1か月").arg(m_year.months().size()) + m_year.notImportedSummary());
    }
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
    m_grid->setRowCount(int(months.size()) + 1);
    auto fillRow = [this](int row, const QStringList& cells, bool missing, bool totals) {
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            item->setTextAlignment(isNumberColumn(c) ? Qt::AlignRight | Qt::AlignVCenter
                                                     : Qt::AlignLeft | Qt::AlignVCenter);
            if (missing)
                item->setForeground(Qt::gray);
            else if (isSignedYenColumn(c) && isNegativeCell(cells.at(c)))
                item->setForeground(Qt::red);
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
    m_chartView->setChart(simulationYearChart(m_year, m_showValues->isChecked()));
    delete old;
}

void SimulationYearWindow::OpenMonth(int row) {
    if (row < 0 || row >= m_year.months().size())
        return; // the totals row
    const SimulationMonthSummary& month = m_year.months().at(row);
    if (!month.imported) {
        messenger().show(QStringLiteral("情報"), month.notImportedText(), MessageIcon::Information);
        return;
    }
    SimulationListWindow list(m_access, revision(), this);
    list.setConditions(m_year.filter(), m_year.dataAddOn());
    list.run(month.month);
}

void SimulationYearWindow::SaveCsv() {
    messenger().show(QStringLiteral("情報"), QStringLiteral("CSV保存場所を指定します。"),
                     MessageIcon::Information);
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
    if (!m_year.SaveCsv(path, error))
        messenger().show(QStringLiteral("エラー"), error, MessageIcon::Error);
}

QString SimulationYearWindow::rangeText() const {
    const QList<SimulationMonthSummary>& months = m_year.months();
    return months.isEmpty() ? QString()
                            : formatEraShortOrMonth(months.first().month) + QStringLiteral("～") +
                                  formatEraShortOrMonth(months.last().month);
}

QPageLayout SimulationYearWindow::printPageLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

void SimulationYearWindow::PrintSummary() {
    previewPaintedPages(
        printPageLayout(), QStringLiteral("生活習慣病管理料置換えシミュレーション年間集計") + rangeText(),
        [this](QPainter& painter, const std::function<void()>& newPage) { drawPages(painter, newPage); },
        this);
}

void SimulationYearWindow::paintPages(QPrinter& printer) {
    printer.setFullPage(false);
    printer.setPageLayout(printPageLayout());
    paintOnPrinter(printer, [this, &printer](QPainter& painter) {
        drawPages(painter, [&printer] { printer.newPage(); });
    });
}

QList<QStringList> SimulationYearWindow::printRows() const {
    QList<QStringList> rows;
    for (const SimulationMonthSummary& m : m_year.months())
        rows.append(SimulationYear::rowCells(m));
    return rows;
}

namespace {

// Inner room of a printed cell, left and right, and what a measured text
// keeps spare besides (rounding of the device's glyph positions).
constexpr double cellPaddingMm = 0.8;
constexpr double measureSlackMm = 0.4;
constexpr double cellPointsWanted = 7.5;
constexpr double cellPointsSmallest = 4.0;

QFont cellFont(const QFont& base, double points, bool bold) {
    QFont font = base;
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// The lines a caption is printed on (broken at its blanks).
QStringList captionLines(const QString& caption) {
    return caption.split(QLatin1Char(' '));
}

} // namespace

SummaryPrintColumns fitSummaryPrintColumns(const QStringList& captions, const QList<QStringList>& rows,
                                           const QStringList& totals, double pageWidthMm, const QFont& base,
                                           QPaintDevice& device) {
    const double dotsPerMm = device.logicalDpiX() / 25.4;
    SummaryPrintColumns columns;
    columns.points = cellPointsWanted;
    QList<double> needed(captions.size(), 0.0);
    for (;;) {
        const QFontMetricsF plain(cellFont(base, columns.points, false), &device);
        const QFontMetricsF bold(cellFont(base, columns.points, true), &device);
        auto widen = [&](qsizetype column, const QString& text, const QFontMetricsF& metrics) {
            const double mm =
                metrics.horizontalAdvance(text) / dotsPerMm + 2 * cellPaddingMm + measureSlackMm;
            needed[column] = std::max(needed.at(column), mm);
        };
        needed.fill(0.0);
        for (qsizetype c = 0; c < captions.size(); ++c) {
            for (const QString& line : captionLines(captions.at(c)))
                widen(c, line, bold);
        }
        for (const QStringList& row : rows) {
            for (qsizetype c = 0; c < row.size() && c < needed.size(); ++c)
                widen(c, row.at(c), plain);
        }
        for (qsizetype c = 0; c < totals.size() && c < needed.size(); ++c)
            widen(c, totals.at(c), bold);
        const double total = std::accumulate(needed.begin(), needed.end(), 0.0);
        if (total <= pageWidthMm || columns.points <= cellPointsSmallest)
            break;
        // Smaller type by the share the texts are too wide, measured again.
        columns.points = std::max(cellPointsSmallest, columns.points * pageWidthMm / total * 0.98);
    }
    // The spare width goes to the figure columns alike.
    const double spare = pageWidthMm - std::accumulate(needed.begin(), needed.end(), 0.0);
    const qsizetype figureColumns = needed.size() - (summaryStatusColumn + 1);
    if (spare > 0 && figureColumns > 0) {
        for (qsizetype c = summaryStatusColumn + 1; c < needed.size(); ++c)
            needed[c] += spare / double(figureColumns);
    }
    columns.widths = needed;
    return columns;
}

SummaryPrintColumns SimulationYearWindow::printColumns(QPaintDevice& device) const {
    const double pageWidthMm = printPageLayout().paintRect(QPageLayout::Millimeter).width();
    SummaryPrintColumns columns = fitSummaryPrintColumns(SimulationYear::summaryColumnCaptions(), printRows(),
                                                         m_year.totalsCells(), pageWidthMm, QFont(), device);
    // Rows as high as their type needs, never lower than 6 mm (9 mm for
    // the two-line captions).
    columns.rowHeight = std::max(6.0, columns.points * 0.8);
    columns.headerHeight = std::max(9.0, columns.points * 1.2);
    return columns;
}

void SimulationYearWindow::drawPages(QPainter& painter, const std::function<void()>& newPage) {
    const QRect page = painter.viewport();
    const double mm = painter.device()->logicalDpiY() / 25.4; // device pixels per millimetre
    auto px = [&](double millimetres) { return int(std::lround(millimetres * mm)); };
    const double width = page.width() / mm;
    const double height = page.height() / mm;

    QFont titleFont = painter.font();
    titleFont.setPointSizeF(14);
    titleFont.setBold(true);
    QFont textFont = painter.font();
    textFont.setPointSizeF(9);

    const QList<SimulationMonthSummary>& months = m_year.months();
    const QStringList captions = SimulationYear::summaryColumnCaptions();
    // Every caption and figure measured in its type: the columns as wide as
    // their texts (smaller type when the page is too narrow for them).
    const SummaryPrintColumns columns = printColumns(*painter.device());
    const QList<double>& widths = columns.widths;
    const QFont plainCell = cellFont(QFont(), columns.points, false);
    const QFont boldCell = cellFont(QFont(), columns.points, true);
    const double rowHeight = columns.rowHeight;
    const double headerHeight = columns.headerHeight;

    double at = 0;
    auto drawTitle = [&] {
        painter.setFont(titleFont);
        painter.drawText(QRect(0, 0, page.width(), px(8)), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("生活習慣病管理料置換えシミュレーション　年間集計"));
        painter.setFont(textFont);
        painter.drawText(QRect(0, px(9), page.width(), px(5)), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("期間：") + rangeText() + QStringLiteral("    ") + m_status->text() +
                             QStringLiteral("    ") + m_year.conditionsText());
        painter.drawText(QRect(0, px(14), page.width(), px(5)), Qt::AlignLeft | Qt::AlignVCenter,
                         m_year.patientsText(m_minMonths->value()));
        at = columns.top;
    };
    auto drawRow = [&](const QStringList& cells, double top, double rowH, bool header, bool missing,
                       bool totals) {
        double x = 0;
        for (int c = 0; c < cells.size(); ++c) {
            const QRect cell(px(x), px(top), px(x + widths.at(c)) - px(x), px(top + rowH) - px(top));
            if (header || totals)
                painter.fillRect(cell, header ? QColor(0x2f, 0x55, 0x97) : QColor(0xe8, 0xee, 0xf8));
            painter.setPen(QPen(Qt::black, 0));
            painter.drawRect(cell);
            QColor color = Qt::black;
            if (header)
                color = Qt::white;
            else if (missing)
                color = Qt::gray;
            else if (isSignedYenColumn(c) && isNegativeCell(cells.at(c)))
                color = Qt::red;
            painter.setPen(color);
            painter.setFont(totals || header ? boldCell : plainCell);
            const int align = header
                                  ? Qt::AlignCenter
                                  : (isNumberColumn(c) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
            painter.drawText(cell.adjusted(px(cellPaddingMm), 0, -px(cellPaddingMm), 0), align,
                             header ? captionLines(cells.at(c)).join(QLatin1Char('\n')) : cells.at(c));
            x += widths.at(c);
        }
        painter.setPen(Qt::black);
    };

    drawTitle();
    drawRow(captions, at, headerHeight, true, false, false);
    at += headerHeight;
    QList<std::pair<QStringList, int>> rows; // cells, 0 month / 1 missing / 2 totals
    for (const SimulationMonthSummary& m : months)
        rows.append({SimulationYear::rowCells(m), m.imported ? 0 : 1});
    rows.append({m_year.totalsCells(), 2});
    for (const auto& [cells, kind] : rows) {
        if (at + rowHeight > height) {
            newPage();
            at = 0;
            drawRow(captions, at, headerHeight, true, false, false);
            at += headerHeight;
        }
        drawRow(cells, at, rowHeight, false, kind == 1, kind == 2);
        at += rowHeight;
    }

    // The chart below the table, or on a page of its own when too little
    // room is left; drawn from a chart of a fixed size so the print does
    // not follow the window's size.
    const double chartMinimum = 70;
    at += 4;
    if (height - at < chartMinimum) {
        newPage();
        at = 0;
    }
    // The chart fills the width and the rest of the page (at most half the
    // page high), drawn at four scene units a millimetre so its texts keep
    // the size they have on the screen.
    const double chartHeight = std::min(height - at, height / 2);
    const QSizeF chartSize(width * 4, chartHeight * 4);
    const QRectF target(0, px(at), px(width), px(chartHeight));
    QGraphicsScene scene;
    QChart* chart = simulationYearChart(m_year, m_showValues->isChecked());
    scene.addItem(chart);
    chart->setGeometry(QRectF(QPointF(0, 0), chartSize));
    // Laid out now (not on the next turn of the event loop), so the axes and
    // the values written beside the bars have their places before drawing.
    chart->layout()->activate();
    scene.setSceneRect(QRectF(QPointF(0, 0), chartSize));
    scene.render(&painter, target, scene.sceneRect());
    painter.setPen(QPen(Qt::black, 0));
    painter.drawRect(target);
}

} // namespace tesmarin
