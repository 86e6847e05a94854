/*
 * Lists the back-up databases of backupFolder in a grid and returns the path of the row the user
 * clicked. fillList rebuilds the grid from restoreCandidates with the "全て表示" state and the current
 * order; toggleOrder flips the order and refills. A row click stores the hidden path column in
 * m_chosen, and "OK" accepts only when that path contains ".FDB". m_chosen survives a refill only
 * while the new list still holds that path.
 */
#include "maintenance/screens/RestoreListDialog.h"

#include "ui/ScreenHelpers.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace tesmarin {

namespace {
// Column 0 is never filled and stays hidden; kPath is hidden too and holds the full path that a
// click reads. kRestoreColumns is the column count.
enum RestoreColumn : int {
    kNumber = 1,
    kFileName = 2,
    kCreated = 3,
    kRemark = 4,
    kPath = 5,
    kRestoreColumns = 6,
};
// Rows are a fixed 20 pixels high because the vertical header's resize mode is Fixed.
constexpr int restoreRowHeight = 20;

} // namespace

RestoreListDialog::RestoreListDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("RestoreListDialog"));
    setWindowTitle(QStringLiteral("データ復元"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("grdBackups"));
    m_grid->setColumnCount(kRestoreColumns);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setDefaultSectionSize(restoreRowHeight);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setSectionsClickable(false);
    // The running-number column is narrower than the style's default minimum.
    m_grid->horizontalHeader()->setMinimumSectionSize(15);
    m_grid->setColumnHidden(0, true);
    m_grid->setColumnHidden(kPath, true);
    m_grid->setColumnWidth(kNumber, 15);
    m_grid->setColumnWidth(kFileName, 150);
    m_grid->setColumnWidth(kCreated, 175);
    m_grid->setColumnWidth(kRemark, 100);
    // The sum of the visible designed widths plus 24: 15 + 150 + 175 + 100 + 24 = 464 pixels.
    m_grid->setMinimumWidth(15 + 150 + 175 + 100 + 24);
    m_grid->horizontalHeader()->setStretchLastSection(true);

    m_showAll = new QCheckBox(QStringLiteral("全て表示"), this);
    m_showAll->setObjectName(QStringLiteral("chkShowAll"));
    m_order = namedButton(QStringLiteral("降順"), "btnOrder", this);
    auto* ok = namedButton(QStringLiteral("OK"), "btnOK", this);
    auto* cancel = namedButton(QStringLiteral("キャンセル"), "btnCancel", this);

    auto* top = new QHBoxLayout;
    top->addWidget(m_showAll);
    top->addStretch();
    top->addWidget(m_order);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    resize(680, 360);

    connect(m_order, &QPushButton::clicked, this, [this] { toggleOrder(); });
    // "全て表示" shows or hides the replaced databases at once.
    connect(m_showAll, &QCheckBox::toggled, this, [this] { fillList(); });
    // The column is ignored: a click on any cell chooses its row.
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) { onRowClicked(row); });
    connect(ok, &QPushButton::clicked, this, [this] { onOkClicked(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    // The first fill is ascending, with "全て表示" unchecked.
    fillList();
}

bool RestoreListDialog::run(QWidget* parent, QString& file) {
    RestoreListDialog dialog(parent);
    // m_chosen is copied out even after "キャンセル"; the caller must go by the returned bool.
    const bool ok = dialog.exec() == QDialog::Accepted;
    file = dialog.m_chosen;
    return ok;
}

void RestoreListDialog::fillList() {
    // clearContents keeps the row count; setRowCount below trims or grows it.
    m_grid->clearContents();
    m_grid->setHorizontalHeaderLabels(
        {QString(), QString(), QStringLiteral("ファイル名"),
         m_descending ? QStringLiteral("作成日時▼") : QStringLiteral("作成日時▲"), QStringLiteral("備　考"),
         QString()});
    const QList<FileTimes> entries = restoreCandidates(backupFolder(), m_showAll->isChecked(), m_descending);
    // At least one row: an empty folder shows one blank row, and a click on it finds no path item,
    // so m_chosen becomes empty.
    m_grid->setRowCount(std::max(1, int(entries.size())));
    // A remembered file that the list no longer shows is not chosen any more.
    if (std::none_of(entries.cbegin(), entries.cend(),
                     [this](const FileTimes& entry) { return entry.PName == m_chosen; }))
        m_chosen.clear();
    for (int i = 0; i < entries.size(); ++i) {
        const FileTimes& entry = entries.at(i);
        // Running numbers start at 1.
        m_grid->setItem(i, kNumber, new QTableWidgetItem(QString::number(i + 1)));
        m_grid->setItem(i, kFileName, new QTableWidgetItem(entry.FName));
        m_grid->setItem(
            i, kCreated,
            new QTableWidgetItem(entry.created.toString(QStringLiteral("yyyy年MM月dd日 HH時mm分ss秒"))));
        m_grid->setItem(i, kRemark, new QTableWidgetItem(backupRemark(entry.Name)));
        m_grid->setItem(i, kPath, new QTableWidgetItem(entry.PName));
    }
    // The designed widths, widened where this system's font needs more room
    // for a running number of two or more digits, a whole file name or time.
    const int designed[] = {0, 15, 150, 175, 100};
    for (int column = kNumber; column <= kRemark; ++column) {
        m_grid->resizeColumnToContents(column);
        m_grid->setColumnWidth(column, std::max(designed[column], m_grid->columnWidth(column)));
    }
}

void RestoreListDialog::toggleOrder() {
    m_descending = !m_descending;
    // The button names the order a click switches to, the opposite of the header arrow.
    m_order->setText(m_descending ? QStringLiteral("昇順") : QStringLiteral("降順"));
    fillList();
}

void RestoreListDialog::onRowClicked(int row) {
    const QTableWidgetItem* path = m_grid->item(row, kPath);
    // A row without a path item leaves m_chosen empty, so "OK" then rejects.
    m_chosen = path ? path->text() : QString();
}

void RestoreListDialog::onOkClicked() {
    // The test is a case-sensitive substring test: "backup.fdb" fails it, and run then returns
    // false.
    if (m_chosen.contains(QStringLiteral(".FDB")))
        accept();
    else
        reject();
}

} // namespace tesmarin
