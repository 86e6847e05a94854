/*
 * Lists the doctor names the plan editors offer, and registers or deletes them in the doctor table
 * of ClinicStores. After each change, rebuildList rereads the whole table into m_names and refills
 * the grid, so the grid shows the stored rows rather than local edits. Each row's DR_CD sits in a
 * hidden second column, and onDeleteClicked reads it back to remove that row.
 */
#include "plan/screens/dialogs/DoctorNamesDialog.h"

#include "core/Clock.h"
#include "core/Messenger.h"
#include "db/ClinicStores.h"
#include "db/NumberedRows.h"
#include "db/TableDefinitions.h"
#include "plan/screens/PlanWidgets.h"
#include "plan/shared/PlanSaver.h"
#include "ui/DialogKeys.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace tesmarin {

namespace {
// Returns an empty string for a cell that was never filled, such as the blank row shown when no
// doctor is listed.
QString cellText(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item == nullptr ? QString() : item->text();
}
} // namespace

DoctorNamesDialog::DoctorNamesDialog(ClinicStores& access, QWidget* parent)
    : QDialog(parent), m_access(access) {
    setObjectName(QStringLiteral("DoctorNamesDialog"));
    setWindowTitle(QStringLiteral("医師氏名"));
    makeToolWindow(this, ToolWindowStyle::CloseAndMinimise, 223, 197);

    m_entry = new QLineEdit(this);
    m_entry->setObjectName(QStringLiteral("DoctorName"));
    // Input is capped at the width of the DR_NM column of the DOCTOR table, so a typed name fits
    // that column.
    m_entry->setMaxLength(clinicTextColumnWidth(QStringLiteral("DOCTOR"), QStringLiteral("DR_NM")));
    setJapaneseInput(m_entry);
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    m_grid = new QTableWidget(1, 2, this);
    m_grid->setObjectName(QStringLiteral("gridDoctors"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("医師名"), QStringLiteral("DR_CD")});
    m_grid->setColumnWidth(0, 200);
    // The code column stays hidden; it is there only so that a selected row can be mapped back to
    // its DR_CD.
    m_grid->setColumnHidden(1, true);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* add = new QPushButton(QStringLiteral("登録"), this);
    add->setObjectName(QStringLiteral("btnAdd"));
    auto* remove = new QPushButton(QStringLiteral("削除"), this);
    remove->setObjectName(QStringLiteral("btnDelete"));
    for (QPushButton* button : {close, add, remove})
        noDefault(button);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("医師名"), this));
    top->addWidget(m_entry, 1);
    top->addWidget(close);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(add);
    bottom->addWidget(remove);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);

    connect(add, &QPushButton::clicked, this, &DoctorNamesDialog::onAddClicked);
    connect(remove, &QPushButton::clicked, this, &DoctorNamesDialog::onDeleteClicked);
    connect(close, &QPushButton::clicked, this, &DoctorNamesDialog::onCloseClicked);
    // Enter in the name field registers the name; Escape closes.
    useDialogKeys(this, add, close);
}

void DoctorNamesDialog::prepare() {
    m_entry->clear();
    // Each showing starts from the stored table, not from the rows of an earlier showing.
    rebuildList();
    m_entry->setFocus();
}

bool DoctorNamesDialog::ask() {
    prepare();
    exec();
    return true;
}

void DoctorNamesDialog::rebuildList() {
    // m_names owns the records that the pointers collected below point into, so it must not change
    // while the grid is filled.
    m_names.clear();
    m_access.doctors.listAll(m_names);
    QList<const DoctorRecord*> shown;
    // std::as_const keeps the loop from detaching the list, so the addresses taken stay valid.
    for (const DoctorRecord& doctor : std::as_const(m_names)) {
        // Only doctors that isOfferedDoctor accepts are shown; the others stay in m_names.
        if (isOfferedDoctor(doctor))
            shown.append(&doctor);
    }
    m_grid->clearContents();
    // At least one row is kept. With no doctors that row stays blank, and onDeleteClicked ignores
    // it because its cells are empty.
    m_grid->setRowCount(std::max<qsizetype>(1, shown.size()));
    for (int row = 0; row < shown.size(); ++row) {
        m_grid->setItem(row, 0, new QTableWidgetItem(shown[row]->DR_NM));
        m_grid->setItem(row, 1, new QTableWidgetItem(QString::number(shown[row]->DR_CD)));
    }
}

void DoctorNamesDialog::onAddClicked() {
    // Surrounding spaces are dropped, so a name of spaces alone counts as blank.
    const QString name = m_entry->text().trimmed();
    if (name.isEmpty()) {
        messenger().show(confirmTitle(), QStringLiteral("ブランクです。医師名を入力してください"),
                         MessageIcon::Question);
        return;
    }
    const QDateTime now = Clock::now();
    DoctorRecord doctor;
    doctor.DR_NM = name;
    // KBN 1 is the kind that the 2022 editor lists in its doctor combo (namesOfKind(rows, 1));
    // staff names are registered there with 2.
    doctor.KBN = 1;
    doctor.RDATE = stampDate(now);
    doctor.RTIME = stampTime(now);
    // The code is taken inside the unit that adds the doctor.
    const BoundedWriteEnd added = addNumberedDoctor(m_access, doctor, false);
    // On failure, the reason from numberedRowFailure is shown together with the name. The list is
    // reread either way.
    if (added.committed())
        messenger().show(confirmTitle(), QStringLiteral("登録完了しました。"), MessageIcon::Question);
    else
        messenger().show(confirmTitle(),
                         QStringLiteral("登録できませんでした。\n理由: ") +
                             numberedRowFailure(QStringLiteral("医師登録 ") + name, added),
                         MessageIcon::Warning);
    rebuildList();
}

void DoctorNamesDialog::onDeleteClicked() {
    // currentRow is -1 when no row is current.
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    const QString name = cellText(m_grid, row, 0);
    const QString code = cellText(m_grid, row, 1);
    // This also skips the blank row shown when the table has no offered doctors.
    if (name.isEmpty() || code.isEmpty())
        return;
    if (!messenger().ask(confirmTitle(), name + QStringLiteral("を削除してもよろしいでしょうか？")))
        return;
    // toInt gives 0 for text that is not a number, and a code of 0 or less never reaches remove.
    const int cd = code.toInt();
    // A failed remove shows no message; the rebuilt list shows whether the row is gone.
    if (cd > 0 && m_access.doctors.remove(cd))
        messenger().show(confirmTitle(), QStringLiteral("削除完了しました。"), MessageIcon::Question);
    rebuildList();
}

void DoctorNamesDialog::onCloseClicked() {
    // ask returns true whether the dialog was accepted or not.
    accept();
}

} // namespace tesmarin
