/*
 * Drives the three-step merge of another terminal's treatment plans. On the sub terminal,
 * chooseSourceMedia copies its data to a chosen folder. On the main terminal, showSourcePlans
 * finds the transfer file there, opens it through a PlanMerge that is created once from the clinic
 * provider, and fills two grids: the sub terminal's plans and this terminal's own plans. Clicks in
 * the mark column toggle rows of m_subRows, which mirrors the sub grid row for row. onMergeClicked
 * then backs up and merges the marked rows on worker connections, removes the added rows and
 * refreshes both grids.
 */
#include "maintenance/screens/MergeWindow.h"

#include "core/Messenger.h"
#include "db/DbError.h"
#include "db/WorkerDatabases.h"
#include "maintenance/BackUp.h"
#include "maintenance/DatabaseFile.h"
#include "maintenance/screens/MaintenanceWidgets.h"
#include "ui/FileDialog.h"
#include "ui/LongWorkRunner.h"
#include "ui/ScreenHelpers.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace tesmarin {

namespace {

const QString questionTitle = QStringLiteral("確認");
const QString warningTitle = QStringLiteral("警告");
const QString informationTitle = QStringLiteral("情報");

// Column indices shared by both grids. The sub grid has 13 columns; the main grid has 11, so it
// has no kana or KDATE columns. Columns from 7 on are hidden and hold the raw values.
enum MergeColumn : int {
    kColKey = 0,
    kColMark = 1,
    kColDisplayNo = 2,
    kColName = 3,
    kColSex = 4,
    kColDisease = 5,
    kColDate = 6,
    kColMainDisease = 7,
    kColBirthday = 8,
    kColPatientNo = 9,
    kColSexCode = 10,
    kColKana = 11,
    kColKDate = 12,
    kSubColumns = 13,
    kMainColumns = 11,
};
constexpr int rowHeight = 20;
// Designed widths of the visible columns 0-6; a column is widened where its
// texts need more (a ten-digit chart number in a wider font).
constexpr int designedWidths[] = {0, 35, 80, 125, 35, 90, 90};

QLineEdit* readOnlyBox(const char* name, QWidget* parent) {
    QLineEdit* box = maintenanceBox(QLatin1String(name), parent);
    box->setReadOnly(true);
    return box;
}

// Starts with one row, so an empty grid still shows a blank line.
MergeGrid* makeGrid(const char* name, int columns, QWidget* parent) {
    auto* grid = new MergeGrid(1, columns, parent);
    grid->setObjectName(QLatin1String(name));
    grid->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("対象"), QStringLiteral("カルテ番号"), QStringLiteral("患者氏名"),
         QStringLiteral("性別"), QStringLiteral("主病"), QStringLiteral("登録日"), QStringLiteral("SYUBYO"),
         QStringLiteral("BIRTHDAY"), QStringLiteral("PATIENT_NO"), QStringLiteral("SEX"),
         QStringLiteral("PATIENT_KN"), QStringLiteral("KDATE")});
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    // Only columns 1 to 6 get designed widths. Column 0 and everything from 7 on are hidden just
    // below.
    for (int column = kColMark; column <= kColDate; ++column)
        grid->setColumnWidth(column, designedWidths[column]);
    grid->setColumnHidden(kColKey, true);
    for (int column = kColMainDisease; column < columns; ++column)
        grid->setColumnHidden(column, true);
    return grid;
}

