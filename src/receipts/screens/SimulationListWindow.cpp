/*
 * Shows one month's fee-replacement simulation as a dialog. prepare loads the month into m_list,
 * and loadData asks it for the rows under the current sort, disease filter and add-on box, then
 * fills the totals boxes and the grid from what it returns. The grid's rows match m_list.rows()
 * one for one, so a grid row number is also the list index that every row action uses; hidden
 * columns keep each row's receipt keys and negative flags beside the shown cells. Column 1 holds
 * the '*' marks that choose rows for the bar buttons and for printing. Sorting is not the grid's
 * own: header clicks change m_sort and rebuild through loadData.
 */
#include "receipts/screens/SimulationListWindow.h"

#include "core/AppSettings.h"
#include "core/DateHelpers.h"
#include "core/Messenger.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "db/ClinicStores.h"
#include "db/SharedAccess.h"
#include "plan/screens/shared/PlanEditorOpening.h"
#include "platform/ScreenScale.h"
#include "print/PlanPdf.h"
#include "print/PlanPrintText.h"
#include "print/screens/PlanSheet2022Print.h"
#include "print/screens/PreparedPagesPreview.h"
#include "receipts/ReceiptLines.h"
#include "receipts/ReceiptSettings.h"
#include "receipts/screens/ListPrintPreparation.h"
#include "receipts/screens/PatientReceiptsWindow.h"
#include "receipts/screens/ReceiptDetailWindow.h"
#include "receipts/screens/ReceiptGridDelegates.h"
#include "receipts/screens/ReceiptPlanAction.h"
#include "receipts/screens/SimulationGraphWindow.h"
#include "ui/FileDialog.h"
#include "ui/LongWorkRunner.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tesmarin {

namespace {

// Grid column numbers. Row cells start at chartColumn, so cell c of a row lands in column c + 2,
// and the three action columns follow the hidden columns 16 to 18.
constexpr int columnCount = 25;
constexpr int chartColumn = 2;
constexpr int differenceColumn = 14;
constexpr int browseColumn = 19;
constexpr int reviewColumn = 20;
constexpr int planColumn = 21;

// Every totals box is read-only and carries an object name, so it can be found by that name; its
// text comes only from loadData.
QLineEdit* totalBox(const char* name) {
    auto* box = new QLineEdit;
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    return box;
}

} // namespace

// Revision 1 gets the first caption; any other value, 2 and 3 included, gets the 2024 caption.
QString simulationListCaption(int revision) {
    return revision == 1 ? QStringLiteral("生活習慣病管理料置換えシミュレーション")
                         : QStringLiteral("生活習慣病管理料置換えシミュレーション2024");
}

