#include "ui/OutlineView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>

namespace {

class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(OutlineView::RowHeight);
        return size;
    }
};

}  // namespace

OutlineView::OutlineView(QWidget* parent) : QTreeView(parent) {
    setItemDelegate(new RowDelegate(this));
    setUniformRowHeights(true);
    setHeaderHidden(true);
    setIconSize(QSize(12, 12));
    setIndentation(16);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Wide enough for deep names, measured over the rows in sight only (bounded work on a large tree).
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setResizeContentsPrecision(200);
    setAnimated(false);
    // A double click toggles through the outline, also an item that turned out to have no subfolders.
    setExpandsOnDoubleClick(false);
}

bool OutlineView::viewportEvent(QEvent* event) {
    // The one column is at least as wide as the view, so that a selected row is marked across it.
    if (event->type() == QEvent::Resize) header()->setMinimumSectionSize(viewport()->width());
    return QTreeView::viewportEvent(event);
}

void OutlineView::keyPressEvent(QKeyEvent* event) {
    const QModelIndex current = currentIndex();
    if (current.isValid()) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: emit toggleRequested(current); return;
        case Qt::Key_Plus: emit expandRequested(current); return;
        case Qt::Key_Minus: emit collapseRequested(current); return;
        case Qt::Key_Asterisk: emit expandBranchRequested(current); return;
        default: break;
        }
    }
    QTreeView::keyPressEvent(event);
}
