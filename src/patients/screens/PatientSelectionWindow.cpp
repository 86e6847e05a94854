#include "patients/screens/PatientSelectionWindow.h"

#include "core/AppSettings.h"
#include "core/Messenger.h"
#include "core/Settings.h"
#include "db/ClinicStores.h"
#include "db/SharedAccess.h"
#include "patients/screens/NewPatientDialog.h"
#include "patients/screens/PatientChangeDialogs.h"
#include "patients/screens/PatientGrid.h"
#include "patients/screens/PatientPrinting.h"
#include "patients/screens/ReceiptFileImportWork.h"
#include "print/PlanPrintText.h"
#include "print/screens/PrintJob.h"
#include "report/screens/ReportOutput.h"
#include "ui/FileDialog.h"
#include "ui/LongWorkRunner.h"
#include "ui/ScreenHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace tesmarin {

namespace {

const QString questionTitle = QStringLiteral("確認");

// Plan grid columns: 0, 2, 3 and 4 hidden.
enum PlanColumn : int {
    kPlanDate = 1,
    kPlanChartNo = 2,
    kPlanKDate = 3,
    kPlanCount = 4,
    kPlanColumnCount = 5,
};
constexpr int rowHeight = 20;

} // namespace

PatientSelectionWindow::PatientSelectionWindow(SharedAccess& access, PatientScreenServices services,
                                               QWidget* parent)
    : QDialog(parent), m_access(access), m_services(std::move(services)) {
    setObjectName(QStringLiteral("PatientSelectionWindow"));
    setWindowTitle(QStringLiteral("患者選択"));
    buildControls();
    if (settings::readFlag(settings::param::sizeableScreens))
        setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    else
        setWindowFlags(Qt::Tool | Qt::WindowCloseButtonHint);
    prepare();
    fillList(kSearchChartNumber);
}

PatientSelectionWindow::~PatientSelectionWindow() = default;

bool PatientSelectionWindow::run(QWidget* parent, SharedAccess& access, PatientScreenServices services) {
    PatientSelectionWindow screen(access, std::move(services), parent);
    screen.exec();
    return true;
}