// The screen's dpi is read once here. It scales the grid's column widths and is handed on to the
// receipt and patient windows that the rows open.
SimulationListWindow::SimulationListWindow(SharedAccess& access, int revision, QWidget* parent)
    : QDialog(parent), m_access(access), m_revision(revision), m_dpi(currentScreenDpi()),
      m_list(*access.clinic()) {
    setWindowTitle(simulationListCaption(revision));
    setObjectName(QStringLiteral("SimulationListWindow"));
    auto* layout = new QVBoxLayout(this);

    m_monthLabel = new QLabel;
    m_monthLabel->setObjectName(QStringLiteral("lblMonth"));
    QFont big = m_monthLabel->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    m_monthLabel->setFont(big);
    layout->addWidget(m_monthLabel);

    auto* totals = new QGridLayout;
    m_totalReceipts = totalBox("edtTotalReceipts");
    m_alreadyBilled = totalBox("edtAlreadyBilled");
    m_totalPoints = totalBox("edtTotalPoints");
    m_alreadyBilledDetail = totalBox("edtAlreadyBilledDetail");
    m_targetCount = totalBox("edtTargetCount");
    m_difference = totalBox("edtDifference");
    m_positiveDifference = totalBox("edtPositiveDifference");
    // The seven totals are listed in the order they are laid out: the first four share two rows,
    // and the last three each take a full row.
    const std::pair<const char*, QLineEdit*> boxes[] = {
        {"総レセプト件数", m_totalReceipts},
        {"算定済件数", m_alreadyBilled},
        {"総保険点数", m_totalPoints},
        {"算定済内容", m_alreadyBilledDetail},
        {"対象件数（患者レセプト数）", m_targetCount},
        {"差額合計（対象レセプト全体）", m_difference},
        {"差額合計（プラスレセプトのみ）", m_positiveDifference},
    };
    int at = 0;
    for (const auto& [caption, box] : boxes) {
        auto* label = new QPushButton(QString::fromUtf8(caption));
        label->setFlat(true);
        // The caption panels sort by chart number as the header does.
        connect(label, &QPushButton::clicked, this, [this] { headerClicked(chartColumn); });
        // For at below 4 the pairs fill a 2×2 block: at = 3 gives row 1, label column 2 and box
        // column 3. From at = 4 on, each pair takes its own row, at - 2, with the box spanning
        // three columns: at = 6 lands on row 4.
        const int row = at < 4 ? at / 2 : at - 2;
        const int column = at < 4 ? (at % 2) * 2 : 0;
        totals->addWidget(label, row, column);
        totals->addWidget(box, row, column + 1, 1, at < 4 ? 1 : 3);
        ++at;
    }
    layout->addLayout(totals);

    auto* controls = new QHBoxLayout;
    auto* filterBox = new QGroupBox(QStringLiteral("対象患者リスト"));
    auto* filterLayout = new QHBoxLayout(filterBox);
    // Button ids 0 to 3 are the filter values that m_filter and m_list.loadData use, in the order
    // of the captions below.
    m_filterGroup = new QButtonGroup(this);
    const char* filters[] = {"全て", "糖尿病", "高血圧症", "脂質異常症"};
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(filters[i]));
        radio->setObjectName(QStringLiteral("rbFilter%1").arg(i));
        m_filterGroup->addButton(radio, i);
        filterLayout->addWidget(radio);
    }
    m_filterGroup->button(0)->setChecked(true);
    // idClicked fires only on a user's click, not on setChecked, so setConditions has to load by
    // itself. Until prepare has run, bFirst is false and a click only records the filter.
    connect(m_filterGroup, &QButtonGroup::idClicked, this, [this](int id) {
        m_filter = id;
        if (bFirst)
            loadData();
    });
    controls->addWidget(filterBox);
    m_dataAddOn = new QCheckBox(QStringLiteral("外来データ提出加算"));
    m_dataAddOn->setObjectName(QStringLiteral("DataAddOn"));
    // toggled also fires when setChecked changes the box from code, which is why setConditions
    // clears bFirst around its own setChecked.
    connect(m_dataAddOn, &QCheckBox::toggled, this, [this] {
        if (bFirst)
            loadData();
    });
    controls->addWidget(m_dataAddOn);
    controls->addStretch();
    layout->addLayout(controls);

    // The buttons sit in a bar of their own below the grid, which scrolls
    // inside the window: they stay where they are whatever the grid shows.
    auto* buttonBar = new QWidget;
    buttonBar->setObjectName(QStringLiteral("buttonBar"));
    auto* buttonRow = new QHBoxLayout(buttonBar);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    auto button = [&](const char* caption, const char* name, auto slot) {
        auto* b = new QPushButton(QString::fromUtf8(caption));
        b->setObjectName(QLatin1String(name));
        // Never narrower than its caption.
        b->setMinimumWidth(b->sizeHint().width());
        connect(b, &QPushButton::clicked, this, slot);
        buttonRow->addWidget(b);
        return b;
    };
    // The bar buttons act on the first marked row. With no '*' anywhere, firstMarkedRow gives -1
    // and each open method returns without doing anything.
    button("閲覧", "btnBrowse", [this] { openReceiptDetail(firstMarkedRow()); });
    button("縦覧", "btnReview", [this] { openPatientReceipts(firstMarkedRow()); });
    button("計画", "btnPlan", [this] { openPlanOfRow(firstMarkedRow()); });
    m_selectAll = button("全て選択", "btnSelectAll", [this] { selectAll(); });
    buttonRow->addStretch();
    // The graph gets the access object and the month this list has loaded; it is shown modally and
    // is gone when run returns.
    button("グラフ表示", "btnGraph", [this] {
        SimulationGraphWindow graph(m_access, this);
        graph.run(m_list.month());
    });
    button("CSV出力", "btnCsv", [this] { saveCsv(); });
    button("印刷", "btnPrint", [this] { printList(); });
    buttonRow->addSpacing(12);
    button("閉じる", "btnClose", [this] { close(); });

    // All 25 columns exist even where hidden, so the receipt keys can sit at fixed column numbers.
    m_grid = new QTableWidget(0, columnCount);
    m_grid->setObjectName(QStringLiteral("gridRows"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    // Columns given no caption here (0, 1, 16 to 18 and 20 to 24) show an empty header. The ▲ and
    // ▼ sort marks of chartColumn and differenceColumn are rewritten later by headerClicked.
    QStringList captions(columnCount);
    captions[chartColumn] = QStringLiteral("カルテ番号▲");
    captions[3] = QStringLiteral("患者氏名");
    captions[4] = QStringLiteral("公費");
    captions[5] = QStringLiteral("自己\n負担");
    captions[6] = QStringLiteral("対象疾患");
    captions[7] = QStringLiteral("生活習病\n管理料（点）");
    captions[8] = QStringLiteral("データ提供\n評価（点）");
    captions[9] = QStringLiteral("包括対象（点）\n医学管理等");
    captions[10] = QStringLiteral("\n注射");
    captions[11] = QStringLiteral("\n検査等");
    captions[12] = QStringLiteral("総点数（点）\n現在");
    captions[13] = QStringLiteral("\n包括");
    captions[differenceColumn] =
        m_revision == 1 ? QStringLiteral("差額(円)▲\n総額") : QStringLiteral("差額（円）▲\n総額");
    captions[15] = QStringLiteral("\n負担");
    captions[browseColumn] = QStringLiteral("操作");
    m_grid->setHorizontalHeaderLabels(captions);
    m_grid->horizontalHeader()->setMinimumHeight(40);
    // Column 0 and the columns holding receipt keys and negative flags are hidden: they carry data
    // for the code, not for the reader.
    for (int column : {0, 16, 17, 18, 22, 23, 24})
        m_grid->setColumnHidden(column, true);
    m_grid->setColumnWidth(1, 28);
    m_grid->setColumnWidth(2, scaledColumnWidth(90, m_dpi));
    m_grid->setColumnWidth(3, scaledColumnWidth(100, m_dpi));
    m_grid->setColumnWidth(4, scaledColumnWidth(25, m_dpi));
    for (int column : {5, browseColumn, reviewColumn, planColumn})
        m_grid->setColumnWidth(column, scaledColumnWidth(40, m_dpi));
    for (int column = 6; column <= 15; ++column)
        m_grid->setColumnWidth(column, scaledColumnWidth(80, m_dpi));
    widenColumnsToCaptions(*m_grid);
    // One delegate object serves all three action columns; the mark column gets its own.
    auto* buttons = new ButtonCellDelegate(m_grid);
    for (int column : {browseColumn, reviewColumn, planColumn})
        m_grid->setItemDelegateForColumn(column, buttons);
    m_grid->setItemDelegateForColumn(1, new MarkCellDelegate(m_grid));
    // A header click re-sorts through headerClicked. A single click on a cell may toggle a mark or
    // run a row action, and a double click anywhere in a row opens that row's receipt.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &SimulationListWindow::headerClicked);
    connect(m_grid, &QTableWidget::cellClicked, this, &SimulationListWindow::cellClicked);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { openReceiptDetail(row); });
    layout->addWidget(m_grid, 1);
    layout->addWidget(buttonBar);
    // Within what a 1366×768 screen leaves beside a window frame and a panel;
    // the grid scrolls its rows and columns itself.
    resize(1340, 690);
}

