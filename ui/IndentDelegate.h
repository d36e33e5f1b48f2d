#pragma once

#include <QStyledItemDelegate>

// Draws list entries indented like a tree, each by its level (LevelRole) times IndentStep pixels: the main
// window's directory list shows the path from the root, then the subfolders one level further in.
class IndentDelegate : public QStyledItemDelegate {
public:
    static constexpr int LevelRole = Qt::UserRole + 1;
    static constexpr int IndentStep = 12;

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