void PatientSelectionWindow::buildControls() {
    m_searchKind = new QComboBox(this);
    m_searchKind->setObjectName(QStringLiteral("cmbSearchKind"));
    m_searchKind->addItems(
        {QStringLiteral("カルテ番号"), QStringLiteral("漢字氏名"), QStringLiteral("５０音順")});
    m_searchKind->setCurrentIndex(-1);
    m_searchKind->setPlaceholderText(QStringLiteral("検索項目"));
    m_searchBox = new QLineEdit(this);
    m_searchBox->setObjectName(QStringLiteral("edtSearch"));
    m_searchBox->installEventFilter(this);
    m_search = namedButton(QStringLiteral("検索"), "btnSearch", this);
    m_plannedOnly = new QCheckBox(QStringLiteral("計画書登録済のみ"), this);
    m_plannedOnly->setObjectName(QStringLiteral("chkPlannedOnly"));
    m_countBox = new QLineEdit(this);
    m_countBox->setObjectName(QStringLiteral("edtCount"));
    m_countBox->setReadOnly(true);
    m_countBox->setAlignment(Qt::AlignRight);
    m_countBox->setFixedWidth(70);
    auto* countLabel = new QLabel(QStringLiteral("件"), this);

    // Kept from the original layout but not shown: the match mode (read from
    // and written to PARAM/KNSK), the chosen file name, the receipt-system
    // import switch and the printer choice.
    m_matchMode = new QComboBox(this);
    m_matchMode->setObjectName(QStringLiteral("cmbMatchMode"));
    m_matchMode->addItems({QStringLiteral("前方一致"), QStringLiteral("部分一致")});
    m_matchMode->hide();
    m_fileNameBox = new QLineEdit(this);
    m_fileNameBox->setObjectName(QStringLiteral("edtFileName"));
    m_fileNameBox->hide();

    m_model = new PatientGridModel(this);
    m_grid = new PatientGridView(this);
    m_grid->setObjectName(QStringLiteral("grdPatients"));
    m_grid->setModel(m_model);
    m_grid->applyLayout();
    // As wide as its columns and the scroll bar; the plan grid takes the rest.
    m_grid->setFixedWidth(m_grid->widthForColumns());

    m_planGrid = new QTableWidget(this);
    m_planGrid->setObjectName(QStringLiteral("grdPlans"));
    m_planGrid->setColumnCount(kPlanColumnCount);
    m_planGrid->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("作成日"), QString(), QString(), QString()});
    m_planGrid->verticalHeader()->hide();
    m_planGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_planGrid->verticalHeader()->setDefaultSectionSize(rowHeight);
    m_planGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_planGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_planGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_planGrid->horizontalHeader()->setSectionsClickable(false);
    for (int column : {0, int(kPlanChartNo), int(kPlanKDate), int(kPlanCount)})
        m_planGrid->setColumnHidden(column, true);
    m_planGrid->setColumnWidth(kPlanDate, 160);
    m_planGrid->setMinimumWidth(160 + 24);

    auto* deletePlan = namedButton(QStringLiteral("計画削除"), "btnDeletePlan", this);
    m_selectAll = namedButton(QStringLiteral("全て選択"), "btnSelectAll", this);
    auto* bulkPrint = namedButton(QStringLiteral("一括印刷"), "btnBulkPrint", this);
    auto* listPrint = namedButton(QStringLiteral("患者一覧印刷"), "btnPatientListPrint", this);
    m_pdf = new QCheckBox(QStringLiteral("PDF出力"), this);
    m_pdf->setObjectName(QStringLiteral("chkPdf"));
    auto* newPatient = namedButton(QStringLiteral("新規"), "btnNew", this);
    auto* editPatient = namedButton(QStringLiteral("患者削除・変更"), "btnPatientEdit", this);
    auto* receipt = namedButton(QStringLiteral("レセ電データ選択"), "btnReceiptImport", this);
    auto* close = namedButton(QStringLiteral("閉じる"), "btnClose", this);

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(m_searchKind);
    searchRow->addWidget(m_searchBox, 1);
    searchRow->addWidget(m_search);
    searchRow->addSpacing(12);
    searchRow->addWidget(m_plannedOnly);
    searchRow->addStretch();
    searchRow->addWidget(m_countBox);
    searchRow->addWidget(countLabel);

    auto* planColumn = new QVBoxLayout;
    planColumn->addWidget(m_planGrid, 1);
    planColumn->addWidget(deletePlan);

    auto* grids = new QHBoxLayout;
    grids->addWidget(m_grid);
    grids->addLayout(planColumn, 1);

    auto* printRow = new QHBoxLayout;
    printRow->addWidget(m_selectAll);
    printRow->addWidget(bulkPrint);
    printRow->addWidget(listPrint);
    printRow->addWidget(m_pdf);
    printRow->addStretch();
    printRow->addWidget(newPatient);
    printRow->addWidget(editPatient);
    printRow->addWidget(receipt);
    printRow->addSpacing(12);
    printRow->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addLayout(grids, 1);
    layout->addLayout(printRow);
    resize(820, 640);

    m_grid->installEventFilter(this);
    m_planGrid->installEventFilter(this);
    connect(m_search, &QPushButton::clicked, this, [this] { searchPatients(); });
    connect(m_searchKind, &QComboBox::activated, this, [this](int index) { changeSearchKind(index); });
    connect(m_plannedOnly, &QCheckBox::clicked, this, [this] { togglePlannedOnly(); });
    connect(m_grid, &QTableView::clicked, this,
            [this](const QModelIndex& index) { onPatientClicked(index.row(), index.column()); });
    connect(m_grid, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { onPatientDoubleClicked(index.row()); });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { currentPatientChanged(current.row()); });
    connect(m_planGrid, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { onPlanDoubleClicked(row); });
    connect(deletePlan, &QPushButton::clicked, this, [this] { onDeletePlanClicked(); });
    connect(m_selectAll, &QPushButton::clicked, this, [this] { toggleSelectAll(); });
    connect(bulkPrint, &QPushButton::clicked, this, [this] { printMarkedSheets(); });
    connect(listPrint, &QPushButton::clicked, this, [this] { onPatientListPrintClicked(); });
    connect(newPatient, &QPushButton::clicked, this, [this] { registerNewPatient(); });
    connect(editPatient, &QPushButton::clicked, this, [this] { editSelectedPatient(); });
    connect(receipt, &QPushButton::clicked, this, [this] { importPatientsFromReceiptFile(); });
    connect(close, &QPushButton::clicked, this, [this] { QDialog::close(); });
}

