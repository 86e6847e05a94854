#pragma once

#include <QStyledItemDelegate>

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

} // namespace tesmarin
