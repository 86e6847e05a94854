/*
 * Lets the user import a receipt file and lists the stored months, one row per month, with marks
 * for the payer kinds present. Each row keeps the month's raw six-character key in a hidden
 * column. A single click stores that key for the hidden graph and list buttons, and a double-click
 * opens the simulation list for the month. An import runs through a long-work runner that updates
 * the count box as it goes, then reports the outcome, and the list is refilled afterwards.
 */
#include "receipts/screens/ReceiptMonthsWindow.h"

#include "core/DateHelpers.h"
#include "core/Messenger.h"
#include "db/ClinicStores.h"
#include "db/SharedAccess.h"
#include "patients/screens/ReceiptFileImportWork.h"
#include "receipts/ReceiptSettings.h"
#include "receipts/screens/SimulationGraphWindow.h"
#include "receipts/screens/SimulationListWindow.h"
#include "receipts/screens/SimulationYearWindow.h"
#include "ui/FileDialog.h"
#include "ui/LongWorkRunner.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace tesmarin {

QString receiptMonthRowText(const QString& month, bool shaho, bool kokuho, bool kouki) {
    // Both separating spaces are kept when a mark is blank, so the marks stay in fixed positions
    // from row to row. A month with only 国 reads as the month, two spaces, "[国]" and a trailing
    // space.
    return formatEraShortOrMonth(month) + QLatin1Char(' ') + (shaho ? QStringLiteral("[社]") : QString()) +
           QLatin1Char(' ') + (kokuho ? QStringLiteral("[国]") : QString()) + QLatin1Char(' ') +
           (kouki ? QStringLiteral("[後]") : QString());
}