void SimulationListWindow::run(const QString& month) {
    // prepare has to run first, because incomplete can only be judged after m_list.load; for an
    // incomplete month the warning appears and the dialog is never shown.
    prepare(month);
    // A month whose import stopped has no list: its figures are not whole.
    if (m_list.incomplete()) {
        messenger().show(QStringLiteral("警告"), m_list.notImportedText(), MessageIcon::Warning);
        return;
    }
    exec();
}

void SimulationListWindow::prepare(const QString& month) {
    m_list.load(month);
    // bFirst is set before loadData so that later filter and add-on changes rebuild the list;
    // until this point they are only recorded.
    bFirst = true;
    loadData();
}

// m_list.loadData does the sorting and filtering, and this method only copies its texts and rows
// out. The grid is rebuilt from scratch, so any marks are lost.
void SimulationListWindow::loadData() {
    m_monthLabel->setText(formatEraShortOrMonth(m_list.month()));
    m_list.loadData(m_sort, m_filter, m_dataAddOn->isChecked());
    m_totalReceipts->setText(m_list.totalReceiptsText());
    m_alreadyBilled->setText(m_list.alreadyBilledText());
    m_totalPoints->setText(m_list.totalPointsText());
    m_alreadyBilledDetail->setText(m_list.alreadyBilledDetailText());
    m_targetCount->setText(m_list.targetCountText());
    m_difference->setText(m_list.differenceText());
    m_positiveDifference->setText(m_list.positiveDifferenceText());

    const QList<SimulationRow>& rows = m_list.rows();
    // Painting is held off while every item is inserted, and turned back on at the end.
    m_grid->setUpdatesEnabled(false);
    m_grid->clearContents();
    m_grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const SimulationRow& row = rows.at(r);
        auto set = [&](int column, const QString& text,
                       Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
            auto* item = new QTableWidgetItem(text);
            item->setTextAlignment(align);
            m_grid->setItem(r, column, item);
            return item;
        };
        set(1, QString());
        // Cell c goes to column c + 2, so cells 5 to 13 are the figures in columns 7 to 15, which
        // are right-aligned.
        for (int c = 0; c < row.cells.size(); ++c) {
            const int column = c + 2;
            const bool number = column >= 7 && column <= 15;
            QTableWidgetItem* item =
                set(column, row.cells.at(c),
                    number ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
            // Only the two difference columns, 14 and 15, turn red on a negative row; the other
            // figures keep the default colour.
            if (row.negative() && (column == 14 || column == 15))
                item->setForeground(Qt::red);
        }
        set(16, row.receipt.SRYNGT);
        set(17, row.receipt.SNSKBN);
        set(18, row.receipt.RECESBT);
        set(browseColumn, QStringLiteral("閲覧"));
        set(reviewColumn, QStringLiteral("縦覧"));
        set(planColumn, QStringLiteral("計画"));
        set(22, QString::number(row.receipt.BKBN));
        set(23, row.negative() ? QStringLiteral("1") : QString());
        set(24, row.negative() ? QStringLiteral("1") : QString());
    }
    m_grid->setUpdatesEnabled(true);
    // The rebuild has cleared every mark, so the select-all toggle starts again from "全て選択".
    m_allMarked = false;
    m_selectAll->setText(QStringLiteral("全て選択"));
}

