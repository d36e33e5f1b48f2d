#pragma once

#include <QAbstractItemModel>
#include <QIcon>

#include "fsbrowse/DirectoryOutline.h"

// The folder tree's items as a Qt item model. Rows are read lazily: an item's rows are the children the
// outline has read, and an unread item reports children so that the view offers to open it. An item's row
// is OutlineItem::row(), so inserting children never renumbers their siblings.
class OutlineModel : public QAbstractItemModel, private orv::fsbrowse::OutlineListener {
    Q_OBJECT
public:
    explicit OutlineModel(orv::fsbrowse::DirectoryOutline& outline, QObject* parent = nullptr);
    ~OutlineModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QModelIndex indexOf(const orv::fsbrowse::OutlineItem* item) const;
    static orv::fsbrowse::OutlineItem* itemAt(const QModelIndex& index);

    orv::fsbrowse::DirectoryOutline& outline() { return outline_; }

signals:
    // The outline opened or closed an item itself (a walk, "*", the branch read at creation).
    void itemExpansionChanged(const QModelIndex& index, bool expanded);
    // The outline selected another item.
    void itemSelected(const QModelIndex& index);

private:
    void beginInsertChildren(orv::fsbrowse::OutlineItem& parent, int count) override;
    void endInsertChildren(orv::fsbrowse::OutlineItem& parent) override;
    void beginReset() override;
    void endReset() override;
    void expandedChanged(orv::fsbrowse::OutlineItem& item) override;
    void selectionChanged(orv::fsbrowse::OutlineItem* item) override;

    orv::fsbrowse::DirectoryOutline& outline_;
    QIcon driveIcon_;
    QIcon folderIcon_;
};
