/*
 * Paints receipt-list cells with the application style: a push button captioned with the cell
 * text, or a check box centred in the cell. scaledColumnWidth enlarges a column width for two dpi
 * ranges.
 */
#include "receipts/ReceiptGridDelegates.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace tesmarin {

void ButtonCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyleOptionButton button;
    // The one-pixel inset keeps the buttons of neighbouring cells from touching.
    button.rect = option.rect.adjusted(1, 1, -1, -1);
    button.text = index.data().toString();
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter);
}

void MarkCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyleOptionButton box;
    const int size = QApplication::style()->pixelMetric(QStyle::PM_IndicatorWidth);
    // The box is the style's indicator width on each side, centred on the cell.
    box.rect = QRect(option.rect.center().x() - size / 2, option.rect.center().y() - size / 2, size, size);
    box.state = QStyle::State_Enabled |
                (index.data().toString() == QLatin1String("*") ? QStyle::State_On : QStyle::State_Off);
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter);
}

int scaledColumnWidth(int base, int dpi) {
    // A quarter more, rounded up: base 81 gives (405 + 3) / 4 = 102.
    if (dpi >= 99 && dpi <= 125)
        return (base * 5 + 3) / 4;
    // Half more, rounded up: base 81 gives (243 + 1) / 2 = 122. A dpi of 126 matches neither range
    // and keeps the base.
    if (dpi >= 127 && dpi <= 150)
        return (base * 3 + 1) / 2;
    return base;
}

} // namespace tesmarin