// A click on chartColumn from any other sort, a difference sort included, starts at
// ChartAscending, and a second click gives ChartDescending; the difference column toggles the same
// way. Any other column returns before loadData, so it neither re-sorts nor reloads.
void SimulationListWindow::headerClicked(int column) {
    QTableWidgetItem* header = m_grid->horizontalHeaderItem(column);
    if (column == chartColumn) {
        m_sort = m_sort == SimulationSort::ChartAscending ? SimulationSort::ChartDescending
                                                          : SimulationSort::ChartAscending;
        m_grid->horizontalHeaderItem(chartColumn)
            ->setText(m_sort == SimulationSort::ChartAscending ? QStringLiteral("カルテ番号▲")
                                                               : QStringLiteral("カルテ番号▼"));
    } else if (column == differenceColumn) {
        m_sort = m_sort == SimulationSort::DifferenceAscending ? SimulationSort::DifferenceDescending
                                                               : SimulationSort::DifferenceAscending;
        header->setText(m_sort == SimulationSort::DifferenceAscending ? QStringLiteral("差額(円)▲\n総額")
                                                                      : QStringLiteral("差額(円)▼\n総額"));
    } else {
        return;
    }
    loadData();
}

void SimulationListWindow::cellClicked(int row, int column) {
    // The mark column toggles between '*' and empty; the item always exists because loadData sets
    // column 1 of every row.
    if (column == 1) {
        QTableWidgetItem* item = m_grid->item(row, 1);
        item->setText(item->text() == QLatin1String("*") ? QString() : QStringLiteral("*"));
    } else if (column == browseColumn) {
        openReceiptDetail(row);
    } else if (column == reviewColumn) {
        openPatientReceipts(row);
    } else if (column == planColumn) {
        openPlanOfRow(row);
    }
}

