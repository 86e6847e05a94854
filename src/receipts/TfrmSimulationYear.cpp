/*
 * A dialog that summarises the fee replacement over a range of months. It keeps one SimulationYear
 * (m_year), built from the clinic. Changing the month boxes, the filter buttons or the add-on box
 * runs DataSet. DataSet has m_year summarise the range, then refills the grid, the chart and the
 * patients line. m_ready stops that rebuild while the month boxes are being refilled. Printing
 * runs from the preview's paintRequested through paintPages to drawPages, which draws the title,
 * the table with its page breaks, and a chart built by simulationYearChart, the same function the
 * screen uses.
 */
#include "receipts/TfrmSimulationYear.h"

#include "core/DateHelpers.h"
#include "core/Messenger.h"
#include "core/TextHelpers.h"
#include "db/SharedAccess.h"
#include "receipts/ReceiptSettings.h"
#include "receipts/TfrmKnjList.h"
#include "report/ReportOutput.h"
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
#include <QGraphicsScene>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedBarSeries>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace tesmarin {

namespace {

// Columns holding numbers (right-aligned) and the yen columns drawn red
// below zero, as the month's list draws its difference columns.
bool isNumberColumn(int column) {
    // A column is right-aligned only when it comes after the status column.
    return column > summaryStatusColumn;
}
// Only the difference and copayment columns are turned red when negative; the other figure columns
// stay black.
bool isSignedYenColumn(int column) {
    return column == summaryDifferenceColumn || column == summaryCopaymentColumn;
}

// Grid captions: the table's captions broken onto two lines where they are
// long.
QString gridCaption(const QString& caption) {
    // Each space becomes a line break. "総レセプト件数" has no space, so it is split explicitly below.
    QString text = caption;
    text.replace(QLatin1Char(' '), QLatin1Char('\n'));
    if (text == QStringLiteral("総レセプト件数"))
        return QStringLiteral("総レセプト\n件数");
    return text;
}

// "R06.04": the short era form of a month for the chart's labels.
QString shortMonth(const QString& month) {
    // Takes the first six characters of IFGetHzk3's text for the month's first day.
    return IFGetHzk3(month + QStringLiteral("01")).left(6);
}

// A round step for about `parts` axis intervals over span: 1, 2 or 5 times
// a power of ten.
double roundStep(double span, int parts) {
    // Worked example: span 25000 over 6 parts gives raw ≈ 4166.7 and power 1000. That exceeds
    // 1×1000 and 2×1000 but not 5×1000, so the step is 5000. A raw of 6000 passes all three
    // factors and gets 10000. span must be above zero; the chart ensures that.
    const double raw = span / parts;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0}) {
        if (raw <= factor * power)
            return factor * power;
    }
    return 10.0 * power;
}

// Negative figures are recognised only by a leading minus sign in their cell text.
bool isNegativeCell(const QString& text) {
    return text.startsWith(QLatin1Char('-'));
}

} // namespace

// The caller owns the returned chart. fillChart hands it to the view, and drawPages hands it to a
// scene.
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
        // Months not imported count as zero, so they never widen the axis range.
        const double yen = m.imported ? double(m.differenceYen) : 0.0;
        blue->append(yen >= 0 ? yen : 0);
        red->append(yen < 0 ? yen : 0);
        // lowest and highest both start at 0, so zero always lies inside the axis range.
        lowest = std::min(lowest, yen);
        highest = std::max(highest, yen);
    }
    series->append(blue);
    series->append(red);
    series->setBarWidth(0.8);
    series->setLabelsVisible(showValues);
    series->setLabelsFormat(QStringLiteral("@value"));
    chart->addSeries(series);
    auto* axisX = new QBarCategoryAxis;
    axisX->append(labels);
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);

    // The yen axis with separated labels on round values, zero always shown.
    if (lowest == 0 && highest == 0)
        highest = 10000;
    // The placeholder top above guarantees a non-zero span for roundStep. Example: lowest −12000
    // and highest 30000 give a span of 42000, a raw step of 7000 and a step of 10000. The axis
    // then runs from −20000 to 30000, with six labels.
    const double step = roundStep(highest - lowest, 6);
    const double bottom = std::floor(lowest / step) * step;
    const double top = std::ceil(highest / step) * step;
    auto* axisY = new QCategoryAxis;
    axisY->setMin(bottom);
    axisY->setMax(top);
    axisY->setStartValue(bottom);
    // With labels on the values, each appended category boundary below is labelled at its own
    // height, not in the middle of an interval.
    axisY->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // The half-step slack keeps the top label when repeated floating-point additions land slightly
    // above top.
    for (double v = bottom; v <= top + step / 2; v += step)
        axisY->append(SetComma(qint64(std::llround(v))), v);
    axisY->setTitleText(QStringLiteral("差額（円）"));
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
    return chart;
}