bool PatientSelectionWindow::eventFilter(QObject* watched, QEvent* event) {
    // Enter on a row opens it as a double click does.
    if ((watched == m_grid || watched == m_planGrid) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (watched == m_grid)
                onPatientDoubleClicked(selectedPatientRow());
            else
                onPlanDoubleClicked(selectedPlanRow());
            return true;
        }
    }
    // While the search box has the focus, Enter runs the search.
    if (watched == m_searchBox) {
        if (event->type() == QEvent::FocusIn)
            m_search->setDefault(true);
        else if (event->type() == QEvent::FocusOut)
            m_search->setDefault(false);
    }
    return QDialog::eventFilter(watched, event);
}

void PatientSelectionWindow::done(int result) {
    settings::writeText(settings::param::chartSearchMode, QString::number(m_matchMode->currentIndex() + 1));
    QDialog::done(result);
}

QString PatientSelectionWindow::countText() const {
    return m_countBox->text();
}

void PatientSelectionWindow::setCount(int count) {
    m_countBox->setText(QString::number(count));
}

void PatientSelectionWindow::prepare() {
    m_fileNameBox->clear();
    m_countBox->clear();
    m_searchBox->clear();
    m_plannedOnly->setChecked(false);
    clearList();
    clearPlanList();
    const int mode = settings::readInt(settings::param::chartSearchMode);
    m_matchMode->setCurrentIndex(mode == 1 ? 0 : 1);
}

void PatientSelectionWindow::clearList() {
    m_model->setRows({});
    m_selectedChartNo.clear();
    // The count tells how many rows the grid shows: a list that cannot be
    // read (a lost connection) leaves both empty.
    m_countBox->clear();
}

void PatientSelectionWindow::clearPlanList() {
    m_plans = PlanListing();
    m_planGrid->clearContents();
    m_planGrid->setRowCount(1);
}

void PatientSelectionWindow::fillList(int kind, const QString& /*text*/) {
    PatientListRequest request;
    request.kind = kind;
    request.text = m_searchBox->text();
    request.matchMode = QString::number(m_matchMode->currentIndex() + 1);
    request.plannedOnly = m_plannedOnly->isChecked();
    showPatientList(request);
}

void PatientSelectionWindow::showPatientList(const PatientListRequest& request) {
    clearList();
    clearPlanList();
    m_listRequest = request;
    PatientRows rows = buildPatientRows(*m_access.clinic(), request);
    const int count = int(rows.size());
    m_model->setRows(std::move(rows));
    m_grid->fitChartNumberColumn();
    m_grid->setFixedWidth(m_grid->widthForColumns());
    setCount(count);
    m_firstClickAfterRebuild = true;
}

void PatientSelectionWindow::fillPlanList(const QString& chartNo) {
    clearPlanList();
    m_plans = buildPlanRows(*m_access.clinic(), chartNo);
    if (m_plans.rows.isEmpty())
        return;
    m_planGrid->setRowCount(int(m_plans.rows.size()));
    for (int i = 0; i < m_plans.rows.size(); ++i) {
        const PlanRow& plan = m_plans.rows.at(i);
        m_planGrid->setItem(i, kPlanDate, new QTableWidgetItem(plan.dateText));
        m_planGrid->setItem(i, kPlanChartNo, new QTableWidgetItem(plan.chartNo));
        m_planGrid->setItem(i, kPlanKDate, new QTableWidgetItem(plan.kdate));
        m_planGrid->setItem(i, kPlanCount, new QTableWidgetItem(QString::number(plan.count)));
    }
}

void PatientSelectionWindow::changeSearchKind(int index) {
    // The input mode follows the field: plain characters for chart numbers,
    // the input method for names.
    m_searchBox->setInputMethodHints(
        index == kSearchChartNumber ? Qt::ImhPreferLatin | Qt::ImhNoPredictiveText : Qt::ImhNone);
    fillList(index < 0 ? kSearchChartNumber : index);
    m_grid->scrollToTop();
}

