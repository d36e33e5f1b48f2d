#include "lists/CatalogueList.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <map>
#include <memory>
#include <string_view>

#include "app/Error.h"
#include "app/NameForm.h"
#include "app/Platform.h"
#include "fsbrowse/CatalogueFolder.h"
#include "fsbrowse/FolderPaths.h"
#include "fsbrowse/Names.h"
#include "htmlmap/Catalogue.h"

namespace orv {

const char* const CataloguePageFileName = "index_catalogue.htm";

namespace {

using fsbrowse::CatalogueEntry;
using fsbrowse::CatalogueFolder;

struct NameOrder {
    bool operator()(const std::string& a, const std::string& b) const { return fsbrowse::nameLess(a, b); }
};

// An entry of the catalogue's tree: a name the list gives, what the disk says it is, and the names the list
// gives inside it.
struct Node {
    std::map<std::string, std::unique_ptr<Node>, NameOrder> below;
    CatalogueEntry entry;
    bool found = false;
    // A folder read to list what is below it; 0, or the system's code where it could not be opened.
    bool folder = false;
    int openError = 0;
};

// Whether the catalogue shows a node as a folder: what the disk says, or, for a name the disk has not,
// whether the list names anything in it.
bool shownAsFolder(const Node& node) { return node.found ? node.entry.folder : !node.below.empty(); }

// The names of `path` between its separators, or false where a name would lead out of the folder.
bool splitPath(std::string_view path, std::vector<std::string>& names) {
    names.clear();
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && !platform::isSeparator(path[i])) continue;
        const std::string_view name = path.substr(start, i - start);
        start = i + 1;
        if (name.empty() || name == ".") continue;
        if (name == "..") return false;
        names.emplace_back(name);
    }
    return true;
}

std::string readReason(int error) {
    if (error == EACCES || error == EPERM) return "нет доступа к папке";
    return "папку не удалось прочитать: " + systemReason(error);
}

// At most this many folders of the chain from the catalogued folder down are held open: a list may lead
// deeper than a process may open folders.
constexpr std::size_t MaxOpenFolders = 64;

// First every listed name is looked at on the disk, then the tree goes to the sink: what a list looked at is
// known only once it is all read. Each folder is opened from its parent without following a link, as the
// walk opens them, so that a folder swapped for a link meanwhile is listed as the link, never entered.
class ListedCatalogue {
public:
    explicit ListedCatalogue(CatalogueSink& sink) : sink_(sink) {}

    void readAll(Node& root, const std::string& base) {
        root.folder = true;
        int error = 0;
        CatalogueFolder top = CatalogueFolder::openNamed(base, error);
        if (error != 0) {
            root.openError = error;
            return;
        }
        chain_.push_back({std::move(top), std::string()});
        read(root);
        chain_.clear();
    }

    void add(std::int32_t parent, std::string_view name, const std::string& path, const Node& node,
             CatalogueSink::Listed listed, CatalogueSink::Listed below) {
        CatalogueSink::Entry own;
        own.name = name;
        own.mtime = node.entry.mtime;
        own.missing = parent >= 0 && !node.found;
        const std::int32_t number = sink_.addFolder(parent, own, listed);
        if (node.openError != 0) {
            markFailed(path, node.openError);
            return;
        }
        std::string_view target;
        for (const auto& [childName, child] : node.below)
            if (!shownAsFolder(*child)) sink_.addFile(sinkEntry(childName, *child, target));
        for (const auto& [childName, child] : node.below) {
            if (!shownAsFolder(*child)) continue;
            // A folder read, or one the disk has not, with the names the list gives in it; outside a walk's
            // list, what it lists is what the list names in it, so that the page opens it to show them.
            if (child->folder || !child->found) {
                add(number, childName, fsbrowse::childPath(path, childName), *child,
                    below != CatalogueSink::Nothing ? below : namedIn(*child), below);
                continue;
            }
            // A link is listed, never entered: the names the list gives through it are left out, counted.
            CatalogueSink::Entry out = sinkEntry(childName, *child, target);
            if (!child->entry.link) out.size = 0;
            sink_.addFolder(number, out, CatalogueSink::Nothing);
            namesThroughLinks += namesBelow(*child);
        }
    }

    bool anyFile = false;
    std::uint64_t namesThroughLinks = 0;
    std::vector<CatalogueFailure> failures;

private:
    // `node` is the folder open last in the chain.
    void read(Node& node) {
        node.entry.mtime = chain_.back().folder.date();
        for (auto& [name, child] : node.below) {
            child->found = chain_.back().folder.look(name, child->entry);
            if (child->found && !child->entry.folder) anyFile = true;
        }
        for (auto& [name, child] : node.below) {
            if (!child->found || !child->entry.folder || child->entry.link) continue;
            child->folder = true;
            if (!chain_.back().folder.isOpen() && !reopenLast()) {
                child->openError = ENOENT;
                continue;
            }
            const CatalogueFolder& parent = chain_.back().folder;
            int error = 0;
            CatalogueFolder opened = parent.openSubfolder(name, error);
            if (error != 0) {
                // What stands under the name now is listed: a link or a file put in the folder's place as
                // what it is, a folder that cannot be opened marked with the reason.
                CatalogueEntry now;
                child->found = parent.look(name, now);
                if (child->found && (now.link || !now.folder)) {
                    child->entry = now;
                    child->folder = false;
                } else {
                    child->openError = child->found ? error : 0;
                }
                continue;
            }
            chain_.push_back({std::move(opened), name});
            closeFarthest();
            read(*child);
            chain_.pop_back();
            closedUpTo_ = std::min(closedUpTo_, chain_.size() - 1);
        }
    }

