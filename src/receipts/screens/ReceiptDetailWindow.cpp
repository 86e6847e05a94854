/*
 * Shows one receipt read-only: boxes for the patient, insurance, claimed points and treatment
 * days, plus grids of diseases and procedures. The constructor makes every box through box with a
 * fixed object name, and showDetail later finds each box by that name. A name changed in only one
 * place therefore leaves its box empty. run calls loadData, which rejects empty input with a
 * warning, sizes the visible grid columns for the resolution, parses the lines with
 * ReceiptDetail::fromLines and passes the result to showDetail. The dialog opens only when loading
 * succeeded.
 */
#include "receipts/screens/ReceiptDetailWindow.h"

#include "core/Messenger.h"
#include "receipts/ReceiptDetail.h"
#include "receipts/SimulationList.h"
#include "receipts/screens/ReceiptGridDelegates.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tesmarin {

namespace {

// Builds a non-editable grid with no row header and fixed 20-pixel rows. Captions cover only the
// first columns, and the callers hide every column past them.
QTableWidget* makeGrid(const char* name, int columns, const QStringList& captions) {
    auto* grid = new QTableWidget(0, columns);
    grid->setObjectName(QLatin1String(name));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->setHorizontalHeaderLabels(captions);
    return grid;
}

} // namespace

ReceiptDetailWindow::ReceiptDetailWindow(MasterStore& master, QWidget* parent)
    : QDialog(parent), m_master(master) {
    setWindowTitle(QStringLiteral("レセプト詳細"));
    setObjectName(QStringLiteral("ReceiptDetailWindow"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("カルテ番号")), 0, 0);
    top->addWidget(box("edtPatientNo"), 0, 1);
    top->addWidget(new QLabel(QStringLiteral("氏名")), 0, 2);
    top->addWidget(box("edtName"), 0, 3);
    top->addWidget(new QLabel(QStringLiteral("レセプト種別")), 0, 4);
    top->addWidget(box("edtReceiptType"), 0, 5);
    m_month = new QLabel;
    m_month->setObjectName(QStringLiteral("lblMonth"));
    m_age = new QLabel;
    m_age->setObjectName(QStringLiteral("lblAge"));
    m_condition = new QLabel;
    m_condition->setObjectName(QStringLiteral("lblCondition"));
    m_kind = new QLabel;
    m_kind->setObjectName(QStringLiteral("lblKind"));
    m_print = new QCheckBox(QStringLiteral("印刷対象"));
    // The box only reports the print flag given to loadData; the user cannot change it here.
    m_print->setEnabled(false);
    top->addWidget(m_month, 1, 0);
    top->addWidget(m_age, 1, 1);
    top->addWidget(m_condition, 1, 2);
    top->addWidget(m_kind, 1, 3);
    top->addWidget(m_print, 1, 4);
    layout->addLayout(top);

    auto* groups = new QGridLayout;
    auto* insurance = new QGroupBox(QStringLiteral("保険情報"));
    auto* insuranceForm = new QFormLayout(insurance);
    // Pairs of caption and box name. The captions are narrow literals read with fromUtf8, so the
    // source is expected to be UTF-8.
    const char* insuranceBoxes[][2] = {
        {"保険", "edtInsurer"},           {"記号", "edtInsurerSymbol"},      {"番号", "edtInsurerNumber"},
        {"公負１", "edtPublicPayer1"},    {"公受１", "edtPublicRecipient1"}, {"公負２", "edtPublicPayer2"},
        {"公受２", "edtPublicRecipient2"}};
    for (const auto& b : insuranceBoxes)
        insuranceForm->addRow(QString::fromUtf8(b[0]), box(b[1]));
    groups->addWidget(insurance, 0, 0);
    auto* benefit = new QGroupBox(QStringLiteral("療養の給付"));
    auto* benefitGrid = new QGridLayout(benefit);
    benefitGrid->addWidget(new QLabel(QStringLiteral("請求点")), 0, 1);
    benefitGrid->addWidget(new QLabel(QStringLiteral("一部負担金額")), 0, 2);
    auto* days = new QGroupBox(QStringLiteral("診療実日数"));
    auto* daysGrid = new QGridLayout(days);
    // The index i becomes each box name's suffix, such as edtClaimedPoints0 for the first row, and
    // showDetail fills the same suffixes from claimedPoints[0..2] and treatmentDays[0..2].
    const char* rows[] = {"保険", "１", "２"};
    for (int i = 0; i < 3; ++i) {
        benefitGrid->addWidget(new QLabel(QString::fromUtf8(rows[i])), i + 1, 0);
        // The QByteArray from toLatin1 lives until the end of this statement, and box turns the
        // name into the object name before then.
        benefitGrid->addWidget(box(QStringLiteral("edtClaimedPoints%1").arg(i).toLatin1().constData()), i + 1,
                               1);
        benefitGrid->addWidget(box(QStringLiteral("edtCopayment%1").arg(i).toLatin1().constData()), i + 1, 2);
        daysGrid->addWidget(new QLabel(QString::fromUtf8(rows[i])), i, 0);
        daysGrid->addWidget(box(QStringLiteral("edtDays%1").arg(i).toLatin1().constData()), i, 1);
    }
    groups->addWidget(benefit, 0, 1);
    groups->addWidget(days, 0, 2);
    layout->addLayout(groups);

    // Thirteen columns with six captions: columns 1 to 5 are shown, while 0 and 6 to 12 carry the
    // kind flag, code, modifier codes and special disease class filled by showDetail.
    m_diseases = makeGrid("gridDiseases", 13,
                          {QString(), QString(), QStringLiteral("傷病名"), QStringLiteral("診療開始日"),
                           QStringLiteral("転帰"), QStringLiteral("主")});
    for (int column : {0, 6, 7, 8, 9, 10, 11, 12})
        m_diseases->setColumnHidden(column, true);
    // Twelve columns with seven captions: 1, 2, 3, 5 and 6 are shown, while 0, 4 and 7 to 11 carry
    // the code, drug price code, category, raw price and included flag.
    m_procedures = makeGrid("gridProcedures", 12,
                            {QString(), QString(), QStringLiteral("診療行為名"), QStringLiteral("薬価"),
                             QString(), QStringLiteral("回数"), QStringLiteral("点数")});
    for (int column : {0, 4, 7, 8, 9, 10, 11})
        m_procedures->setColumnHidden(column, true);
    // The stretch factors give the procedure grid twice the spare height of the disease grid.
    layout->addWidget(m_diseases, 1);
    layout->addWidget(m_procedures, 2);
    resize(900, 760);
}