// The mark cell carries no user-checkable flag, so Qt never toggles it. Marking goes only through
// onSourceCellClicked and setMarked, which keep the check state, the "*" in UserRole and
// MergeRow.marked in step.
void fillRow(QTableWidget& grid, int row, const MergeRow& data, bool withMark) {
    auto set = [&grid, row](int column, const QString& text) {
        grid.setItem(row, column, new QTableWidgetItem(text));
    };
    if (withMark) {
        auto* mark = new QTableWidgetItem;
        mark->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        mark->setData(Qt::UserRole, data.marked ? QStringLiteral("*") : QString());
        mark->setCheckState(data.marked ? Qt::Checked : Qt::Unchecked);
        grid.setItem(row, kColMark, mark);
    }
    set(kColDisplayNo, data.displayNo);
    set(kColName, data.name);
    set(kColSex, data.sexText);
    set(kColDisease, data.diseaseText);
    set(kColDate, data.dateText);
    set(kColMainDisease, QString::number(data.mainDisease));
    set(kColBirthday, data.birthday);
    set(kColPatientNo, data.patientNo);
    set(kColSexCode, QString::number(data.sex));
    // Only the 13-column sub grid has the kana and KDATE columns.
    if (grid.columnCount() > kColKana) {
        set(kColKana, data.kana);
        set(kColKDate, data.kdate);
    }
}

void fillGrid(QTableWidget& grid, const QList<MergeRow>& rows, bool withMark) {
    // Deletes the old items but keeps the header labels and the column widths set so far.
    grid.clearContents();
    // An empty list still shows one blank row.
    grid.setRowCount(qMax(1, static_cast<int>(rows.size())));
    for (int row = 0; row < rows.size(); ++row)
        fillRow(grid, row, rows.at(row), withMark);
    for (int column = kColDisplayNo; column <= kColDate; ++column) {
        grid.resizeColumnToContents(column);
        // A column is only widened, never narrowed below its design. If column 2's text needs 100
        // pixels it becomes 100; if it needs 60 it stays at 80.
        grid.setColumnWidth(column, qMax(designedWidths[column], grid.columnWidth(column)));
    }
}

} // namespace

// Wheel deltas accumulate until they reach a whole notch. A device sending 40 per event moves one
// step on its third event. Division truncates toward zero, so a total of -200 gives one notch down
// and leaves -80.
void MergeGrid::wheelEvent(QWheelEvent* event) {
    // One row per notch (120 units), whatever the desktop's setting.
    m_wheelRemainder += event->angleDelta().y();
    const int notches = m_wheelRemainder / 120;
    m_wheelRemainder -= notches * 120;
    if (notches != 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - notches);
    // Accepted, so a parent widget does not scroll as well.
    event->accept();
}

MergeWindow::MergeWindow(Connections& dataModule, ClinicAccessProvider clinicAccess, QWidget* parent)
    : QDialog(parent), m_dataModule(dataModule), m_clinicAccess(std::move(clinicAccess)) {
    setObjectName(QStringLiteral("MergeWindow"));
    setWindowTitle(QStringLiteral("統合"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);

    auto* media = namedButton(QStringLiteral("媒体選択"), "btnMedia", this);
    m_mediaFolder = readOnlyBox("edtMediaFolder", this);
    auto* show = namedButton(QStringLiteral("他端末の療養計画表示"), "btnShow", this);
    m_showFolder = readOnlyBox("edtShowFolder", this);
    auto* merge = namedButton(QStringLiteral("他端末の療養計画を統合"), "btnMerge", this);
    auto* close = namedButton(QStringLiteral("閉じる"), "btnClose", this);
    m_subGrid = makeGrid("grdSub", kSubColumns, this);
    m_mainGrid = makeGrid("grdMain", kMainColumns, this);
    // The main grid only lists this terminal's own plans, so it has no mark column.
    m_mainGrid->setColumnHidden(kColMark, true);
    m_patientCount = readOnlyBox("edtPatientCount", this);
    m_planCount = readOnlyBox("edtPlanCount", this);
    m_patientCount->setMaximumWidth(80);
    m_planCount->setMaximumWidth(80);
    m_patientCount->setAlignment(Qt::AlignRight);
    m_planCount->setAlignment(Qt::AlignRight);

    auto* step1 =
        new QGroupBox(QStringLiteral("手順１　他端末(サブ)で実行：療養計画データを媒体にコピー"), this);
    auto* step1Layout = new QHBoxLayout(step1);
    step1Layout->addWidget(media);
    step1Layout->addWidget(m_mediaFolder, 1);
    auto* step2 =
        new QGroupBox(QStringLiteral("手順２　本端末(メイン)で実行：媒体の療養計画データを表示"), this);
    auto* step2Layout = new QHBoxLayout(step2);
    step2Layout->addWidget(show);
    step2Layout->addWidget(m_showFolder, 1);
    auto* step3 =
        new QGroupBox(QStringLiteral("手順３　本端末(メイン)で実行：対象の療養計画を取り込む"), this);
    auto* step3Layout = new QHBoxLayout(step3);
    step3Layout->addWidget(merge);
    step3Layout->addStretch();

    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("他端末(サブ)の療養計画（この端末に無いもの）"), this), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("本端末(メイン)の療養計画"), this), 0, 1);
    lists->addWidget(m_subGrid, 1, 0);
    lists->addWidget(m_mainGrid, 1, 1);
    m_subGrid->setMinimumSize(500, 320);
    m_mainGrid->setMinimumSize(470, 320);

    auto* counts = new QHBoxLayout;
    counts->addWidget(new QLabel(QStringLiteral("取込患者数："), this));
    counts->addWidget(m_patientCount);
    counts->addSpacing(16);
    counts->addWidget(new QLabel(QStringLiteral("取込療養計画数："), this));
    counts->addWidget(m_planCount);
    counts->addStretch();
    counts->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(step1);
    layout->addWidget(step2);
    layout->addWidget(step3);
    layout->addLayout(lists, 1);
    layout->addLayout(counts);

    connect(media, &QPushButton::clicked, this, [this] { chooseSourceMedia(); });
    connect(show, &QPushButton::clicked, this, [this] { showSourcePlans(); });
    connect(merge, &QPushButton::clicked, this, [this] { onMergeClicked(); });
    connect(close, &QPushButton::clicked, this, [this] { QDialog::close(); });
    connect(m_subGrid, &QTableWidget::cellClicked, this,
            [this](int row, int column) { onSourceCellClicked(row, column); });
}

