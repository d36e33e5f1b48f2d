#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orv::fsbrowse {

class DirectoryOutline;

// One folder of the folder tree. Children are read from disk the first time the item is expanded and are
// never removed (only a drive switch drops the whole tree).
class OutlineItem {
public:
    const std::string& text() const { return text_; }  // root: the root text ("/"); else the plain name
    OutlineItem* parent() const { return parent_; }
    int row() const { return row_; }      // index among the parent's children
    int level() const { return level_; }  // root 1
    int childCount() const { return static_cast<int>(children_.size()); }
    OutlineItem* child(int row) const { return children_.at(row).get(); }
    bool childrenRead() const { return childrenRead_; }
    bool expanded() const { return expanded_; }

private:
    friend class DirectoryOutline;
    std::string text_;
    OutlineItem* parent_ = nullptr;
    int row_ = 0;
    int level_ = 1;
    bool childrenRead_ = false;
    bool expanded_ = false;
    std::vector<std::unique_ptr<OutlineItem>> children_;
    // Items in this item's subtree read so far, itself included; kept for numbering without a full scan.
    long long subtreeSize_ = 1;
    // Fenwick tree over the children's subtree sizes, so that numbering and lookup by number cost
    // O(depth · log siblings) instead of a walk over the whole tree.
    std::vector<long long> fenwick_;
    // Whether the item is a symbolic link, as its parent's reading inside the walk scope numbered
    // linkGeneration_ found it (0: not known), so that a walk need not look up each folder's path again.
    unsigned long long linkGeneration_ = 0;
    bool link_ = false;
};

// "*" a part at a time, so that a window can show what is read so far and take input between the parts:
// the items are expanded in the order expandBranch expands them, the same numbering results. The items it
// holds live as long as the outline keeps its drive; drop it when the drive changes.
class BranchExpansion {
public:
    BranchExpansion(DirectoryOutline& outline, OutlineItem& item) : outline_(outline), root_(&item), pending_{&item} {}
    bool done() const { return pending_.empty(); }
    // Expands items until the branch is done or `budget` has passed (at least one item).
    void run(std::chrono::steady_clock::duration budget);

private:
    DirectoryOutline& outline_;
    OutlineItem* root_;
    std::vector<OutlineItem*> pending_;
};

// What the window's view needs to hear to stay in step with the model.
class OutlineListener {
public:
    virtual ~OutlineListener() = default;
    // Called only when an item's first reading finds children (count > 0); they become rows 0..count-1.
    virtual void beginInsertChildren(OutlineItem& /*parent*/, int /*count*/) {}
    virtual void endInsertChildren(OutlineItem& /*parent*/) {}
    virtual void beginReset() {}
    virtual void endReset() {}
    virtual void expandedChanged(OutlineItem& /*item*/) {}
    virtual void selectionChanged(OutlineItem* /*item*/) {}
};

// The folder tree: an outline of one drive's folders, items numbered 1..itemCount in full pre-order (items in
// collapsed branches counted). Children in nameLess order, hidden names left out, names as on disk.
// A symbolic link to a folder is listed and opens like a folder when it is opened by hand; a walk (and "*")
// lists it but never goes into it, so every walk visits each real folder at most once and ends.
class DirectoryOutline {
public:
    // Built for the current directory's drive: the root, the branch down to the current directory's parent
    // read and expanded, the current directory's item selected; folder() is the current directory.
    DirectoryOutline();
    ~DirectoryOutline();
    DirectoryOutline(const DirectoryOutline&) = delete;
    DirectoryOutline& operator=(const DirectoryOutline&) = delete;

    const std::string& drive() const { return drive_; }
    const std::string& folder() const { return folder_; }
    // Setting the folder: a root is taken unchanged, another path is made absolute and loses a final "/".
    // Equal to folder(): nothing. Otherwise the tree enters it; on another drive it switches to that drive
    // (ending on its root); else a root selects the root item (another folder leaves the selection) and
    // onChange fires. Throws orv::ioError when it cannot be entered (the tree keeps its state).
    void setFolder(const std::string& path);
    // Setting another drive: its root is entered and becomes the folder, all items are dropped, the root
    // item is created unread and selected, onChange fires. The same drive: nothing.
    void setDrive(const std::string& root);

    int itemCount() const;
    OutlineItem* rootItem() const { return root_.get(); }
    // By number: 0 or below throws "Invalid outline index", above itemCount() "Outline index not found".
    OutlineItem& item(long long number) const;
    long long numberOf(const OutlineItem& item) const;

    // The root's text, then the names below it joined by "/": "//home/me/docs" (the root text already ends
    // with "/").
    std::string rawFolderPath(const OutlineItem& item) const;
    // A raw path with the character right after the root text removed: "/home/me/docs"; a root stays.
    std::string normalisedPath(const OutlineItem& item) const;
    // The same made from the item's raw path, for a caller that needs both.
    std::string normalisedPath(std::string rawPath) const;

    // The selected item's number, or that of its nearest visible ancestor when it lies in a collapsed
    // branch; 0 when the tree is empty.
    long long selectedItem() const;
    OutlineItem* selected() const { return selected_; }
    // Clicking an item or moving to it by keyboard: selects it and sets the folder to its normalised path.
    void click(OutlineItem& item);

    // Expanding shows the children, reading them the first time. Its ancestors must be expanded already,
    // else "Parent must be expanded". A folder that cannot be read shows no children; with `walking`, only
    // one that is gone, is no folder any more or may not be read (the walk reports that one as it lists
    // its files), and any other failure, such as no descriptor left, is thrown (FolderError), the item left
    // unread: a walk must not take a folder it failed to read for an empty one.
    void expand(long long number);
    void expand(OutlineItem& item, bool walking = false);
    // Expanding as a walk does: an item that is a symbolic link and was never read is left unread and
    // unexpanded, and true is returned; any other item is expanded as by expand().
    bool expandWithoutLinks(OutlineItem& item, bool walking = false);
    void collapse(OutlineItem& item);
    // Double click or Enter.
    void toggle(OutlineItem& item);
    // "*": the whole branch, reading as it goes; links below the item are not gone into.
    void expandBranch(OutlineItem& item);

    // Reads and expands the branch from the root down to the parent of `folder` and returns the folder's
    // item, or nullptr when the folder is not on this drive or lies below a folder the tree leaves out.
    OutlineItem* reveal(const std::string& folder);
    // Selects an item without changing the folder (the selection at creation, and the headless command's
    // "selected, not opened").
    void select(OutlineItem& item);

    void setListener(OutlineListener* listener) { listener_ = listener; }
    std::function<void()> onChange;

private:
    void rebuild(const std::string& root);
    void readChildren(OutlineItem& item, bool walking = false);
    void addToSubtreeSizes(OutlineItem& item, long long delta);
    bool ancestorsExpanded(const OutlineItem& item) const;
    OutlineItem* walkTo(const std::string& folder, OutlineItem** deepest);
    OutlineItem* lookUp(long long number) const;

    std::string drive_;
    std::string folder_;
    std::unique_ptr<OutlineItem> root_;
    OutlineItem* selected_ = nullptr;
    OutlineListener* listener_ = nullptr;
    // The item last looked up and its number: a walk asks for item i, then i + 1, and expands item i in
    // between, which renumbers only items after it.
    mutable OutlineItem* lastItem_ = nullptr;
    mutable long long lastNumber_ = 0;
};

}  // namespace orv::fsbrowse