void SimulationListWindow::selectAll() {
    // The toggle follows m_allMarked, not what the rows show: after a few rows have been marked by
    // hand, the first press still marks every row.
    m_allMarked = !m_allMarked;
    for (int r = 0; r < m_grid->rowCount(); ++r)
        m_grid->item(r, 1)->setText(m_allMarked ? QStringLiteral("*") : QString());
    m_selectAll->setText(m_allMarked ? QStringLiteral("全て解除") : QStringLiteral("全て選択"));
}

int SimulationListWindow::firstMarkedRow() const {
    // Rows are checked from the top down, so with rows 2 and 5 marked the result is 2.
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        if (m_grid->item(r, 1)->text() == QLatin1String("*"))
            return r;
    }
    return -1;
}

void SimulationListWindow::openReceiptDetail(int row) {
    // The row number is checked against m_list's rows because the bar buttons pass -1 when nothing
    // is marked.
    if (row < 0 || row >= m_list.rows().size())
        return;
    const TargetReceiptRecord& receipt = m_list.rows().at(row).receipt;
    // A row with no patient number has no receipt to read, so nothing happens.
    if (receipt.PATIENT_NO.isEmpty())
        return;
    // The stored file is chosen by the receipt's SNSKBN, and the patient number, SRYNGT and
    // RECESBT pick its lines out of that file.
    const QString name = m_list.storedFileName(receipt.SNSKBN);
    const QString file = storedReceiptFilePath(name);
    const ReceiptLines lines =
        readReceiptLines(file, receipt.PATIENT_NO, receipt.SRYNGT, receipt.RECESBT, receipt.SNSKBN);
    // Either a file that did not open or an empty stored name stops here. The message is the
    // reader's own error when it gave one, and the no-copy message otherwise.
    if (!lines.opened || name.isEmpty()) {
        messenger().show(QStringLiteral("エラー"),
                         lines.error.isEmpty() ? QStringLiteral("レセ電データの控えがありません。")
                                               : lines.error,
                         MessageIcon::Error);
        return;
    }
    ReceiptDetailWindow detail(*m_access.master(), this);
    // The row's mark is passed on to the detail window, along with the receipt's BKBN and the dpi.
    detail.run(lines.lines, receipt.BKBN, m_dpi, m_grid->item(row, 1)->text() == QLatin1String("*"));
}