void PatientSelectionWindow::searchPatients() {
    int kind = m_searchKind->currentIndex();
    if (kind > 0 && m_searchBox->text().trimmed().isEmpty()) {
        warnUser(QStringLiteral("何か文字を入れてください。"));
        return;
    }
    if (kind < 0) {
        kind = kSearchChartNumber;
        m_searchKind->setCurrentIndex(kind);
    }
    fillList(kind);
    m_searchBox->clear();
    // A new list starts at its first row.
    m_grid->scrollToTop();
}

void PatientSelectionWindow::togglePlannedOnly() {
    fillList(kSearchChartNumber);
    m_grid->scrollToTop();
}

void PatientSelectionWindow::currentPatientChanged(int row) {
    const PatientRow* patient = m_model->patientAt(row);
    if (!patient || patient->chartNo.isEmpty())
        return;
    m_selectedChartNo = patient->chartNo;
    fillPlanList(m_selectedChartNo);
}

void PatientSelectionWindow::onPatientClicked(int row, int column) {
    const bool firstClick = m_firstClickAfterRebuild;
    m_firstClickAfterRebuild = false;
    const PatientRow* patient = m_model->patientAt(row);
    if (!patient)
        return;
    if (!patient->chartNo.isEmpty() && patient->chartNo != m_selectedChartNo) {
        m_selectedChartNo = patient->chartNo;
        fillPlanList(m_selectedChartNo);
    }
    // The first click after a rebuild only selects.
    if (column == kColMark && !firstClick)
        m_model->setMarked(row, !patient->marked);
}

int PatientSelectionWindow::selectedPatientRow() const {
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() ? current.row() : -1;
}

int PatientSelectionWindow::selectedPlanRow() const {
    return m_planGrid->currentRow();
}

void PatientSelectionWindow::openEditor(const PlanEditorCall& call, const QString& chartNoAfter) {
    if (!m_services.openPlanEditor)
        return;
    m_services.openPlanEditor(this, m_access, configuredRevision(), call);
    showPatientAfterEditing(chartNoAfter);
}

void PatientSelectionWindow::showPatientAfterEditing(const QString& chartNo) {
    // The list the editor was opened from, as it is now (the search box was
    // emptied by the search); when the patient no longer belongs to it,
    // every patient.
    showPatientList(m_listRequest);
    int row = m_model->rowOfChartNo(chartNo);
    if (row < 0) {
        showPatientList(PatientListRequest{kSearchChartNumber, QString(), m_listRequest.matchMode, false});
        row = m_model->rowOfChartNo(chartNo);
    }
    if (!selectPatient(chartNo)) {
        m_selectedChartNo = chartNo;
        fillPlanList(chartNo);
    }
}

bool PatientSelectionWindow::selectPatient(const QString& chartNo) {
    const int row = m_model->rowOfChartNo(chartNo);
    if (row < 0)
        return false;
    m_selectedChartNo = chartNo;
    // The patient's row becomes the current one (so that the grid taking the
    // focus back does not pick its first row) and its plans are listed.
    const QModelIndex index = m_model->index(row, kColName);
    m_grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    m_grid->scrollTo(index, QAbstractItemView::PositionAtCenter);
    fillPlanList(chartNo);
    return true;
}

void PatientSelectionWindow::onPatientDoubleClicked(int row) {
    const PatientRow* patient = m_model->patientAt(row);
    if (!patient || patient->displayNo.isEmpty())
        return;
    const PatientRow chosen = *patient;
    if (chosen.chartNo != m_selectedChartNo || m_plans.rows.isEmpty()) {
        m_selectedChartNo = chosen.chartNo;
        fillPlanList(chosen.chartNo);
    }
    const PlanEditorCall call =
        planEditorCallForPatient(*m_access.clinic(), chosen, configuredRevision(), int(m_plans.rows.size()));
    openEditor(call, chosen.chartNo);
}

void PatientSelectionWindow::onPlanDoubleClicked(int row) {
    if (row < 0 || row >= m_plans.rows.size())
        return;
    const PlanRow plan = m_plans.rows.at(row);
    if (plan.chartNo.isEmpty() || plan.kdate.isEmpty())
        return;
    PlanEditorCall call;
    call.chartNo = plan.chartNo;
    call.kdate = plan.kdate;
    call.count = plan.count;
    call.mainDisease = 0;
    call.mode = 2;
    openEditor(call, plan.chartNo);
}