TfrmSimulationYear::TfrmSimulationYear(SharedAccess& access, QWidget* parent)
    : QDialog(parent), m_access(access), m_year(*access.clinic()) {
    setWindowTitle(QStringLiteral("年間集計"));
    setObjectName(QStringLiteral("TfrmSimulationYear"));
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
    // The box's index is the revision number minus one; revision() adds the one back. The box
    // triggers no rebuild; OpenMonth reads it when a month's list opens.
    m_revision->setCurrentIndex(simulationRevision() - 1);
    conditions->addWidget(m_revision);
    auto* filterBox = new QGroupBox(QStringLiteral("対象患者リスト"));
    auto* filterLayout = new QHBoxLayout(filterBox);
    filterLayout->setContentsMargins(6, 2, 6, 2);
    m_filterGroup = new QButtonGroup(this);
    // The button ids 0–3 are the filter values that DataSet passes on through checkedId().
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(simulationFilterCaption(i));
        radio->setObjectName(QStringLiteral("rbFilter%1").arg(i));
        m_filterGroup->addButton(radio, i);
        filterLayout->addWidget(radio);
    }
    m_filterGroup->button(0)->setChecked(true);
    conditions->addWidget(filterBox);
    m_dataAddOn = new QCheckBox(QStringLiteral("外来データ提出加算"));
    m_dataAddOn->setObjectName(QStringLiteral("CheckBox1"));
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
    // The spin box only rewrites the patients line (see the valueChanged connection below); it
    // never re-summarises the months.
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

    // Any rebuild is skipped while m_ready is false. InitSet and setRange change several boxes
    // under that guard and then run DataSet once.
    auto rebuild = [this] {
        if (m_ready)
            DataSet();
    };
    connect(m_first, &QComboBox::currentIndexChanged, this, rebuild);
    connect(m_last, &QComboBox::currentIndexChanged, this, rebuild);
    connect(m_filterGroup, &QButtonGroup::idClicked, this, rebuild);
    connect(m_dataAddOn, &QCheckBox::toggled, this, rebuild);
    connect(m_minMonths, &QSpinBox::valueChanged, this, [this] { updatePatients(); });
    // The values box rebuilds only the chart; the summary and the grid stay as they are.
    connect(m_showValues, &QCheckBox::toggled, this, [this] { fillChart(); });
    resize(1340, 720);
}

void TfrmSimulationYear::DspSet() {
    // InitSet fills everything before the modal loop starts, so the dialog opens already
    // summarised.
    InitSet();
    exec();
}

void TfrmSimulationYear::InitSet() {
    // Clearing and refilling the boxes emits currentIndexChanged repeatedly. With m_ready false,
    // none of those emissions runs DataSet.
    m_ready = false;
    const QStringList imported = m_year.importedMonths();
    m_first->clear();
    m_last->clear();
    if (!imported.isEmpty()) {
        // Every month from the first to the last imported month is offered, including months in
        // between that were not imported. Each item shows the era text and carries the month key
        // as its data.
        for (const QString& month : SimulationYear::monthsBetween(imported.first(), imported.last())) {
            m_first->addItem(IFGetHzk3(month), month);
            m_last->addItem(IFGetHzk3(month), month);
        }
        // If no month is imported, both boxes stay empty and DataSet reports that there are no
        // months.
        const auto [first, last] = SimulationYear::defaultRange(imported);
        m_first->setCurrentIndex(m_first->findData(first));
        m_last->setCurrentIndex(m_last->findData(last));
    }
    m_ready = true;
    DataSet();
}

bool TfrmSimulationYear::setRange(const QString& first, const QString& last) {
    const int from = m_first->findData(first);
    const int to = m_last->findData(last);
    if (from < 0 || to < 0)
        return false;
    // The guard makes the two index changes cost one summary instead of two.
    m_ready = false;
    m_first->setCurrentIndex(from);
    m_last->setCurrentIndex(to);
    m_ready = true;
    DataSet();
    return true;
}

