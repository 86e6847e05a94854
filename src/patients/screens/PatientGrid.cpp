/*
 * A table model and a view for the patient list. PatientGridModel holds the PatientRows, gives
 * their cell text for display and the print mark of kColMark as a check state, and always reports
 * at least one row, so an empty list shows a blank line. PatientGridView fixes the row height,
 * applies the widths and hidden columns from patientColumns once a model is set, widens the
 * chart-number column to its longest entry, and scrolls one row per wheel notch. Callers set the
 * rows, then fit the chart-number column and size the view from widthForColumns().
 */
#include "patients/screens/PatientGrid.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

namespace tesmarin {

namespace {
// The table is indexed by column number: title is the header text, and a width of 0 hides the
// column.
struct ColumnLayout {
    const char* title;
    int width; // 0: hidden
};
// Column 0 and 7-10 are hidden.
constexpr ColumnLayout patientColumns[kPatientColumnCount] = {
    {"", 0},           {"印刷", 35},     {"カルテ番号", 80},
    {"患者氏名", 150}, {"生年月日", 90}, {"性別", 35},
    {"主病", 110},     {"", 0},          {"", 0},
    {"", 0},           {"", 0},
};
// Used as both the default and the minimum section size, so every row keeps exactly this height.
constexpr int gridRowHeight = 20;
} // namespace

PatientGridModel::PatientGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void PatientGridModel::setRows(PatientRows rows) {
    // A model reset makes views drop their current index and selection and ask for the row count
    // again.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

const PatientRow* PatientGridModel::patientAt(int row) const {
    // The blank row of an empty list is row 0 with no element behind it, so it gets nullptr here.
    if (row < 0 || row >= m_rows.size())
        return nullptr;
    return &m_rows.at(row);
}

int PatientGridModel::rowOfChartNo(const QString& chartNo) const {
    // This is a linear scan that returns the first match.
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).chartNo == chartNo)
            return row;
    }
    return -1;
}

QString PatientGridModel::cellText(int row, int column) const {
    const PatientRow* patient = patientAt(row);
    return patient ? patient->cell(column) : QString();
}

void PatientGridModel::setMarked(int row, bool marked) {
    // Rows outside the list, such as the blank row, are ignored without a signal.
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row].marked = marked;
    markChanged(row);
}

void PatientGridModel::setAllMarked(bool marked) {
    if (m_rows.isEmpty())
        return;
    for (PatientRow& row : m_rows)
        row.marked = marked;
    // A single dataChanged covers the mark column from row 0 to the last row, rather than one
    // signal per row.
    Q_EMIT dataChanged(index(0, kColMark), index(int(m_rows.size()) - 1, kColMark));
}

void PatientGridModel::markChanged(int row) {
    const QModelIndex cell = index(row, kColMark);
    Q_EMIT dataChanged(cell, cell);
}

int PatientGridModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    // For example, 0 rows reports 1 (the blank line), and 5 rows reports 5.
    return std::max(1, int(m_rows.size()));
}

int PatientGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kPatientColumnCount;
}

QVariant PatientGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (index.column() == kColMark) {
        // The mark column answers only the check-state role, so the view draws a check box and no
        // text; the blank row reads as unchecked.
        if (role == Qt::CheckStateRole) {
            const PatientRow* patient = patientAt(index.row());
            return patient && patient->marked ? Qt::Checked : Qt::Unchecked;
        }
        return {};
    }
    if (role == Qt::DisplayRole)
        return cellText(index.row(), index.column());
    return {};
}

QVariant PatientGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Hidden columns get empty titles from the table; vertical headers and other roles fall
    // through to the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < kPatientColumnCount)
        return QString::fromUtf8(patientColumns[section].title);
    return QAbstractTableModel::headerData(section, orientation, role);
}

PatientGridView::PatientGridView(QWidget* parent) : QTableView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(gridRowHeight);
    verticalHeader()->setMinimumSectionSize(gridRowHeight);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setStretchLastSection(false);
}

void PatientGridView::applyLayout() {
    // This needs a model, because hiding and sizing act on the columns the model reports.
    for (int column = 0; column < kPatientColumnCount; ++column) {
        const int width = patientColumns[column].width;
        setColumnHidden(column, width == 0);
        if (width > 0)
            setColumnWidth(column, width);
    }
}

void PatientGridView::fitChartNumberColumn() {
    int width = patientColumns[kColDisplayNo].width;
    const QFontMetrics metrics(font());
    // The cache is dropped when the font changed, since the advances depend on it, and when it
    // grows past 200000 entries, which bounds its memory.
    if (!(m_chartNumberFont == font()) || m_chartNumberAdvances.size() > 200000) {
        m_chartNumberAdvances.clear();
        m_chartNumberFont = font();
    }
    // Other models fall back to their DisplayRole text.
    const auto* patients = dynamic_cast<const PatientGridModel*>(model());
    int longestRow = -1;
    int longestAdvance = 0;
    for (int row = 0; row < model()->rowCount(); ++row) {
        const QString text = patients != nullptr
                                 ? patients->cellText(row, kColDisplayNo)
                                 : model()->index(row, kColDisplayNo).data(Qt::DisplayRole).toString();
        auto known = m_chartNumberAdvances.constFind(text);
        if (known == m_chartNumberAdvances.cend())
            known = m_chartNumberAdvances.insert(text, metrics.horizontalAdvance(text));
        const int advance = known.value();
        // Strict comparison keeps the first of equally long numbers.
        if (advance > longestAdvance) {
            longestAdvance = advance;
            longestRow = row;
        }
    }
    // The cell's own measure: the text with the margins the view draws.
    if (longestRow >= 0)
        width = std::max(width, sizeHintForIndex(model()->index(longestRow, kColDisplayNo)).width() +
                                    (showGrid() ? 1 : 0));
    setColumnWidth(kColDisplayNo, width);
}

int PatientGridView::widthForColumns() const {
    // With the default layout the visible columns add up to 35+80+150+90+35+110 = 500, on top of
    // both frame edges and the scroll bar.
    int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < kPatientColumnCount; ++column) {
        if (!isColumnHidden(column))
            width += columnWidth(column);
    }
    return width;
}

void PatientGridView::wheelEvent(QWheelEvent* event) {
    // One row per notch (120 units), whatever the desktop's setting.
    m_wheelRemainder += event->angleDelta().y();
    // Integer division truncates toward zero, so the remainder keeps its sign. For example, three
    // 40-unit steps reach 120 for one row, and -120 gives -1 notch, which moves the scroll bar
    // down one row.
    const int notches = m_wheelRemainder / 120;
    m_wheelRemainder -= notches * 120;
    if (notches != 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - notches);
    // The event is accepted so that the base class does not scroll it a second time.
    event->accept();
}

} // namespace tesmarin