void SimulationListWindow::openPatientReceipts(int row) {
    if (row < 0 || row >= m_list.rows().size() || m_list.rows().at(row).receipt.PATIENT_NO.isEmpty())
        return;
    PatientReceiptsWindow view(m_access, this);
    view.run(m_list.rows().at(row).receipt.PATIENT_NO, m_dpi);
}

void SimulationListWindow::openPlanOfRow(int row) {
    if (row < 0 || row >= m_list.rows().size())
        return;
    // The new plan is opened from the row's patient number and BKBN.
    openNewPlanFromReceipt(m_access, m_list.rows().at(row).receipt.PATIENT_NO,
                           m_list.rows().at(row).receipt.BKBN, this);
}

void SimulationListWindow::saveCsv() {
    messenger().show(QStringLiteral("情報"), QStringLiteral("CSV保存場所を指定します。"),
                     MessageIcon::Information);
    // The proposed name is the caption followed by the month as the label shows it. An empty path
    // means the dialog was cancelled, and nothing is written.
    const QString path =
        FileDialog::getSaveFileName(this, QStringLiteral("CSV出力"),
                                    QStringLiteral("生活習慣病管理料置換えシミュレーション") +
                                        m_monthLabel->text() + QStringLiteral(".csv"),
                                    QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!m_list.saveCsv(path, error))
        messenger().show(QStringLiteral("エラー"), error, MessageIcon::Error);
}

void SimulationListWindow::setConditions(int filter, bool dataAddOn) {
    // A filter outside 0 to 3 falls back to 0 (all). setChecked on a radio button emits no
    // idClicked, so the filter change alone loads nothing.
    m_filter = filter >= 0 && filter <= 3 ? filter : 0;
    m_filterGroup->button(m_filter)->setChecked(true);
    const bool first = bFirst;
    bFirst = false; // the list is built once, by prepare or here
    m_dataAddOn->setChecked(dataAddOn);
    bFirst = first;
    // When this is called before prepare, as the year window does, bFirst is still false and
    // prepare's own loadData uses these conditions; when it is called after prepare, the list is
    // rebuilt once here.
    if (bFirst)
        loadData();
}

void SimulationListWindow::printList() {
    // The marked rows as they are shown.
    QList<QStringList> lines;
    // Only marked rows are printed, in grid order. Each takes its first 14 cells, the ones shown
    // in columns 2 to 15; r also indexes m_list.rows() because the two match.
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        if (m_grid->item(r, 1)->text() == QLatin1String("*"))
            lines.append(m_list.rows().at(r).cells.mid(0, 14));
    }
    // The list's pages are drawn beside the window; the preview here paints
    // only the pages in view.
    const QStringList titles = m_list.printTitles(m_filter, m_dataAddOn->isChecked());
    const QList<ReportTotalRow> totals = m_list.printTotals();
    QPrinter printer(QPrinter::HighResolution);
    // The printer's resolution is read before the work starts, so the pages are prepared at the
    // resolution the preview prints at.
    const int resolution = printer.resolution();
    LongWorkRunner runner(this, {QStringLiteral("一覧の印刷準備"), QStringLiteral("ページ")});
    const PreparedListPrint prepared = runner.run(
        [&](WorkControl&) { return prepareSimulationListPrint(lines, titles, totals, resolution); });
    // A cancelled preparation shows no preview.
    if (prepared.cancelled)
        return;
    // "PDF出力" proposes the file named as the list's CSV file is: the title
    // and the month.
    PreviewPdf pdf;
    // titles.value(0) gives an empty string when there are no titles, so the PDF title is then the
    // caption alone.
    pdf.settings.title = QStringLiteral("生活習慣病管理料置換えシミュレーション") + titles.value(0);
    pdf.settings.author = pdfAuthor();
    pdf.settings.creator = pdfAuthor();
    pdf.proposedPath = planPdfPath(pdf.settings.title);
    previewPreparedPages(prepared.pages, printer, this, &pdf);
}

} // namespace tesmarin