void TfrmSimulationYear::setFilter(int filter) {
    // A programmatic setChecked does not emit idClicked, so DataSet is called explicitly here. An
    // unknown id does nothing.
    if (QAbstractButton* button = m_filterGroup->button(filter)) {
        button->setChecked(true);
        DataSet();
    }
}

void TfrmSimulationYear::setDataAddOn(bool on) {
    // The rebuild happens through toggled, which fires only when the state actually changes.
    // Setting the current state again does not re-summarise.
    m_dataAddOn->setChecked(on);
}

void TfrmSimulationYear::setMinMonths(int months) {
    // valueChanged fires only on an actual change, and then only the patients line is redone.
    m_minMonths->setValue(months);
}

int TfrmSimulationYear::revision() const {
    return m_revision->currentIndex() + 1;
}

QString TfrmSimulationYear::patientsText() const {
    return m_patients->text();
}

void TfrmSimulationYear::DataSet() {
    QString first = m_first->currentData().toString();
    QString last = m_last->currentData().toString();
    // Month keys are compared as text. Because an empty key sorts first, after the swap first is
    // empty whenever either box is empty.
    if (first > last)
        std::swap(first, last); // a range chosen backwards is the same range
    // The month summary still runs with the empty range, and this message is the only status set
    // for it.
    if (first.isEmpty()) {
        m_status->setText(QStringLiteral("取り込まれた月がありません"));
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // The summary runs synchronously. Its progress callback repaints the status label so the
        // month count shows before control returns to the event loop.
        m_year.DataSet(first, last, m_filterGroup->checkedId(), m_dataAddOn->isChecked(),
                       [this](int done, int count) {
                           m_status->setText(QStringLiteral("集計中 %1／%2か月").arg(done).arg(count));
                           m_status->repaint();
                       });
    } catch (...) {
        // Restoring the cursor before rethrowing keeps the override cursor stack balanced when the
        // summary throws.
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    // The status shows the number of months summarised, followed by m_year's note on months not
    // imported.
    if (!first.isEmpty()) {
        m_status->setText(QStringLiteral("%1か月").arg(m_year.months().size()) + m_year.notImportedSummary());
    }
    fillGrid();
    fillChart();
    updatePatients();
}

void TfrmSimulationYear::updatePatients() {
    m_patients->setText(m_year.patientsText(m_minMonths->value()));
}

void TfrmSimulationYear::fillGrid() {
    const QList<SimulationMonthSummary>& months = m_year.months();
    // Repaints are held back until the whole grid, including the column resize, is done.
    m_grid->setUpdatesEnabled(false);
    m_grid->clearContents();
    // One row per month plus the totals row at the end.
    m_grid->setRowCount(int(months.size()) + 1);
    auto fillRow = [this](int row, const QStringList& cells, bool missing, bool totals) {
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            item->setTextAlignment(isNumberColumn(c) ? Qt::AlignRight | Qt::AlignVCenter
                                                     : Qt::AlignLeft | Qt::AlignVCenter);
            // Gray for a missing month takes precedence over red. The totals row is never marked
            // missing, so a negative total still turns red.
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
    // The totals row index equals the month count, which is the row OpenMonth rejects.
    fillRow(int(months.size()), m_year.totalsCells(), false, true);
    // Every caption and figure whole: the columns take their contents' width.
    m_grid->resizeColumnsToContents();
    m_grid->setUpdatesEnabled(true);
}

void TfrmSimulationYear::fillChart() {
    // setChart releases the previous chart rather than deleting it, so the old one is deleted here
    // after the view has moved on.
    QChart* old = m_chartView->chart();
    m_chartView->setChart(simulationYearChart(m_year, m_showValues->isChecked()));
    delete old;
}

void TfrmSimulationYear::OpenMonth(int row) {
    // Row index months.size() is the totals row; anything outside the months is ignored.
    if (row < 0 || row >= m_year.months().size())
        return; // the totals row
    const SimulationMonthSummary& month = m_year.months().at(row);
    // A month not imported has no list to open; its explanation is shown instead.
    if (!month.imported) {
        messenger().show(QStringLiteral("情報"), month.notImportedText(), MessageIcon::Information);
        return;
    }
    TfrmKnjList list(m_access, revision(), this);
    // The list receives the filter and add-on that m_year was last summarised with, not whatever
    // the widgets show now.
    list.setConditions(m_year.filter(), m_year.dataAddOn());
    list.DspSet(month.month);
}

void TfrmSimulationYear::SaveCsv() {
    messenger().show(QStringLiteral("情報"), QStringLiteral("CSV保存場所を指定します。"),
                     MessageIcon::Information);
    // The proposed file name uses the first and last summarised months in era form. Both are empty
    // when nothing is summarised.
    const QString first = m_year.months().isEmpty() ? QString() : IFGetHzk3(m_year.months().first().month);
    const QString last = m_year.months().isEmpty() ? QString() : IFGetHzk3(m_year.months().last().month);
    const QString path =
        FileDialog::getSaveFileName(this, QStringLiteral("CSV出力"),
                                    QStringLiteral("生活習慣病管理料置換えシミュレーション年間集計") + first +
                                        QStringLiteral("～") + last + QStringLiteral(".csv"),
                                    QStringLiteral("CSV (*.csv)"));
    // An empty path means the save dialog was cancelled.
    if (path.isEmpty())
        return;
    QString error;
    if (!m_year.SaveCsv(path, error))
        messenger().show(QStringLiteral("エラー"), error, MessageIcon::Error);
}

void TfrmSimulationYear::PrintSummary() {
    // A4 across with 10 mm margins. drawPages measures everything from the printer's resolution,
    // so the layout in millimetres does not depend on it.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(QStringLiteral("印刷プレビュー"));
    addPreviewButtons(preview, {});
    preview.resize(1200, 720);
    // The preview can request painting more than once, for example when it is shown and again when
    // it prints. Each request redraws every page from m_year.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* target) { paintPages(*target); });
    preview.exec();
}

void TfrmSimulationYear::paintPages(QPrinter& printer) {
    paintOnPrinter(printer, [this, &printer](QPainter& painter) { drawPages(painter, printer); });
}

void TfrmSimulationYear::drawPages(QPainter& painter, QPrinter& printer) {
    // Sizes below are in millimetres of the painter's viewport. px converts them to device pixels;
    // for example, at 1200 dpi one millimetre is about 47.2 pixels.
    const QRect page = painter.viewport();
    const double mm = printer.resolution() / 25.4; // device pixels per millimetre
    auto px = [&](double millimetres) { return int(std::lround(millimetres * mm)); };
    const double width = page.width() / mm;
    const double height = page.height() / mm;

    QFont titleFont = painter.font();
    titleFont.setPointSizeF(14);
    titleFont.setBold(true);
    QFont textFont = painter.font();
    textFont.setPointSizeF(9);
    QFont cellFont = painter.font();
    cellFont.setPointSizeF(7.5);
    QFont boldCell = cellFont;
    boldCell.setBold(true);

    const QList<SimulationMonthSummary>& months = m_year.months();
    const QString range = months.isEmpty() ? QString()
                                           : IFGetHzk3(months.first().month) + QStringLiteral("～") +
                                                 IFGetHzk3(months.last().month);
    const QStringList captions = SimulationYear::summaryColumnCaptions();
    // Column widths in millimetres: month and state wider, the figures alike.
    QList<double> widths(captions.size(), (width - 24 - 20) / (captions.size() - 2));
    // The month column is 24 mm and the status column 20 mm; the rest of the width is split evenly
    // among the other columns. Example: 277 mm printable width with 10 captions gives
    // (277−24−20)/8 ≈ 29.1 mm for each figure column.
    widths[summaryMonthColumn] = 24;
    widths[summaryStatusColumn] = 20;
    const double rowHeight = 6;
    const double headerHeight = 9;

    // at is the current vertical position in millimetres from the page top. drawTitle, the row
    // loop and the chart placement all advance it.
    double at = 0;
    // The title block is drawn only on the first page. It uses 0–8 mm for the title, 9–14 mm for
    // the range line and 14–19 mm for the patients line, and the table starts at 21 mm.
    auto drawTitle = [&] {
        painter.setFont(titleFont);
        painter.drawText(QRect(0, 0, page.width(), px(8)), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("生活習慣病管理料置換えシミュレーション　年間集計"));
        painter.setFont(textFont);
        painter.drawText(QRect(0, px(9), page.width(), px(5)), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("期間：") + range + QStringLiteral("    ") + m_status->text() +
                             QStringLiteral("    ") + m_year.conditionsText());
        painter.drawText(QRect(0, px(14), page.width(), px(5)), Qt::AlignLeft | Qt::AlignVCenter,
                         m_year.patientsText(m_minMonths->value()));
        // The range line reuses the status label's current text, so the print shows the same month
        // count and not-imported note as the screen.
        at = 21;
    };
    auto drawRow = [&](const QStringList& cells, double top, double rowH, bool header, bool missing,
                       bool totals) {
        double x = 0;
        for (int c = 0; c < cells.size(); ++c) {
            // The width is px(x+w)−px(x) rather than px(w), so neighbouring cells share edges and
            // rounding leaves no gaps or overlaps.
            const QRect cell(px(x), px(top), px(x + widths.at(c)) - px(x), px(top + rowH) - px(top));
            if (header || totals)
                painter.fillRect(cell, header ? QColor(0x2f, 0x55, 0x97) : QColor(0xe8, 0xee, 0xf8));
            // A pen width of 0 draws a cosmetic line one device pixel wide at any resolution.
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
            painter.setFont(totals || header ? boldCell : cellFont);
            // Header captions are centred and wrapped, with spaces turned into line breaks as on
            // the screen. Figures are right-aligned and text is left-aligned.
            const int align = header
                                  ? Qt::AlignCenter | Qt::TextWordWrap
                                  : (isNumberColumn(c) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
            // The text is inset 0.8 mm from each side so it does not touch the cell's border.
            painter.drawText(cell.adjusted(px(0.8), 0, -px(0.8), 0), align,
                             header ? QString(cells.at(c)).replace(QLatin1Char(' '), QLatin1Char('\n'))
                                    : cells.at(c));
            x += widths.at(c);
        }
        painter.setPen(Qt::black);
    };

    drawTitle();
    drawRow(captions, at, headerHeight, true, false, false);
    at += headerHeight;
    // The kind value is the only thing that chooses gray (1) or the bold totals style (2) in
    // drawRow.
    QList<std::pair<QStringList, int>> rows; // cells, 0 month / 1 missing / 2 totals
    for (const SimulationMonthSummary& m : months)
        rows.append({SimulationYear::rowCells(m), m.imported ? 0 : 1});
    rows.append({m_year.totalsCells(), 2});
    for (const auto& [cells, kind] : rows) {
        // A row that would cross the bottom edge starts a new page whose header sits at the top,
        // with no title block. Example: with a 190 mm high page, the first page's rows start at 30
        // mm and 26 rows fit, because 30+26×6 = 186.
        if (at + rowHeight > height) {
            printer.newPage();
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
    // A 4 mm gap separates the table from the chart.
    at += 4;
    // Example: 12 months plus totals end the table at 30+13×6 = 108 mm, or 112 mm with the gap. On
    // a 190 mm page that leaves 78 mm, which is at least 70, so the chart stays on the same page.
    if (height - at < chartMinimum) {
        printer.newPage();
        at = 0;
    }
    // The chart fills the width and the rest of the page (at most half the
    // page high), drawn at four scene units a millimetre so its texts keep
    // the size they have on the screen.
    const double chartHeight = std::min(height - at, height / 2);
    const QSizeF chartSize(width * 4, chartHeight * 4);
    const QRectF target(0, px(at), px(width), px(chartHeight));
    // The scene takes ownership of the chart and deletes it when the scene goes out of scope at
    // the end of this method.
    QGraphicsScene scene;
    // The chart is built fresh from m_year with the values box's state; the screen's chart view is
    // not reused.
    QChart* chart = simulationYearChart(m_year, m_showValues->isChecked());
    chart->setGeometry(QRectF(QPointF(0, 0), chartSize));
    scene.addItem(chart);
    scene.setSceneRect(QRectF(QPointF(0, 0), chartSize));
    // The fixed scene size (four units per millimetre) is scaled onto the target rectangle, so the
    // result does not depend on the window's size.
    scene.render(&painter, target, scene.sceneRect());
    painter.setPen(QPen(Qt::black, 0));
    // The frame around the chart uses the same hairline pen as the table's cells.
    painter.drawRect(target);
}

} // namespace tesmarin