MergeWindow::~MergeWindow() = default;

void MergeWindow::run(QWidget* parent, Connections& dataModule, ClinicAccessProvider clinicAccess) {
    MergeWindow dialog(dataModule, std::move(clinicAccess), parent);
    dialog.exec();
}

QString MergeWindow::patientCountText() const {
    return m_patientCount->text();
}
QString MergeWindow::planCountText() const {
    return m_planCount->text();
}
QString MergeWindow::mediaFolderText() const {
    return m_mediaFolder->text();
}
QString MergeWindow::showFolderText() const {
    return m_showFolder->text();
}

void MergeWindow::chooseSourceMedia() {
    // Declining the question or cancelling the folder dialog leaves everything unchanged.
    if (!messenger().ask(
            questionTitle,
            QStringLiteral("療養計画データを保存する媒体を指定すると自動的に媒体にコピーされます。\r"
                           "この端末は他端末(サブ)で間違いないですか？")))
        return;
    const QString folder = FileDialog::getExistingDirectory(
        this, QStringLiteral("療養計画データを保存する媒体を指定してＯＫをクリックしてください"),
        m_mediaFolder->text());
    if (folder.isEmpty())
        return;
    // The folder is shown before the copy and stays even if the copy fails or is stopped.
    m_mediaFolder->setText(folder);
    // The copy goes beside the window; "キャンセル" stops it with no
    // transfer file written (an older one stays as it was).
    LongWorkRunner runner(this, {QStringLiteral("媒体へのコピー"), QStringLiteral("MB")});
    const TransferCopyResult result =
        runner.run([&folder](WorkControl&) { return copyToTransferFolder(folder); });
    // A user stop is reported as Failed with a known reason. It is handled before the switch, so
    // it gets its own notice instead of the failure warning.
    if (result.status == TransferCopyResult::Status::Failed && result.error == copyStoppedReason()) {
        messenger().show(informationTitle,
                         QStringLiteral("媒体へのコピーを中止しました。\n転送ファイルは作成していません。"),
                         MessageIcon::Information);
        return;
    }
    switch (result.status) {
    case TransferCopyResult::Status::Copied:
        messenger().show(informationTitle, QStringLiteral("無事、媒体に格納されました"),
                         MessageIcon::Information);
        break;
    case TransferCopyResult::Status::NoDatabase:
        messenger().show(warningTitle,
                         QStringLiteral("療養計画データ(TESMARIN.FDB)が見つからないので処理を中止します"),
                         MessageIcon::Warning);
        break;
    case TransferCopyResult::Status::Failed:
        messenger().show(warningTitle, QStringLiteral("媒体へのコピーに失敗しました\n") + result.error,
                         MessageIcon::Warning);
        break;
    }
}

