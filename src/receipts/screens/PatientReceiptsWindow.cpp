/*
 * Shows one patient's target receipts in a grid, one row per receipt, with figures from
 * replacementOf laid out by replacementCells. prepare stores the patient and resolution, sizes the
 * columns and reads the receipts. loadData then fills the rows and the summary label, and toggling
 * the add-on box reruns it over the same stored receipts. A click in the browse column reads that
 * month's stored receipt file and opens the detail dialog. A click in the plan column starts a new
 * plan from the receipt's disease class.
 */
#include "receipts/screens/PatientReceiptsWindow.h"

#include "core/DateHelpers.h"
#include "core/Messenger.h"
#include "core/TextHelpers.h"
#include "db/ClinicStores.h"
#include "db/SharedAccess.h"
#include "receipts/ReceiptLines.h"
#include "receipts/ReceiptSettings.h"
#include "receipts/SimulationList.h"
#include "receipts/screens/ReceiptDetailWindow.h"
#include "receipts/screens/ReceiptGridDelegates.h"
#include "receipts/screens/ReceiptPlanAction.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tesmarin {

namespace {
// The button columns sit after the ten replacement cells and six hidden key columns, so the cell
// list built in loadData must keep that length for clicks to land on the right column.
constexpr int browseColumn = 19;
constexpr int planColumn = 20;
} // namespace