// Every box is read-only and named so that showDetail can find it with findChild; it gets its
// parent when added to a layout.
QLineEdit* ReceiptDetailWindow::box(const char* name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    return edit;
}

QString ReceiptDetailWindow::conditionText() const {
    return m_condition->text();
}

void ReceiptDetailWindow::run(const QStringList& lines, int diseaseKind, int dpi, bool printFlag) {
    // When loadData returns false, after its warning, the dialog is never opened.
    if (loadData(lines, diseaseKind, dpi, printFlag))
        exec();
}

bool ReceiptDetailWindow::loadData(const QStringList& lines, int diseaseKind, int dpi, bool printFlag) {
    if (lines.isEmpty()) {
        messenger().show(QStringLiteral("警告"), QStringLiteral("表示する内容がありません"),
                         MessageIcon::Warning);
        return false;
    }
    m_kind->setText(diseaseKindName(diseaseKind));
    m_print->setChecked(printFlag);
    // The width and column arrays pair by index, so diseaseColumns[i] gets diseaseWidths[i] scaled
    // to dpi. For example, disease column 2 starts from a base of 200. All four arrays have five
    // entries to match the loop.
    const int diseaseWidths[] = {20, 200, 80, 40, 25};
    const int procedureWidths[] = {20, 250, 50, 40, 40};
    const int diseaseColumns[] = {1, 2, 3, 4, 5};
    const int procedureColumns[] = {1, 2, 3, 5, 6};
    for (int i = 0; i < 5; ++i) {
        m_diseases->setColumnWidth(diseaseColumns[i], scaledColumnWidth(diseaseWidths[i], dpi));
        m_procedures->setColumnWidth(procedureColumns[i], scaledColumnWidth(procedureWidths[i], dpi));
    }
    // Rows are appended after any already present, since showDetail does not clear the grids.
    showDetail(ReceiptDetail::fromLines(m_master, lines, diseaseKind));
    return true;
}

