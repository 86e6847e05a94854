#pragma once

#include <QStyledItemDelegate>

class QTableWidget;

namespace tesmarin {

// Draws a cell as a push button captioned with the cell's text (the "閲覧",
// "縦覧", "計画" cells of the receipt lists).
class ButtonCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// Draws a cell as a check box that looks ticked when the cell holds "*".
class MarkCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// Column widths of the receipt screens by the screen resolution: the base
// width below 99 pixels per inch, at 126 and above 150; a quarter more from
// 99 to 125; half more from 127 to 150 (rounded up).
int scaledColumnWidth(int base, int dpi);

// Widens every shown column of the grid that is narrower than its header
// caption (each line of a two-line caption whole, with the header's margins),
// so that no caption is cut at either end. Narrower columns are left alone.
void widenColumnsToCaptions(QTableWidget& grid);

} // namespace tesmarin
