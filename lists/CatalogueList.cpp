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

// First every listed name is looked at on the disk, each folder opened once and closed before its
// subfolders are, then the tree goes to the sink: what a list looked at is known only once it is all read.
class ListedCatalogue {
public:
    explicit ListedCatalogue(CatalogueSink& sink) : sink_(sink) {}

    void read(Node& node, const std::string& path) {
        node.folder = true;
        int error = 0;
        CatalogueFolder folder = CatalogueFolder::openNamed(path, error);
        if (error != 0) {
            node.openError = error;
            return;
        }
        node.entry.mtime = folder.date();
        for (auto& [name, child] : node.below) {
            child->found = folder.look(name, child->entry);
            if (child->found && !child->entry.folder) anyFile = true;
        }
        folder.close();
        for (auto& [name, child] : node.below)
            if (child->found && child->entry.folder && !child->entry.link)
                read(*child, fsbrowse::childPath(path, name));
    }

    void add(std::int32_t parent, std::string_view name, const std::string& path, const Node& node,
             CatalogueSink::Listed listed, CatalogueSink::Listed below) {
        CatalogueSink::Entry own;
        own.name = name;
        own.mtime = node.entry.mtime;
        const std::int32_t number = sink_.addFolder(parent, own, listed);
        if (node.openError != 0) {
            markFailed(path, node.openError);
            return;
        }
        std::string_view target;
        for (const auto& [childName, child] : node.below) {
            // A name that is gone is kept where the list has it: a folder when the list names things in it.
            if (child->found ? child->entry.folder : !child->below.empty()) continue;
            sink_.addFile(sinkEntry(childName, *child, target));
        }
        for (const auto& [childName, child] : node.below) {
            if (!(child->found ? child->entry.folder : !child->below.empty())) continue;
            const std::string childPath = fsbrowse::childPath(path, childName);
            if (child->folder) {
                add(number, childName, childPath, *child, below, below);
                continue;
            }
            // A link is listed, never entered; a folder that is gone keeps its place, marked.
            CatalogueSink::Entry out = sinkEntry(childName, *child, target);
            if (child->found && !child->entry.link) out.size = 0;
            sink_.addFolder(number, out, CatalogueSink::Nothing);
            if (!child->found) markFailed(childPath, ENOENT);
        }
    }

    bool anyFile = false;
    std::vector<CatalogueFailure> failures;

private:
    static CatalogueSink::Entry sinkEntry(std::string_view name, const Node& node, std::string_view& target) {
        CatalogueSink::Entry out;
        out.name = name;
        out.size = node.found ? node.entry.size : -1;
        out.mtime = node.found ? node.entry.mtime : 0;
        if (node.found && node.entry.link) {
            target = node.entry.linkTarget;
            out.linkTarget = &target;
        }
        return out;
    }

    void markFailed(const std::string& path, int error) {
        sink_.markUnread(readReason(error));
        failures.push_back({path, messageBoxText(ioError(error).what())});
    }

    CatalogueSink& sink_;
};

}  // namespace

std::vector<CatalogueFailure> catalogueListed(const std::string& baseFolder, const std::vector<std::string>& lines,
                                              CatalogueSink& sink) {
    const std::string base = fsbrowse::absoluteFolder(baseFolder);
    std::vector<std::string> baseNames;
    splitPath(base, baseNames);
    Node root;
    bool namesItself = false;
    std::vector<std::string> names;
    for (const std::string& line : lines) {
        std::string path = lineToName(line);
        if (!splitPath(path, names)) continue;
        if (platform::isAbsolute(path)) {
            // A walk's own lines are raw paths, a separator doubled where the root has its own: they are
            // compared name by name.
            if (names.size() < baseNames.size() ||
                !std::equal(baseNames.begin(), baseNames.end(), names.begin(),
                            [](const std::string& a, const std::string& b) { return platform::samePath(a, b); }))
                continue;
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
    catalogue.read(root, base);
    bool anyFolder = false;
    for (const auto& [name, child] : root.below)
        if (child->found ? child->entry.folder : !child->below.empty()) anyFolder = true;
    // A list says what its kind looked at only by what it holds: a walk names the folder itself first, a
    // list of subfolders names folders alone, a list of files files alone.
    const unsigned files = catalogue.anyFile ? CatalogueSink::Files : CatalogueSink::Nothing;
    const unsigned subfolders = anyFolder || namesItself ? CatalogueSink::Subfolders : CatalogueSink::Nothing;
    const auto top = static_cast<CatalogueSink::Listed>(files | subfolders);
    const auto below =
        namesItself ? static_cast<CatalogueSink::Listed>(CatalogueSink::Subfolders | files) : CatalogueSink::Nothing;
    // An empty list is taken for a list of files.
    catalogue.add(-1, base, base, root, top == CatalogueSink::Nothing ? CatalogueSink::Files : top, below);
    return std::move(catalogue.failures);
}

void SaveCatalogue(SharedState& state, MainWindowPort& window) {
    const std::string folder = state.BaseFolder.text();
    const std::string base = lineToName(folder);
    const std::string absolute = fsbrowse::absoluteFolder(base);
    CatalogueWriter writer("Каталог папки " + absolute, absolute, static_cast<std::int64_t>(std::time(nullptr)));
    catalogueListed(base, state.MapList.lines(), writer);
    saveCataloguePage(base + "/" + CataloguePageFileName, writer);
    window.showSaveNotice(folder);
}

}  // namespace orv