void PatientSelectionWindow::onDeletePlanClicked() {
    deleteSelectedPlan();
}

void PatientSelectionWindow::deleteSelectedPlan() {
    const int row = selectedPlanRow();
    if (row < 0 || row >= m_plans.rows.size())
        return;
    const PlanRow plan = m_plans.rows.at(row);
    if (plan.chartNo.isEmpty() || plan.kdate.isEmpty())
        return;
    if (!messenger().ask(questionTitle,
                         plan.dateText + QStringLiteral("の内容を削除してもよろしいでしょうか？")))
        return;
    const Result deleted = tesmarin::deletePlan(*m_access.clinic(), plan.chartNo, plan.kdate);
    if (deleted)
        inform(QStringLiteral("削除完了しました。"));
    else
        warnUser(deleted.error());
    fillPlanList(m_selectedChartNo.isEmpty() ? plan.chartNo : m_selectedChartNo);
}

void PatientSelectionWindow::toggleSelectAll() {
    const bool selecting = m_selectAll->text() == QStringLiteral("全て選択");
    m_model->setAllMarked(selecting);
    m_selectAll->setText(selecting ? QStringLiteral("全て解除") : QStringLiteral("全て選択"));
}

bool PatientSelectionWindow::printerReady() const {
    const int printMode = settings::readInt(settings::param::printMode);
    if (!printsWithoutPrinter(printMode, m_pdf->isChecked(), false, m_services.printOutput))
        return true;
    warnUser(noPrinterMessage());
    return false;
}

int PatientSelectionWindow::bulkPrintRowsOutsideView() const {
    const QList<int> marked = bulkPrintMarkedRows(m_model->rows());
    const QList<int> printed = marked.mid(0, bulkPrintLimit);
    if (printed.isEmpty())
        return 0;
    // The rows wholly in view: a row cut at the top or bottom edge counts
    // as out of view, as its mark may not be seen.
    const int height = m_grid->viewport()->height();
    auto wholly = [&](int row) {
        const int top = m_grid->rowViewportPosition(row);
        return top >= 0 && top + m_grid->rowHeight(row) <= height && !m_grid->isRowHidden(row);
    };
    return int(std::count_if(printed.begin(), printed.end(), [&](int row) { return !wholly(row); }));
}

void PatientSelectionWindow::printMarkedSheets() {
    if (!printerReady())
        return;
    const int marked = int(bulkPrintMarkedRows(m_model->rows()).size());
    const int sheets = std::min(marked, bulkPrintLimit);
    if (sheets == 0) {
        inform(bulkPrintNothingMarkedMessage());
        return;
    }
    if (!messenger().ask(
            questionTitle,
            QStringLiteral(
                "糖尿病、高血圧症、脂質異常症を主病とする全ての患者のゴム印入り療養計画書を印刷します"
                "。\n印刷順は間違いないでしょうか？\n５０件ずつ印刷します")))
        return;
    const int kind = messenger().ask(questionTitle,
                                     QStringLiteral("初回用を印刷しますか？（初回用＝はい、継続用＝いいえ）"))
                         ? 1
                         : 2;
    if (!messenger().ask(questionTitle, bulkPrintConfirmation(sheets, marked, bulkPrintRowsOutsideView())))
        return;
    const bool pdf = m_pdf->isChecked();
    QStringList cutSheets;
    auto printSheet = [&cutSheets, kind, pdf](const PatientRow& row, const PrintOutput& output) {
        QStringList cutText;
        const bool done = tesmarin::printBlankSheet(row, kind, pdf, output, &cutText);
        if (done && !cutText.isEmpty())
            cutSheets.append(row.displayNo + QStringLiteral("　") + row.name + QStringLiteral("（") +
                             cutText.join(QStringLiteral("、")) + QStringLiteral("）"));
        return done;
    };
    BulkPrintOutcome outcome;
    const bool previewed = settings::readInt(settings::param::printMode) == kPrintPreview;
    if (previewed) {
        // Each sheet opens the preview, which the user closes before the
        // next one is drawn: the run is the user's own pace, and a preview
        // belongs to the window's thread, so the walk stays here. Each
        // preview shows its place in the run ("3 / 22") and "中止", which
        // ends the run after the sheet shown.
        bool stopped = false;
        PreviewSeries series;
        series.count = sheets;
        series.stop = [&stopped] { stopped = true; };
        PrintOutput output = m_services.printOutput;
        output.previewSeries = &series;
        outcome = runBulkPrint(
            m_model->rows(),
            [&](const PatientRow& row) {
                ++series.number;
                return printSheet(row, output);
            },
            [this](int row) { m_model->markChanged(row); }, [&stopped] { return stopped; });
    } else {
        outcome = bulkPrintBesideTheWindow(
            [&](const PatientRow& row, const PrintOutput& output) { return printSheet(row, output); }, pdf);
    }
    if (outcome.stoppedAtLimit)
        warnUser(bulkPrintLimitMessage());
    if (outcome.cancelled)
        inform(bulkPrintCancelledMessage(outcome.printed, pdf, previewed));
    if (outcome.failed > 0)
        warnUser(
            QString::number(outcome.failed) +
            (pdf ? QStringLiteral("件のＰＤＦを作成できませんでした。印刷の印はそのまま残しています。")
                 : QStringLiteral("件の計画書を印刷できませんでした。印刷の印はそのまま残しています。")));
    // One word for the whole run: where the files went.
    if (pdf && outcome.printed > 0 && settings::readInt(settings::param::printMode) == kPrintDirect)
        inform(QString::number(outcome.printed) +
               QStringLiteral("件のPDFファイルを次のフォルダに保存しました。\n") +
               QDir::toNativeSeparators(planPdfFolder()));
    if (!cutSheets.isEmpty())
        warnUser(QStringLiteral("次の計画書は欄に収まらない文字があり、一部が「…」で切れています：\n") +
                 cutSheets.join(QLatin1Char('\n')));
}

