/*
 * Presents a DirectoryOutline to Qt views without copying it: an index carries a pointer to the
 * outline's own item, and rows, parents and text are looked up there on demand. The model
 * registers as the outline's listener, so the outline's callbacks become Qt's insert and reset
 * brackets and the model's two signals. The outline is held by reference and must outlive the
 * model, whose destructor still calls it.
 */
#include "ui/OutlineModel.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>

#include "ui/Utf8Text.h"

using orv::fsbrowse::OutlineItem;

OutlineModel::OutlineModel(orv::fsbrowse::DirectoryOutline& outline, QObject* parent)
    : QAbstractItemModel(parent),
      outline_(outline),
      driveIcon_(QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon)),
      folderIcon_(QApplication::style()->standardIcon(QStyle::SP_DirIcon)) {
    outline_.setListener(this);
}

// Unregisters, so that the outline does not call a destroyed model.
OutlineModel::~OutlineModel() { outline_.setListener(nullptr); }

OutlineItem* OutlineModel::itemAt(const QModelIndex& index) {
    return index.isValid() ? static_cast<OutlineItem*>(index.internalPointer()) : nullptr;
}

// A null item gives the invalid index, which is how parent() answers for the root and
// selectionChanged() for no item.
QModelIndex OutlineModel::indexOf(const OutlineItem* item) const {
    if (!item) return {};
    return createIndex(item->row(), 0, const_cast<OutlineItem*>(item));
}

// The top level has one row, the root item; rows past the children read so far give an invalid
// index.
QModelIndex OutlineModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) return {};
    if (!parent.isValid()) {
        OutlineItem* root = outline_.rootItem();
        return row == 0 && root ? indexOf(root) : QModelIndex();
    }
    const OutlineItem* item = itemAt(parent);
    if (row >= item->childCount()) return {};
    return indexOf(item->child(row));
}

QModelIndex OutlineModel::parent(const QModelIndex& child) const {
    const OutlineItem* item = itemAt(child);
    return item ? indexOf(item->parent()) : QModelIndex();
}

int OutlineModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return outline_.rootItem() ? 1 : 0;
    if (parent.column() != 0) return 0;
    return itemAt(parent)->childCount();
}

int OutlineModel::columnCount(const QModelIndex&) const { return 1; }

// Can be true while rowCount() is still 0.
bool OutlineModel::hasChildren(const QModelIndex& parent) const {
    if (!parent.isValid()) return outline_.rootItem() != nullptr;
    const OutlineItem* item = itemAt(parent);
    // Unread: it may have subfolders, and opening it is how they are read.
    return !item->childrenRead() || item->childCount() > 0;
}

QVariant OutlineModel::data(const QModelIndex& index, int role) const {
    const OutlineItem* item = itemAt(index);
    if (!item) return {};
    switch (role) {
    case Qt::DisplayRole: return utf8ToQString(item->text());
    case Qt::DecorationRole:
        // One picture per kind: an open/closed picture would cost a repaint request per opened folder.
        return item->parent() ? folderIcon_ : driveIcon_;
    default: return {};
    }
}

Qt::ItemFlags OutlineModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// Must run before the children are added, while childCount() is still the old count: 3 present and
// 2 coming announces rows 3 to 4. The count must be at least 1.
void OutlineModel::beginInsertChildren(OutlineItem& parent, int count) {
    beginInsertRows(indexOf(&parent), parent.childCount(), parent.childCount() + count - 1);
}

void OutlineModel::endInsertChildren(OutlineItem&) { endInsertRows(); }

void OutlineModel::beginReset() { beginResetModel(); }

void OutlineModel::endReset() { endResetModel(); }

void OutlineModel::expandedChanged(OutlineItem& item) { emit itemExpansionChanged(indexOf(&item), item.expanded()); }

void OutlineModel::selectionChanged(OutlineItem* item) { emit itemSelected(indexOf(item)); }
