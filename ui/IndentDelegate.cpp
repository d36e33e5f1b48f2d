/*
 * Shifts an entry's left edge right by its level before the stock painting, and widens its size
 * hint equally.
 */
#include "ui/IndentDelegate.h"

void IndentDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem shifted(option);
    shifted.rect.setLeft(option.rect.left() + index.data(LevelRole).toInt() * IndentStep);
    QStyledItemDelegate::paint(painter, shifted, index);
}

QSize IndentDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Matches the shift in paint(): level 3 adds 36 pixels.
    size.rwidth() += index.data(LevelRole).toInt() * IndentStep;
    return size;
}