PatientReceiptsWindow::PatientReceiptsWindow(SharedAccess& access, QWidget* parent)
    : QDialog(parent), m_access(access) {
    setWindowTitle(QStringLiteral("生活習慣病管理料置換えシミュレーション"));
    setObjectName(QStringLiteral("PatientReceiptsWindow"));
    auto* layout = new QVBoxLayout(this);
    m_label = new QLabel;
    m_label->setObjectName(QStringLiteral("lblPatient"));
    layout->addWidget(m_label);
    m_dataAddOn = new QCheckBox(QStringLiteral("外来データ提出加算"));
    m_dataAddOn->setObjectName(QStringLiteral("DataAddOn"));
    // Toggling recomputes every row, since replacementOf takes the add-on state.
    connect(m_dataAddOn, &QCheckBox::toggled, this, [this] { loadData(); });
    layout->addWidget(m_dataAddOn);
    m_grid = new QTableWidget(0, 21);
    m_grid->setObjectName(QStringLiteral("gridRows"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    m_grid->setHorizontalHeaderLabels({QString(),
                                       QString(),
                                       QStringLiteral("診療年月"),
                                       QStringLiteral("対象疾患"),
                                       QStringLiteral("管理料"),
                                       QStringLiteral("データ提供"),
                                       QStringLiteral("医学管理等"),
                                       QStringLiteral("注射"),
                                       QStringLiteral("検査等"),
                                       QStringLiteral("現在"),
                                       QStringLiteral("包括"),
                                       QStringLiteral("差額"),
                                       QStringLiteral("負担"),
                                       QString(),
                                       QString(),
                                       QString(),
                                       QString(),
                                       QString(),
                                       QString(),
                                       QStringLiteral("操作"),
                                       QString()});
    // Column 0 and columns 13 to 18 keep the receipt's month, claim class, receipt type, disease
    // class and two negative-difference flags in the grid without showing them.
    for (int column : {0, 13, 14, 15, 17, 18})
        m_grid->setColumnHidden(column, true);
    m_grid->setColumnHidden(16, true);
    // One delegate object, parented to the grid, draws both button columns.
    auto* buttons = new ButtonCellDelegate(m_grid);
    m_grid->setItemDelegateForColumn(browseColumn, buttons);
    m_grid->setItemDelegateForColumn(planColumn, buttons);
    connect(m_grid, &QTableWidget::cellClicked, this, &PatientReceiptsWindow::cellClicked);
    layout->addWidget(m_grid, 1);
    resize(1200, 420);
}

void PatientReceiptsWindow::run(const QString& patientNo, int dpi) {
    prepare(patientNo, dpi);
    exec();
}

void PatientReceiptsWindow::prepare(const QString& patientNo, int dpi) {
    m_patientNo = patientNo;
    m_dpi = dpi;
    // Widths are set per run because they depend on the resolution passed in; scaledColumnWidth
    // converts each base width.
    m_grid->setColumnWidth(1, scaledColumnWidth(25, dpi));
    m_grid->setColumnWidth(2, scaledColumnWidth(90, dpi));
    for (int column = 3; column <= 12; ++column)
        m_grid->setColumnWidth(column, scaledColumnWidth(80, dpi));
    m_grid->setColumnWidth(browseColumn, scaledColumnWidth(40, dpi));
    m_grid->setColumnWidth(planColumn, scaledColumnWidth(40, dpi));
    // Cleared first, so receipts from an earlier prepare never mix with this patient's, whether or
    // not the listing call appends.
    m_receipts.clear();
    m_access.clinic()->receipts.listReceiptsOfPatient(patientNo, m_receipts);
    loadData();
}

void PatientReceiptsWindow::loadData() {
    PatientRecord patient;
    patient.PATIENT_NO = m_patientNo;
    m_access.clinic()->patients.find(patient);
    const bool addOn = m_dataAddOn->isChecked();
    // Setting the row count to the receipt count drops rows left from an earlier fill; setItem
    // below replaces every cell.
    m_grid->setRowCount(int(m_receipts.size()));
    qint64 copaymentSum = 0;
    for (int r = 0; r < m_receipts.size(); ++r) {
        const TargetReceiptRecord& receipt = m_receipts.at(r);
        const ReceiptReplacement x = replacementOf(receipt, addOn);
        // Receipts under public expense show their copayment change in the row but stay out of the
        // summary total.
        if (!x.publicExpense)
            copaymentSum += x.copaymentChange;
        // The cells match the 21 columns: the row number and formatted month, then the replacement
        // figures for columns 3 to 12, then the keys and flags for hidden columns 13 to 18, then
        // the two button captions.
        const QStringList cells =
            QStringList{QString(), QString::number(r + 1), formatEraShortOrMonth(receipt.SRYNGT)} +
            replacementCells(receipt, x, addOn) +
            QStringList{receipt.SRYNGT,
                        receipt.SNSKBN,
                        receipt.RECESBT,
                        QString::number(receipt.BKBN),
                        x.difference < 0 ? QStringLiteral("1") : QString(),
                        x.difference < 0 ? QStringLiteral("1") : QString(),
                        QStringLiteral("閲覧"),
                        QStringLiteral("計画")};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            if (c >= 4 && c <= 12)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Columns 11 and 12 turn red when the difference is negative.
            if ((c == 11 || c == 12) && x.difference < 0)
                item->setForeground(Qt::red);
            m_grid->setItem(r, c, item);
        }
    }
    // The month count is shown in full-width digits: each digit is shifted into the Unicode range
    // starting at U+FF10, so 12 becomes １２. The count is never negative, so every character is a
    // digit.
    QString count = QString::number(m_receipts.size());
    for (QChar& c : count)
        c = QChar(char16_t(0xFF10 + c.digitValue()));
    m_label->setText(patient.PATIENT_NM + QStringLiteral("［") + m_patientNo +
                     QStringLiteral("］    差額合計 (") + groupDigits(copaymentSum) + QStringLiteral("円／") +
                     count + QStringLiteral("か月)"));
}

QString PatientReceiptsWindow::summaryText() const {
    return m_label->text();
}

void PatientReceiptsWindow::cellClicked(int row, int column) {
    if (row < 0 || row >= m_receipts.size())
        return;
    const TargetReceiptRecord& receipt = m_receipts.at(row);
    if (column == planColumn) {
        // The new plan takes the receipt's disease class, with this dialog as parent.
        openNewPlanFromReceipt(m_access, m_patientNo, receipt.BKBN, this);
        return;
    }
    if (column != browseColumn)
        return;
    ReceiptMonthRecord header;
    header.SRYNGT = receipt.SRYNGT;
    header.SNSKBN = receipt.SNSKBN;
    // The month record names the imported files; without it there is nothing to read, and the
    // click does nothing.
    if (!m_access.clinic()->receipts.findMonth(header))
        return;
    // The claim class picks the file: 1 takes the first name, 2 the second, and any other value
    // the third.
    const QString name = receipt.SNSKBN == QLatin1String("1")   ? header.FNAME_1
                         : receipt.SNSKBN == QLatin1String("2") ? header.FNAME_2
                                                                : header.FNAME_3;
    const ReceiptLines lines = readReceiptLines(storedReceiptFilePath(name), m_patientNo, receipt.SRYNGT,
                                                receipt.RECESBT, receipt.SNSKBN);
    // A file that cannot be opened is reported with the reader's error text, and no detail opens.
    if (!lines.opened) {
        messenger().show(QStringLiteral("エラー"), lines.error, MessageIcon::Error);
        return;
    }
    // The detail dialog is modal and lives only for this click; its print box shows unchecked.
    ReceiptDetailWindow detail(*m_access.master(), this);
    detail.run(lines.lines, receipt.BKBN, m_dpi, false);
}

} // namespace tesmarin
