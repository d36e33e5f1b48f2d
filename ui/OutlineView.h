#pragma once

#include <QTreeView>

// The folder tree's view: uniform rows 13 pixels high. Enter toggles the current item, "+" opens it, "-"
// closes it and "*" opens its whole branch; the view only asks, the window has the outline do it and the
// model brings the view in step; a double click goes the same way (the window listens to doubleClicked).
class OutlineView : public QTreeView {
    Q_OBJECT
public:
    static constexpr int RowHeight = 13;

    explicit OutlineView(QWidget* parent = nullptr);

    // Lay the rows out again at the next chance: an item opened without children loses its arrow.
    void relayoutLater() { scheduleDelayedItemsLayout(); }

signals:
    void toggleRequested(const QModelIndex& index);
    void expandRequested(const QModelIndex& index);
    void collapseRequested(const QModelIndex& index);
    void expandBranchRequested(const QModelIndex& index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
};