void MergeWindow::showSourcePlans() {
    if (!messenger().ask(questionTitle,
                         QStringLiteral("療養計画データが保存されている媒体を指定すると内容を表示します\r"
                                        "この端末は本端末(メイン)で間違いないですか？")))
        return;
    const QString folder = FileDialog::getExistingDirectory(
        this, QStringLiteral("療養計画データが保存された媒体を指定してＯＫをクリックしてください"),
        m_showFolder->text());
    if (folder.isEmpty())
        return;
    m_showFolder->setText(folder);
    // An empty result means no transfer file was found in the folder.
    const QString file = findTransferFile(folder);
    if (file.isEmpty()) {
        messenger().show(
            warningTitle,
            QStringLiteral(
                "他端末(サブ)の療養計画データ(Sub_TESMARIN.FDB)が見つからないので処理を中止します"),
            MessageIcon::Warning);
        return;
    }
    // The PlanMerge is built on the first successful lookup and reused by later clicks, which call
    // openSource on it again. If there is no provider, or it gives null, the method returns
    // silently with the folder box already updated.
    if (!m_merge) {
        ClinicStores* clinic = m_clinicAccess ? m_clinicAccess() : nullptr;
        if (!clinic)
            return;
        m_merge = std::make_unique<PlanMerge>(m_dataModule, *clinic);
    }
    const QString error = m_merge->openSource(file);
    // The damaged-file message is shown as it is, without the "cannot open" prefix used for other
    // errors.
    if (error == damagedTransferFileMessage()) {
        messenger().show(warningTitle, error, MessageIcon::Warning);
        return;
    }
    if (!error.isEmpty()) {
        messenger().show(warningTitle,
                         QStringLiteral("他端末(サブ)の療養計画データ(Sub_TESMARIN.FDB)を開けません\n") +
                             error,
                         MessageIcon::Warning);
        return;
    }
    // If listOwnPlans throws, the sub grid already shows the new list while the main grid keeps
    // its old contents.
    try {
        listSourcePlans();
        listOwnPlans();
    } catch (const DbError& failure) {
        messenger().show(warningTitle,
                         QStringLiteral("療養計画データを読めませんでした\n") + failure.message(),
                         MessageIcon::Warning);
    }
}

void MergeWindow::listSourcePlans() {
    // Without a PlanMerge the list is empty, and the grid shows a single blank row.
    m_subRows = m_merge ? m_merge->listSourcePlans() : QList<MergeRow>();
    fillSubGrid();
    m_patientCount->setText(QString::number(m_subRows.size()));
}

void MergeWindow::listOwnPlans() {
    m_mainRows = m_merge ? m_merge->listOwnPlans() : QList<MergeRow>();
    fillMainGrid();
    m_patientCount->setText(QString::number(m_mainRows.size()));
}

void MergeWindow::fillSubGrid() {
    fillGrid(*m_subGrid, m_subRows, true);
    // A rebuilt sub grid ignores its next click, wherever that click lands.
    m_firstClickAfterBuild = true;
}

void MergeWindow::fillMainGrid() {
    fillGrid(*m_mainGrid, m_mainRows, false);
}

void MergeWindow::setMarked(int row, bool marked) {
    // The caller must pass a row inside m_subRows; onSourceCellClicked checks this first.
    m_subRows[row].marked = marked;
    if (QTableWidgetItem* item = m_subGrid->item(row, kColMark)) {
        item->setData(Qt::UserRole, marked ? QStringLiteral("*") : QString());
        item->setCheckState(marked ? Qt::Checked : Qt::Unchecked);
    }
}