BulkPrintOutcome PatientSelectionWindow::bulkPrintBesideTheWindow(
    const std::function<bool(const PatientRow&, const PrintOutput&)>& printSheet, bool pdf) {
    // The sheets go to PDF files or the printer on a worker thread, with the
    // progress panel and "キャンセル" between sheets. The worker walks a copy
    // of the rows (the list keeps painting from its own), touches no widget
    // and asks nothing: the sheets are filled from the rows alone, no
    // database is read, and questions about cut text are left out (the
    // closing message lists those sheets). The printer is made here, on the
    // window's thread, and only painted on by the worker.
    PrintOutput output = m_services.printOutput;
    output.confirmCutText = {};
    output.dialogParent = nullptr;
    std::optional<QPrinter> defaultPrinter;
    if (!pdf && output.printer == nullptr) {
        defaultPrinter.emplace(QPrinter::HighResolution);
        output.printer = &*defaultPrinter;
    }
    PatientRows rows = m_model->rows();
    const int sheets = bulkPrintSheetCount(rows);
    // Rows whose sheet was printed, in order; read here once the worker has
    // ended, however it ended (the marks are also cleared one by one on the
    // window's thread while the walk runs).
    QList<int> printedRows;
    auto clearMark = [this](int row) {
        PatientRows& shown = m_model->rows();
        if (row < shown.size() && shown[row].marked) {
            shown[row].marked = false;
            m_model->markChanged(row);
        }
    };
    auto clearPrintedMarks = [&] {
        for (int row : printedRows)
            clearMark(row);
    };
    LongWorkRunner runner(this, {QStringLiteral("一括印刷"), QStringLiteral("枚")});
    BulkPrintOutcome outcome;
    try {
        outcome = runner.run([&](WorkControl& control) {
            control.setTotal(sheets);
            control.setDone(0);
            return runBulkPrint(
                rows,
                [&](const PatientRow& row) {
                    control.setStatus(row.displayNo + QStringLiteral("　") + row.name);
                    const bool done = printSheet(row, output);
                    control.addDone();
                    return done;
                },
                [&](int row) {
                    printedRows.append(row);
                    // The list shows the mark go as the sheet is done.
                    QMetaObject::invokeMethod(
                        this, [clearMark, row] { clearMark(row); }, Qt::QueuedConnection);
                },
                [&control] { return control.cancelRequested(); });
        });
    } catch (...) {
        // The sheets printed before the failure stay printed.
        clearPrintedMarks();
        throw;
    }
    clearPrintedMarks();
    return outcome;
}

