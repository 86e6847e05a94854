/*
 * Builds the pieces the phrase screens share. makePhraseGrid makes a one-row table whose visible
 * columns are followed by hidden key columns. setCell and cell write and read cells, and cell
 * treats a cell that was never set as empty. RedFrameEntry wraps a line edit in a frame whose red
 * border is switched by a style sheet tied to the frame's object name, and m_red records whether
 * the border is on.
 */
#include "plan/screens/phrases/PhraseWidgets.h"

#include "plan/screens/PlanWidgets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>

namespace tesmarin {

QTableWidget* makePhraseGrid(QWidget* parent, const QString& name, const QStringList& visible,
                             const QList<int>& widths, int hiddenColumns) {
    // The grid starts with one row, and its columns are the visible headers plus the hidden ones:
    // two visible and three key columns make five.
    auto* grid = new QTableWidget(1, static_cast<int>(visible.size()) + hiddenColumns, parent);
    grid->setObjectName(name);
    // The hidden key columns get empty headers so that the label list matches the column count.
    QStringList headers = visible;
    for (int i = 0; i < hiddenColumns; ++i)
        headers.append(QString());
    grid->setHorizontalHeaderLabels(headers);
    // Only the first widths.size() columns get a fixed width; any later column keeps the default.
    for (int i = 0; i < widths.size(); ++i)
        grid->setColumnWidth(i, widths[i]);
    for (int i = 0; i < hiddenColumns; ++i)
        grid->setColumnHidden(static_cast<int>(visible.size()) + i, true);
    grid->horizontalHeader()->setStretchLastSection(false);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(20);
    // Rows are selected whole, one at a time, and never edited in place, so a click only picks a
    // phrase.
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setWordWrap(false);
    grid->setTextElideMode(Qt::ElideRight);
    return grid;
}

void setCell(QTableWidget* grid, int row, int column, const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setToolTip(text);
    grid->setItem(row, column, item);
}

QString cell(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    // A cell that was never set has no item and reads as an empty string.
    return item == nullptr ? QString() : item->text();
}

RedFrameEntry::RedFrameEntry(QWidget* parent, const QString& frameName, const QString& fieldName)
    : QFrame(parent) {
    setObjectName(frameName);
    m_field = new QLineEdit(this);
    m_field->setObjectName(fieldName);
    m_field->setMaxLength(300);
    setJapaneseInput(m_field);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->addWidget(m_field);
    // The entry starts with no border and with m_red false.
    setRedFrame(false);
}

void RedFrameEntry::setRedFrame(bool shown) {
    m_red = shown;
    // The ID selector matches only a widget with the frame's object name, so the inner field named
    // fieldName keeps its own look. An empty style sheet removes the border.
    setStyleSheet(shown ? QStringLiteral("#%1 { border: 2px solid red; }").arg(objectName()) : QString());
}

} // namespace tesmarin