void MergeWindow::onSourceCellClicked(int row, int column) {
    // The flag is read and cleared before the other checks, so a click on any column uses it up.
    // After a rebuild, the first click on row 0's mark does nothing, and the second one toggles
    // it.
    const bool firstClick = m_firstClickAfterBuild;
    m_firstClickAfterBuild = false;
    if (row < 0 || row >= m_subRows.size() || column != kColMark || firstClick)
        return;
    setMarked(row, !m_subRows.at(row).marked);
}

void MergeWindow::onMergeClicked() {
    messenger().show(informationTitle, QStringLiteral("自動バックアップを行います。"),
                     MessageIcon::Information);
    // The back-up and the merge go beside the window on connections of their
    // own (the transfer copy is opened again there); "キャンセル" stops the
    // back-up with nothing merged, or the merge between two rows with the
    // rows added so far kept and counted.
    const QString sourceFile = m_merge ? m_merge->sourceFile() : QString();
    const QList<MergeRow> rows = m_subRows;
    QString openError;
    LongWorkRunner runner(this, {QStringLiteral("他端末データの統合"), QStringLiteral("件"), true,
                                 QStringLiteral("統合済みの分は残ります")});
    const MergeResult result = runner.run([&](WorkControl& control) {
        MergeResult stopped;
        control.setStatus(QStringLiteral("自動バックアップを行っています"));
        // When stopped during the back-up, every marked row counts as left. For example, 3 marked
        // rows out of 5 give rowsLeft 3.
        if (runBackup(mergeBackupLabel(), kSystemBackup).cancelled || control.cancelRequested()) {
            stopped.cancelled = true;
            for (const MergeRow& row : rows)
                stopped.rowsLeft += row.marked ? 1 : 0;
            return stopped;
        }
        // Nothing was ever opened, so the back-up runs but nothing is merged, and the method ends
        // at the anythingAdded check.
        if (sourceFile.isEmpty())
            return MergeResult();
        control.setStatus(QStringLiteral("他端末の療養計画を統合しています"));
        WorkerDatabases databases;
        PlanMerge merge(databases.dataModule(), databases.clinic());
        // openError is captured by reference and reported after run returns, on this window's
        // side.
        openError = merge.openValidatedSource(sourceFile);
        if (!openError.isEmpty())
            return MergeResult();
        return merge.mergeMarkedPlans(rows);
    });
    if (!openError.isEmpty())
        messenger().show(warningTitle,
                         QStringLiteral("他端末(サブ)の療養計画データ(Sub_TESMARIN.FDB)を開けません\n") +
                             openError,
                         MessageIcon::Warning);
    if (result.cancelled)
        messenger().show(informationTitle, mergeStoppedMessage(result), MessageIcon::Information);
    if (!result.failures.isEmpty()) {
        messenger().show(
            warningTitle,
            QStringLiteral("次の療養計画を取り込めませんでした（%1件）。\n").arg(result.failures.size()) +
                result.failures.join(QLatin1Char('\n')) +
                QStringLiteral("\n理由はLogフォルダのSYSTEM.logに記録しました。"),
            MessageIcon::Warning);
    }
    // Nothing was added, so the lists and counts are left as they were.
    if (!result.anythingAdded())
        return;
    // The rows whose plan was added leave the sub list; the others keep
    // their marks.
    for (qsizetype i = result.addedRows.size() - 1; i >= 0; --i)
        m_subRows.removeAt(result.addedRows.at(i));
    // Rebuilding sets the ignore-first-click flag again. listOwnPlans rereads this terminal's
    // plans, which now include the merged ones.
    fillSubGrid();
    listOwnPlans();
    // After a merge, the count boxes show the totals just added rather than the list sizes.
    m_patientCount->setText(QString::number(result.patientsAdded));
    m_planCount->setText(QString::number(result.plansAdded));
}

} // namespace tesmarin
