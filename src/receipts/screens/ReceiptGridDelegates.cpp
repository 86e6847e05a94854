/*
 * Paints cells of the receipt grids with style primitives instead of text, and sizes grid columns,
 * either by a resolution factor for fixed widths or by widening columns to fit their captions. The
 * delegates only draw: editing and the cell data stay with the grid.
 */
#include "receipts/screens/ReceiptGridDelegates.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>
#include <QTableWidget>

namespace tesmarin {

void ButtonCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyleOptionButton button;
    // The button is inset one pixel on each side, so buttons in neighbouring cells keep a visible
    // gap. The state is fixed, so the button never shows as pressed, hovered or selected.
    button.rect = option.rect.adjusted(1, 1, -1, -1);
    button.text = index.data().toString();
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter);
}

void MarkCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyleOptionButton box;
    const int size = QApplication::style()->pixelMetric(QStyle::PM_IndicatorWidth);
    // A square the size of the style's indicator width, centred in the cell. Only the exact text
    // "*" ticks it, and the base paint is not called, so neither text nor a selection background
    // is drawn.
    box.rect = QRect(option.rect.center().x() - size / 2, option.rect.center().y() - size / 2, size, size);
    box.state = QStyle::State_Enabled |
                (index.data().toString() == QLatin1String("*") ? QStyle::State_On : QStyle::State_Off);
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter);
}

int scaledColumnWidth(int base, int dpi) {
    // Integer rounding up: a base of 81 at 120 dpi gives (405+3)/4 = 102 for 101.25, and at 144
    // dpi gives (243+1)/2 = 122 for 121.5.
    if (dpi >= 99 && dpi <= 125)
        return (base * 5 + 3) / 4;
    if (dpi >= 127 && dpi <= 150)
        return (base * 3 + 1) / 2;
    return base;
}

void widenColumnsToCaptions(QTableWidget& grid) {
    QHeaderView& header = *grid.horizontalHeader();
    for (int column = 0; column < grid.columnCount(); ++column) {
        if (grid.isColumnHidden(column))
            continue;
        // The size the header's style gives the caption, as the header sizes
        // a section to its contents.
        QStyleOptionHeader option;
        option.initFrom(&header);
        option.section = column;
        option.text = grid.model()->headerData(column, Qt::Horizontal).toString();
        option.fontMetrics = header.fontMetrics();
        const int needed =
            header.style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), &header).width();
        // Columns are only ever widened here, so a width set earlier, for example by
        // scaledColumnWidth, survives when it is already wide enough.
        if (grid.columnWidth(column) < needed)
            grid.setColumnWidth(column, needed);
    }
}

} // namespace tesmarin