ReceiptMonthsWindow::ReceiptMonthsWindow(SharedAccess& access, QWidget* parent)
    : QDialog(parent), m_access(access) {
    setWindowTitle(QStringLiteral("対象レセプト"));
    setObjectName(QStringLiteral("ReceiptMonthsWindow"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* select = new QPushButton(QStringLiteral("レセ電データ選択"));
    select->setObjectName(QStringLiteral("btnSelect"));
    connect(select, &QPushButton::clicked, this, &ReceiptMonthsWindow::chooseAndImportReceiptFile);
    top->addWidget(select);
    m_count = new QLineEdit;
    m_count->setObjectName(QStringLiteral("edtCount"));
    m_count->setReadOnly(true);
    m_count->setAlignment(Qt::AlignRight);
    // Room for seven digits: a month of a large clinic has tens of thousands
    // of receipts, and the box must not cut the count's first digits.
    m_count->setFixedWidth(
        std::max(90, m_count->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 16));
    top->addWidget(m_count);
    top->addWidget(new QLabel(QStringLiteral("件")));
    top->addStretch();
    // Present but hidden, as they always were.
    auto* graph = new QPushButton(QStringLiteral("グラフ表示"));
    graph->setObjectName(QStringLiteral("btnGraph"));
    graph->setVisible(false);
    connect(graph, &QPushButton::clicked, this, [this] {
        // The hidden button acts only after a row has been clicked and its stored key has six
        // characters. Clicking a row that has no key item clears the stored key.
        if (m_clickedMonth.size() == 6) {
            SimulationGraphWindow screen(m_access, this);
            screen.run(m_clickedMonth);
        }
    });
    auto* run = new QPushButton(QStringLiteral("実行"));
    run->setObjectName(QStringLiteral("btnRun"));
    run->setVisible(false);
    connect(run, &QPushButton::clicked, this, [this] {
        if (m_clickedMonth.size() == 6) {
            // This hidden list always opens with revision 1, whereas the double-click path takes
            // its revision from simulationRevision().
            SimulationListWindow list(m_access, 1, this);
            list.run(m_clickedMonth);
        }
    });
    top->addWidget(graph);
    top->addWidget(run);
    auto* year = new QPushButton(QStringLiteral("年間集計"));
    year->setObjectName(QStringLiteral("btnYear"));
    connect(year, &QPushButton::clicked, this, [this] {
        SimulationYearWindow summary(m_access, this);
        summary.run();
    });
    top->addWidget(year);
    auto* closeButton = new QPushButton(QStringLiteral("閉じる"));
    closeButton->setObjectName(QStringLiteral("btnClose"));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    top->addWidget(closeButton);
    layout->addLayout(top);

    m_grid = new QTableWidget(0, 3);
    m_grid->setObjectName(QStringLiteral("gridRows"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    // Column 0 is unused and hidden, column 1 shows the row text, and hidden column 2 holds the
    // month key that the click handlers read. The displayed text can therefore change without
    // breaking the lookups.
    m_grid->setHorizontalHeaderLabels({QString(), QStringLiteral("対象レセプト"), QString()});
    m_grid->setColumnHidden(0, true);
    m_grid->setColumnHidden(2, true);
    m_grid->setColumnWidth(1, 280);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { openSimulationList(row); });
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) {
        const QTableWidgetItem* item = m_grid->item(row, 2);
        m_clickedMonth = item != nullptr ? item->text() : QString();
    });
    layout->addWidget(m_grid, 1);
    resize(360, 480);
}

QString ReceiptMonthsWindow::countText() const {
    return m_count->text();
}

void ReceiptMonthsWindow::run() {
    fillList();
    exec();
}

void ReceiptMonthsWindow::fillList() {
    ReceiptMonthRecords headers;
    m_access.clinic()->receipts.listMonths(QString(), headers);
    // Several headers may carry the same month, so they are grouped here. months keeps the order
    // in which the store returned them, while the map, which sorts its keys, only gathers each
    // month's SNSKBN codes.
    QList<QString> months;
    QMap<QString, QStringList> kinds;
    for (const ReceiptMonthRecord& header : headers) {
        if (!kinds.contains(header.SRYNGT))
            months.append(header.SRYNGT);
        kinds[header.SRYNGT].append(header.SNSKBN);
    }
    // setRowCount trims or extends the table and setItem replaces each old item, so a refill after
    // an import leaves no stale rows.
    m_grid->setRowCount(int(months.size()));
    for (int r = 0; r < months.size(); ++r) {
        const QStringList& k = kinds[months.at(r)];
        // The codes "1", "2" and "6" set the 社, 国 and 後 marks. Any other code adds no mark, and a
        // code repeated across headers changes nothing.
        m_grid->setItem(r, 1,
                        new QTableWidgetItem(receiptMonthRowText(
                            months.at(r), k.contains(QStringLiteral("1")), k.contains(QStringLiteral("2")),
                            k.contains(QStringLiteral("6")))));
        m_grid->setItem(r, 2, new QTableWidgetItem(months.at(r)));
    }
}

ReceiptImportResult ReceiptMonthsWindow::importReceiptFile(const QString& file) {
    // The import runs beside the window with connections of its own; the
    // count box and the panel are painted from its control on a timer, so
    // the import pays one atomic store per receipt for its progress.
    LongWorkRunner runner(this, {QStringLiteral("レセ電データ取込"), QStringLiteral("件"), true,
                                 QStringLiteral("登録済みの分は残ります")});
    // The box shows the running count of processed receipts; the final figure is set below, once
    // the runner has returned.
    runner.setOnRepaint(
        [this](const WorkControl& control) { m_count->setText(QString::number(control.done())); });
    const ReceiptImportResult result =
        runReceiptFileImport(runner, file, &ReceiptImporter::importReceiptFile);
    // A cancelled import shows what it kept, not what it had read.
    m_count->setText(QString::number(result.cancelled ? result.committedReceipts : result.receipts));
    // Every import ends with what it stored, skipped and could not store.
    const ImportClosing closing = receiptImportClosing(result);
    messenger().show(QStringLiteral("レセ電データ取込"), closing.text, closing.icon);
    return result;
}

void ReceiptMonthsWindow::chooseAndImportReceiptFile() {
    const QString file =
        FileDialog::getOpenFileName(this, QStringLiteral("レセ電データ選択"), receiptFolder(),
                                    QStringLiteral("レセ電データ (*.UKE *.uke *.csv);;すべてのファイル (*)"));
    if (!file.isEmpty())
        importReceiptFile(file);
    // The list is refilled even when the file dialog was cancelled, so the window always reflects
    // the store after the button is used.
    fillList();
}

void ReceiptMonthsWindow::openSimulationList(int row) {
    const QTableWidgetItem* monthItem = m_grid->item(row, 2);
    const QString month = monthItem != nullptr ? monthItem->text() : QString();
    // A row whose key item is missing or not exactly six characters gives a warning instead of
    // opening. A row with a valid key but empty display text returns silently.
    if (month.size() != 6) {
        messenger().show(QStringLiteral("警告"), QStringLiteral("年月の選択がありません"),
                         MessageIcon::Warning);
        return;
    }
    const QTableWidgetItem* textItem = m_grid->item(row, 1);
    if (textItem == nullptr || textItem->text().isEmpty())
        return;
    // The revision comes from the settings, so the double-click follows the configured form
    // revision rather than the fixed one used by the hidden button.
    SimulationListWindow list(m_access, simulationRevision(), this);
    list.run(month);
}

} // namespace tesmarin