void ReceiptDetailWindow::showDetail(const ReceiptDetail& detail) {
    // Fills the box found by object name; a name with no matching box is skipped without error.
    auto setText = [this](const QString& name, const QString& text) {
        if (auto* edit = findChild<QLineEdit*>(name))
            edit->setText(text);
    };
    m_month->setText(detail.monthText);
    m_age->setText(detail.ageText);
    m_condition->setText(detail.condition);
    setText(QStringLiteral("edtPatientNo"), detail.chartNo);
    setText(QStringLiteral("edtName"), detail.name);
    setText(QStringLiteral("edtReceiptType"), detail.receiptType);
    setText(QStringLiteral("edtInsurer"), detail.insurer);
    setText(QStringLiteral("edtInsurerSymbol"), detail.insurerSymbol);
    setText(QStringLiteral("edtInsurerNumber"), detail.insurerNumber);
    for (int i = 0; i < 3; ++i) {
        setText(QStringLiteral("edtClaimedPoints%1").arg(i), detail.claimedPoints[i]);
        setText(QStringLiteral("edtDays%1").arg(i), detail.treatmentDays[i]);
    }
    // The boxes are numbered from 1 but the detail arrays from 0, so edtPublicPayer1 takes
    // publicExpensePayer[0].
    for (int n = 1; n <= 2; ++n) {
        setText(QStringLiteral("edtPublicPayer%1").arg(n), detail.publicExpensePayer[n - 1]);
        setText(QStringLiteral("edtPublicRecipient%1").arg(n), detail.publicExpenseRecipient[n - 1]);
    }

    for (const ReceiptDetailDisease& disease : detail.diseases) {
        const int row = m_diseases->rowCount();
        m_diseases->insertRow(row);
        // The order must match the 13 grid columns: the number, name, start date, outcome and main
        // mark are visible, and the rest go to hidden columns 6 to 12.
        const QStringList cells = {QString(),
                                   QString::number(row + 1),
                                   disease.name,
                                   disease.startDate,
                                   disease.outcome,
                                   disease.main ? QStringLiteral("主") : QString(),
                                   disease.ofKind ? QStringLiteral("1") : QString(),
                                   QString(),
                                   QString(),
                                   disease.code,
                                   disease.modifierCodes,
                                   QString(),
                                   disease.specialDiseaseClass};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            if (c >= 3 && c <= 5)
                item->setTextAlignment(Qt::AlignCenter);
            // Diseases of the chosen kind show in blue and carry 1 in hidden column 6.
            if (c == 2 && disease.ofKind)
                item->setForeground(Qt::blue);
            m_diseases->setItem(row, c, item);
        }
    }
    for (const ReceiptDetailProcedure& procedure : detail.procedures) {
        const int row = m_procedures->rowCount();
        m_procedures->insertRow(row);
        // Comment lines leave the visible price column blank, while hidden column 10 keeps the raw
        // price for every line.
        const QStringList cells = {QString(),
                                   QString::number(row + 1),
                                   procedure.name,
                                   procedure.comment ? QString() : procedure.price,
                                   QString(),
                                   procedure.count,
                                   procedure.points,
                                   procedure.code,
                                   procedure.drugPriceCode,
                                   procedure.category,
                                   procedure.price,
                                   procedure.included ? QStringLiteral("1") : QString()};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            if (c == 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (c == 5 || c == 6)
                item->setTextAlignment(Qt::AlignCenter);
            // Procedures marked as included show in dark green and carry 1 in hidden column 11.
            if (c == 2 && procedure.included)
                item->setForeground(Qt::darkGreen);
            m_procedures->setItem(row, c, item);
        }
    }
}

} // namespace tesmarin
