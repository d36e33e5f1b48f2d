#include "cli/CatalogueWalk.h"

#include <vector>

#include "app/Error.h"
#include "cli/CatalogueFolder.h"
#include "fsbrowse/FolderPaths.h"
#include "fsbrowse/FolderReading.h"
#include "fsbrowse/Names.h"

namespace orv {

namespace {

void addFiles(const std::string& path, const OpenFolder& open, const std::string& mask, CatalogueWriter& writer) {
    const std::vector<std::string> files = fsbrowse::readFiles(path, mask);
    for (std::size_t i = 0; i < files.size(); ++i) {
        // A name that two patterns of the mask match is listed twice, side by side: the catalogue shows it once.
        if (i > 0 && files[i] == files[i - 1]) continue;
        std::int64_t size, mtime;
        open.stat(files[i], size, mtime);
        writer.addFile(files[i], size, mtime);
    }
}

struct Pending {
    std::string path;
    std::string name;
    std::int32_t parent;
    bool link;
};

}  // namespace

void catalogueFolder(const std::string& folder, CatalogueRoad road, const std::string& mask, CatalogueWriter& writer) {
    // One reading of each folder serves both its subfolders and its files.
    fsbrowse::SharedFolderReads shared;
    const bool walk = road == CatalogueRoad::Tree || road == CatalogueRoad::TreeFiles;
    const bool files = road == CatalogueRoad::Files || road == CatalogueRoad::TreeFiles;
    if (!walk) {
        std::vector<std::string> subfolders;
        if (road == CatalogueRoad::Folders) subfolders = fsbrowse::readSubfolders(folder);
        const OpenFolder open(folder);
        const std::int32_t root =
            writer.addFolder(-1, "", open.ownDate(), files ? CatalogueWriter::Files : CatalogueWriter::Subfolders);
        if (files) addFiles(folder, open, mask, writer);
        for (const std::string& name : subfolders) {
            std::int64_t size, mtime;
            open.stat(name, size, mtime);
            writer.addFolder(root, name, mtime, CatalogueWriter::Nothing);
        }
        return;
    }
    const auto listed = files ? CatalogueWriter::Both : CatalogueWriter::Subfolders;
    // Depth first, subfolders in order: each folder's number is taken when it is visited, so that parents
    // come before their children, as the page reads them.
    std::vector<Pending> pending{{folder, "", -1, false}};
    while (!pending.empty()) {
        Pending next = std::move(pending.back());
        pending.pop_back();
        if (next.link) {
            // Listed, never opened: the date is that of the folder it leads to.
            std::int64_t size, mtime;
            const std::string parentPath = next.path.substr(0, next.path.size() - next.name.size());
            OpenFolder(parentPath).stat(next.name, size, mtime);
            writer.addFolder(next.parent, next.name, mtime, CatalogueWriter::Nothing);
            continue;
        }
        const std::vector<std::string> subfolders = fsbrowse::readSubfolders(next.path);
        const OpenFolder open(next.path);
        const std::int32_t number = writer.addFolder(next.parent, next.name, open.ownDate(), listed);
        if (files) addFiles(next.path, open, mask, writer);
        for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it)
            pending.push_back({fsbrowse::childPath(next.path, *it), *it, number, open.isLink(*it)});
    }
}

}  // namespace orv