void PatientSelectionWindow::onPatientListPrintClicked() {
    if (!printerReady())
        return;
    QString pdfPath;
    if (!printPatientList(m_model->rows(), m_pdf->isChecked(), m_services.printOutput, &pdfPath))
        warnUser(QStringLiteral("患者一覧を印刷できませんでした。"));
    else if (!pdfPath.isEmpty())
        inform(QStringLiteral("PDFファイルを保存しました。\n") + QDir::toNativeSeparators(pdfPath));
}

void PatientSelectionWindow::rebuildAfterDialog(const std::function<void()>& dialog) {
    try {
        dialog();
    } catch (...) {
        // The error goes on to the error box; the list is rebuilt all the
        // same, as after every other ending of the dialog.
        try {
            fillList(kSearchChartNumber);
        } catch (...) {
        }
        throw;
    }
    fillList(kSearchChartNumber);
}

void PatientSelectionWindow::registerNewPatient() {
    rebuildAfterDialog([this] { NewPatientDialog::run(this, *m_access.clinic()); });
    // The new patient may stand anywhere: the list starts at its first row.
    m_grid->scrollToTop();
}

void PatientSelectionWindow::editSelectedPatient() {
    const PatientRow* patient = m_model->patientAt(selectedPatientRow());
    if (!patient || patient->displayNo.isEmpty() || patient->name.isEmpty())
        return;
    // The stored number identifies the patient: with a display cut, the
    // shown number may stand for several patients.
    const QString chartNo = patient->chartNo;
    const QString name = patient->name;
    // The list is rebuilt afterwards; the patient stays the selected one,
    // under the new number after a change (the list does not jump to its top).
    QString shownNo = chartNo;
    const int scrolledTo = m_grid->verticalScrollBar()->value();
    rebuildAfterDialog([&] {
        QString newNo;
        int result = 0;
        PatientChangeDialog::run(this, chartNo, name, newNo, result);
        if (result == 1)
            deletePatient(chartNo);
        else if (result == 2 && changeChartNumber(chartNo, newNo))
            shownNo = newNo;
    });
    if (!selectPatient(shownNo))
        m_grid->verticalScrollBar()->setValue(scrolledTo);
}

void PatientSelectionWindow::deletePatient(const QString& chartNo) {
    const Result deleted = tesmarin::deletePatient(*m_access.clinic(), chartNo);
    if (deleted)
        inform(QStringLiteral("削除完了しました。"));
    else
        warnUser(deleted.error());
}

bool PatientSelectionWindow::changeChartNumber(const QString& oldNo, const QString& newNo) {
    const Result renumbered = tesmarin::changeChartNumber(*m_access.clinic(), oldNo, newNo);
    if (!renumbered) {
        warnUser(renumbered.error());
        return false;
    }
    inform(QStringLiteral("カルテ番号の変更完了しました。"));
    return true;
}

void PatientSelectionWindow::importPatientsFromReceiptFile() {
    m_fileNameBox->clear();
    const QString file =
        FileDialog::getOpenFileName(this, QStringLiteral("レセ電データ選択"),
                                    settings::readText(settings::param::receiptFolder).trimmed(),
                                    QStringLiteral("レセ電データ (*.UKE *.uke);;すべてのファイル (*)"));
    if (!file.isEmpty()) {
        m_fileNameBox->setText(file);
        importPatientFile(file);
    }
    fillList(kSearchChartNumber);
}

PatientImportResult PatientSelectionWindow::importPatientFile(const QString& file) {
    // The import runs beside the window with connections of its own; the
    // count box is painted from its control on the runner's timer.
    LongWorkRunner runner(this, {QStringLiteral("患者データ取込"), QStringLiteral("件"), true,
                                 QStringLiteral("登録済みの分は残ります")});
    runner.setOnRepaint([this](const WorkControl& control) { setCount(int(control.done())); });
    const PatientImportResult result =
        runReceiptFileImport(runner, file, &PatientImporter::importPatientFile);
    setCount(result.receipts);
    // Every import ends with what it stored, skipped and could not store.
    const ImportClosing closing = patientImportClosing(result);
    if (closing.icon == MessageIcon::Information)
        inform(closing.text);
    else
        warnUser(closing.text);
    return result;
}

} // namespace tesmarin