    // Keeps at most MaxOpenFolders folders of the chain open: the ones nearest the top but the catalogued
    // folder itself, which nothing could open again, are closed.
    void closeFarthest() {
        while (chain_.size() - closedUpTo_ > MaxOpenFolders) chain_[++closedUpTo_].folder.close();
    }

    // Opens the folders of the chain that were closed, each from its parent, down to the last one. False when
    // one of them is no longer the folder it was.
    bool reopenLast() {
        const std::size_t keepFrom = chain_.size() > MaxOpenFolders ? chain_.size() - MaxOpenFolders : 1;
        std::size_t open = chain_.size() - 1;
        while (!chain_[open].folder.isOpen()) --open;
        for (std::size_t i = open + 1; i < chain_.size(); ++i) {
            int error = 0;
            CatalogueFolder again = chain_[i - 1].folder.openSubfolder(chain_[i].name, error);
            if (error != 0 || !again.sameFolderAs(chain_[i].folder)) return false;
            chain_[i].folder = std::move(again);
            if (i - 1 >= 1 && i - 1 < keepFrom) chain_[i - 1].folder.close();
        }
        closedUpTo_ = keepFrom - 1;
        return true;
    }

    static CatalogueSink::Listed namedIn(const Node& node) {
        unsigned listed = CatalogueSink::Nothing;
        for (const auto& [name, child] : node.below)
            listed |= shownAsFolder(*child) ? CatalogueSink::Subfolders : CatalogueSink::Files;
        return static_cast<CatalogueSink::Listed>(listed);
    }

    static std::uint64_t namesBelow(const Node& node) {
        std::uint64_t count = 0;
        for (const auto& [name, child] : node.below) count += 1 + namesBelow(*child);
        return count;
    }

    static CatalogueSink::Entry sinkEntry(std::string_view name, const Node& node, std::string_view& target) {
        CatalogueSink::Entry out;
        out.name = name;
        out.size = node.found ? node.entry.size : -1;
        out.mtime = node.found ? node.entry.mtime : 0;
        out.missing = !node.found;
        if (node.found && node.entry.link) {
            target = node.entry.linkTarget;
            out.linkTarget = &target;
        }
        return out;
    }

    void markFailed(const std::string& path, int error) {
        sink_.markUnread(readReason(error));
        failures.push_back(catalogueFailure(path, error));
    }

    struct OpenFolder {
        CatalogueFolder folder;
        std::string name;
    };
    CatalogueSink& sink_;
    // The folders from the catalogued one to the one read now; chain_[1 .. closedUpTo_] are closed.
    std::vector<OpenFolder> chain_;
    std::size_t closedUpTo_ = 0;
};

}  // namespace

std::vector<CatalogueFailure> catalogueListed(const std::string& baseFolder, const std::vector<std::string>& lines,
                                              CatalogueSink& sink) {
    const std::string base = fsbrowse::absoluteFolder(baseFolder);
    std::vector<std::string> baseNames;
    splitPath(base, baseNames);
    Node root;
    bool namesItself = false;
    bool anyLine = false;
    std::uint64_t outside = 0;
    std::vector<std::string> names;
    for (const std::string& line : lines) {
        // A blank line stands for the folder itself, as a structure list's first line does, but names no
        // entry: a list of nothing else is an empty list.
        if (!line.empty()) anyLine = true;
        std::string path = lineToName(line);
        if (!splitPath(path, names)) {
            ++outside;
            continue;
        }
        if (platform::isAbsolute(path)) {
            // A walk's own lines are raw paths, a separator doubled where the root has its own: they are
            // compared name by name.
            if (names.size() < baseNames.size() ||
                !std::equal(baseNames.begin(), baseNames.end(), names.begin(),
                            [](const std::string& a, const std::string& b) { return platform::samePath(a, b); })) {
                ++outside;
                continue;
            }
            names.erase(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(baseNames.size()));
        }
        if (names.empty()) {
            namesItself = true;
            continue;
        }
        Node* node = &root;
        for (const std::string& name : names) {
            std::unique_ptr<Node>& child = node->below[name];
            if (!child) child = std::make_unique<Node>();
            node = child.get();
        }
    }
    ListedCatalogue catalogue(sink);
    catalogue.readAll(root, base);
    bool anyFolder = false;
    for (const auto& [name, child] : root.below)
        if (shownAsFolder(*child)) anyFolder = true;
    // A list says what its kind looked at only by what it holds: a walk names the folder itself first, a
    // list of subfolders names folders alone, a list of files files alone.
    const unsigned files = catalogue.anyFile ? CatalogueSink::Files : CatalogueSink::Nothing;
    const unsigned subfolders = anyFolder || namesItself ? CatalogueSink::Subfolders : CatalogueSink::Nothing;
    const auto top = static_cast<CatalogueSink::Listed>(files | subfolders);
    const auto below =
        namesItself ? static_cast<CatalogueSink::Listed>(CatalogueSink::Subfolders | files) : CatalogueSink::Nothing;
    // An empty list is taken for a list of files.
    catalogue.add(-1, base, base, root, top == CatalogueSink::Nothing ? CatalogueSink::Files : top, below);
    sink.noteListLeftOut(outside + catalogue.namesThroughLinks, !anyLine);
    return std::move(catalogue.failures);
}

void SaveCatalogue(SharedState& state, MainWindowPort& window) {
    const std::string folder = state.BaseFolder.text();
    const std::string base = lineToName(folder);
    const std::string absolute = fsbrowse::absoluteFolder(base);
    CatalogueWriter writer("Каталог папки " + absolute, absolute, static_cast<std::int64_t>(std::time(nullptr)));
    catalogueListed(base, state.MapList.lines(), writer);
    saveCataloguePage(base + "/" + CataloguePageFileName, writer);
    window.showCatalogueSaveNotice(folder, CataloguePageFileName);
}

}  // namespace orv
