#include "fsbrowse/DirectoryOutline.h"

#include <algorithm>
#include <cerrno>

#include "app/Error.h"
#include "app/FileSystem.h"
#include "app/Platform.h"
#include "fsbrowse/FolderPaths.h"
#include "fsbrowse/FolderReading.h"
#include "fsbrowse/Names.h"
#include "fsbrowse/Place.h"

namespace orv::fsbrowse {

// Numbering. An item's number is 1 for the root and, below it, its parent's number + 1 + the subtree sizes
// of the siblings before it. Each item keeps its subtree size and a Fenwick tree over its children's
// subtree sizes, so both directions cost O(depth · log siblings) and reading an item's children updates
// only the items on its path to the root.

namespace {

long long lowBit(long long i) { return i & -i; }

// Sum of the subtree sizes of the children before `row`.
long long sizesBefore(const std::vector<long long>& fenwick, int row) {
    long long sum = 0;
    for (long long i = row; i > 0; i -= lowBit(i)) sum += fenwick[i];
    return sum;
}

void addAt(std::vector<long long>& fenwick, int row, long long delta) {
    const long long n = static_cast<long long>(fenwick.size()) - 1;
    for (long long i = row + 1; i <= n; i += lowBit(i)) fenwick[i] += delta;
}

// The child whose subtree holds position `offset` among the children's subtrees (0-based), and the
// offset within that subtree.
int childAt(const std::vector<long long>& fenwick, long long& offset) {
    const long long n = static_cast<long long>(fenwick.size()) - 1;
    long long step = 1;
    while (step * 2 <= n) step *= 2;
    long long pos = 0;
    for (; step > 0; step /= 2) {
        if (pos + step <= n && fenwick[pos + step] <= offset) {
            pos += step;
            offset -= fenwick[pos];
        }
    }
    return static_cast<int>(pos);
}

// The next item in full pre-order (collapsed branches included), or nullptr after the last.
OutlineItem* preorderNext(OutlineItem* item) {
    if (item->childCount() > 0) return item->child(0);
    for (; item->parent(); item = item->parent())
        if (item->row() + 1 < item->parent()->childCount()) return item->parent()->child(item->row() + 1);
    return nullptr;
}

}  // namespace

DirectoryOutline::DirectoryOutline() {
    const Place here = placeOf(currentFolder(), "");
    rebuild(platform::treeText(here.drive));
    folder_ = platform::treeText(here.folder);
    // A current directory below a folder the tree leaves out selects the deepest item on its path.
    OutlineItem* deepest = root_.get();
    OutlineItem* item = walkTo(folder_, &deepest);
    select(item ? *item : *deepest);
}

DirectoryOutline::~DirectoryOutline() = default;

void DirectoryOutline::setFolder(const std::string& path) {
    Place place = placeOf(path, drive_);
    // The tree holds its folder in its own letter case: lowercased on Windows.
    place.folder = platform::treeText(place.folder);
    place.drive = platform::treeText(place.drive);
    if (platform::samePath(place.folder, folder_)) return;
    enterFolder(place.folder);
    if (!platform::samePath(place.drive, drive_)) {
        setDrive(place.drive);
        return;
    }
    folder_ = place.folder;
    if (platform::samePath(folder_, drive_)) select(*root_);
    if (onChange) onChange();
}

void DirectoryOutline::setDrive(const std::string& root) {
    const std::string rootText = platform::treeText(asRoot(root));
    if (platform::samePath(rootText, drive_)) return;
    enterFolder(rootText);
    rebuild(rootText);
    if (onChange) onChange();
}

void DirectoryOutline::rebuild(const std::string& root) {
    if (listener_) listener_->beginReset();
    lastItem_ = nullptr;
    lastNumber_ = 0;
    selected_ = nullptr;
    root_ = std::make_unique<OutlineItem>();
    root_->text_ = root;
    drive_ = root;
    folder_ = root;
    if (listener_) listener_->endReset();
    select(*root_);
}

int DirectoryOutline::itemCount() const { return root_ ? static_cast<int>(root_->subtreeSize_) : 0; }

OutlineItem* DirectoryOutline::lookUp(long long number) const {
    OutlineItem* item = root_.get();
    long long offset = number - 1;  // position within the current item's subtree, 0 being the item itself
    while (offset > 0) {
        offset -= 1;
        item = item->children_[childAt(item->fenwick_, offset)].get();
    }
    return item;
}

OutlineItem& DirectoryOutline::item(long long number) const {
    if (number < 1) throw Error("Invalid outline index");
    if (number > itemCount()) throw Error("Outline index not found");
    if (lastItem_ && number != lastNumber_) {
        // The walk's next item is the pre-order successor of the last one: amortised O(1) over a walk.
        lastItem_ = (number == lastNumber_ + 1) ? preorderNext(lastItem_) : lookUp(number);
        lastNumber_ = number;
    } else if (!lastItem_) {
        lastItem_ = lookUp(number);
        lastNumber_ = number;
    }
    return *lastItem_;
}

long long DirectoryOutline::numberOf(const OutlineItem& item) const {
    if (&item == lastItem_) return lastNumber_;
    long long number = 1;
    for (const OutlineItem* x = &item; x->parent_; x = x->parent_)
        number += 1 + sizesBefore(x->parent_->fenwick_, x->row_);
    return number;
}

std::string DirectoryOutline::rawFolderPath(const OutlineItem& item) const {
    // Measured going up, then filled from its end: one allocation per path, asked for once per folder a
    // walk visits.
    std::size_t size = 0;
    for (const OutlineItem* x = &item; x; x = x->parent_) size += x->text_.size() + (x->parent_ ? 1 : 0);
    std::string path(size, '\0');
    std::size_t end = size;
    const OutlineItem* x = &item;
    for (; x->parent_; x = x->parent_) {
        end -= x->text_.size();
        x->text_.copy(path.data() + end, x->text_.size());
        path[--end] = platform::Separator;
    }
    x->text_.copy(path.data(), x->text_.size());
    return path;
}

std::string DirectoryOutline::normalisedPath(const OutlineItem& item) const { return normalisedPath(rawFolderPath(item)); }

std::string DirectoryOutline::normalisedPath(std::string rawPath) const {
    const size_t rootLength = root_->text_.size();
    if (rawPath.size() > rootLength) rawPath.erase(rootLength, 1);
    return rawPath;
}

long long DirectoryOutline::selectedItem() const {
    if (!selected_) return 0;
    // The highest collapsed ancestor hides everything below it; the selection shows on it.
    const OutlineItem* shown = selected_;
    for (const OutlineItem* x = selected_->parent_; x; x = x->parent_)
        if (!x->expanded_) shown = x;
    return numberOf(*shown);
}

void DirectoryOutline::click(OutlineItem& item) {
    select(item);
    setFolder(normalisedPath(item));
}

namespace {

// Whether a reading's failure is one a walk shows as a folder without subfolders: the folder is not there
// as a folder (gone, or something else now), or may not be read, which the walk meets again, and reports,
// as it lists the folder's files. Any other (no descriptor left, the disk's error) says nothing of what the
// folder holds.
bool showsNoSubfolders(int code) {
#ifdef _WIN32
    // ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_DIRECTORY
    return code == 2 || code == 3 || code == 5 || code == 267;
#else
    return code == ENOENT || code == ENOTDIR || code == EACCES || code == EPERM;
#endif
}

}  // namespace

void DirectoryOutline::expand(long long number) { expand(item(number)); }

void DirectoryOutline::expand(OutlineItem& item, bool walking) {
    if (!ancestorsExpanded(item)) throw Error("Parent must be expanded");
    readChildren(item, walking);
    if (!item.expanded_) {
        item.expanded_ = true;
        if (listener_) listener_->expandedChanged(item);
    }
}

bool DirectoryOutline::expandWithoutLinks(OutlineItem& item, bool walking) {
    if (!item.childrenRead_ && item.parent_) {
        // Whether it is a link is known from its parent's reading when that was inside the same walk.
        const bool link = item.linkGeneration_ != 0 && item.linkGeneration_ == sharedReadsGeneration()
                              ? item.link_
                              : isSymbolicLink(normalisedPath(item));
        if (link) return true;
    }
    expand(item, walking);
    return false;
}

void DirectoryOutline::collapse(OutlineItem& item) {
    if (!item.expanded_) return;
    item.expanded_ = false;
    if (listener_) listener_->expandedChanged(item);
}

void DirectoryOutline::toggle(OutlineItem& item) {
    if (item.expanded_)
        collapse(item);
    else
        expand(item);
}

void DirectoryOutline::expandBranch(OutlineItem& item) {
    BranchExpansion branch(*this, item);
    while (!branch.done()) branch.run(std::chrono::hours(1));
}

void BranchExpansion::run(std::chrono::steady_clock::duration budget) {
    const auto until = std::chrono::steady_clock::now() + budget;
    while (!pending_.empty()) {
        OutlineItem* next = pending_.back();
        pending_.pop_back();
        // The branch's own folder opens as the user chose it, also when it is a link; below it a link is
        // listed, never gone into.
        if (next == root_)
            outline_.expand(*next);
        else
            outline_.expandWithoutLinks(*next);
        for (int r = next->childCount() - 1; r >= 0; --r) pending_.push_back(next->child(r));
        if (std::chrono::steady_clock::now() >= until) break;
    }
}

OutlineItem* DirectoryOutline::reveal(const std::string& folder) {
    const Place place = placeOf(folder, drive_);
    if (!platform::samePath(place.drive, drive_)) return nullptr;
    OutlineItem* deepest = nullptr;
    return walkTo(platform::treeText(place.folder), &deepest);
}

OutlineItem* DirectoryOutline::walkTo(const std::string& folder, OutlineItem** deepest) {
    OutlineItem* item = root_.get();
    *deepest = item;
    if (folder.size() <= drive_.size()) return item;
    const std::string below = folder.substr(drive_.size());
    size_t start = 0;
    while (start < below.size()) {
        size_t end = start;
        while (end < below.size() && !platform::isSeparator(below[end])) ++end;
        const std::string name = below.substr(start, end - start);
        start = end + 1;
        if (name.empty()) continue;
        expand(*item);
        const auto& children = item->children_;
        auto found = std::lower_bound(
            children.begin(), children.end(), name,
            [](const std::unique_ptr<OutlineItem>& c, const std::string& n) { return nameLess(c->text_, n); });
        if (found == children.end() || (*found)->text_ != name) return nullptr;
        item = found->get();
        *deepest = item;
    }
    return item;
}

void DirectoryOutline::select(OutlineItem& item) {
    if (selected_ == &item) return;
    selected_ = &item;
    if (listener_) listener_->selectionChanged(&item);
}

void DirectoryOutline::readChildren(OutlineItem& item, bool walking) {
    if (item.childrenRead_) return;
    item.childrenRead_ = true;
    std::vector<std::string> names;
    std::vector<bool> links;
    bool linksKnown = false;
    try {
        names = readSubfolders(normalisedPath(item), links, linksKnown);
    } catch (const FolderError& e) {
        // Gone since its parent was read, or unreadable: no children, as a failing search finds none; a walk
        // takes no other failure for that.
        if (walking && !showsNoSubfolders(e.code())) {
            item.childrenRead_ = false;
            throw;
        }
        return;
    } catch (const Error&) {
        return;
    }
    // Names as the tree shows them (lowercased on Windows), in the tree's order of those names. A name with
    // a leading "." stays out of the tree also where the system does not take it for hidden (Windows).
    std::erase_if(names, [](const std::string& name) { return !name.empty() && name.front() == '.'; });
    // The reading is in order already; only names the tree shows otherwise need it sorted again.
    bool renamed = false;
    for (std::string& name : names) {
        std::string shown = platform::treeText(name);
        if (shown != name) {
            name = std::move(shown);
            renamed = true;
        }
    }
    if (renamed) sortNames(names);
    if (names.empty()) return;
    const int count = static_cast<int>(names.size());
    const unsigned long long generation = sharedReadsGeneration();
    if (listener_) listener_->beginInsertChildren(item, count);
    item.children_.reserve(names.size());
    for (int r = 0; r < count; ++r) {
        auto child = std::make_unique<OutlineItem>();
        child->text_ = std::move(names[r]);
        child->parent_ = &item;
        child->row_ = r;
        child->level_ = item.level_ + 1;
        if (linksKnown && generation != 0) {
            child->linkGeneration_ = generation;
            child->link_ = links[static_cast<std::size_t>(r)];
        }
        item.children_.push_back(std::move(child));
    }
    // Every new child's subtree is itself alone, so node i of the Fenwick tree covers lowBit(i) ones.
    item.fenwick_.assign(names.size() + 1, 0);
    for (long long i = 1; i <= count; ++i) item.fenwick_[i] = lowBit(i);
    addToSubtreeSizes(item, count);
    // Only the items after `item` are renumbered; the last looked-up one keeps its number if it is `item`.
    if (lastItem_ != &item) lastItem_ = nullptr;
    if (listener_) listener_->endInsertChildren(item);
}

void DirectoryOutline::addToSubtreeSizes(OutlineItem& item, long long delta) {
    item.subtreeSize_ += delta;
    for (OutlineItem* x = &item; x->parent_; x = x->parent_) {
        addAt(x->parent_->fenwick_, x->row_, delta);
        x->parent_->subtreeSize_ += delta;
    }
}

bool DirectoryOutline::ancestorsExpanded(const OutlineItem& item) const {
    for (const OutlineItem* a = item.parent_; a; a = a->parent_)
        if (!a->expanded_) return false;
    return true;
}

}  // namespace orv::fsbrowse
