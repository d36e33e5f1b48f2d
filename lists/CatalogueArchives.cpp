/*
 * Turns the flat member list of an archive into a tree of folders, then walks the tree into a
 * catalogue sink. addArchive splits each path with partsOf, makes the nodes on the way and hangs
 * files on the last one; emit hands over a folder's files before its subfolders, depth first. The
 * nodes point into the listing, which addArchive holds by value, so the tree must not outlive that
 * call.
 */
#include "lists/CatalogueArchives.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "fsbrowse/Names.h"

namespace orv {

namespace {

// Also decides identity: folder names that neither precede nor follow one another share one node,
// under the spelling met first.
struct NameOrder {
    bool operator()(const std::string& a, const std::string& b) const { return fsbrowse::nameLess(a, b); }
};

struct Node {
    std::int64_t mtime = 0;
    std::map<std::string, std::unique_ptr<Node>, NameOrder> folders;
    std::vector<const fsbrowse::ArchiveMember*> files;
};

// The parts of a member's path, or the whole path as one name where it would leave the archive.
std::vector<std::string> partsOf(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    bool leaves = !path.empty() && path[0] == '/';
    // Runs one step past the end to close the last part: "a//./b" gives "a" and "b", while
    // "a/../b" comes back whole.
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (part == "..") leaves = true;
            if (!part.empty() && part != ".") parts.push_back(std::move(part));
            part.clear();
        } else {
            part += path[i];
        }
    }
    if (leaves) return {path};
    return parts;
}

void emit(CatalogueSink& sink, std::int32_t number, const Node& node) {
    std::vector<const fsbrowse::ArchiveMember*> files = node.files;
    std::stable_sort(files.begin(), files.end(),
                     [](const fsbrowse::ArchiveMember* a, const fsbrowse::ArchiveMember* b) {
                         return fsbrowse::nameLess(a->path, b->path);
                     });
    for (const fsbrowse::ArchiveMember* file : files) {
        CatalogueSink::Entry entry{file->path, file->size, file->mtime, nullptr};
        const std::string_view target = file->linkTarget;
        // The pointer leads to a local of this loop pass, so it is good only during addFile.
        if (file->link) entry.linkTarget = &target;
        sink.addFile(entry);
    }
    for (const auto& [name, child] : node.folders) {
        const std::int32_t sub = sink.addFolder(number, {name, 0, child->mtime, nullptr}, CatalogueSink::Both);
        emit(sink, sub, *child);
    }
}

}  // namespace

std::string addArchive(CatalogueSink& sink, std::int32_t parent, const CatalogueSink::Entry& file,
                       fsbrowse::ArchiveListing listing) {
    Node root;
    root.mtime = file.mtime;
    // A file's name is the last part of its path; kept beside the member, which holds the whole path.
    for (fsbrowse::ArchiveMember& member : listing.members) {
        std::vector<std::string> parts = partsOf(member.path);
        // A path such as "./" has no parts and adds nothing.
        if (parts.empty()) continue;
        Node* at = &root;
        // For a file "a/b.txt" only "a" becomes a node; a folder entry uses all its parts.
        const std::size_t folderParts = member.folder ? parts.size() : parts.size() - 1;
        for (std::size_t i = 0; i < folderParts; ++i) {
            auto& child = at->folders[parts[i]];
            if (!child) {
                child = std::make_unique<Node>();
                // The archive's date stands in until the folder's own entry, which may come after
                // its files, sets the real one.
                child->mtime = file.mtime;
            }
            at = child.get();
        }
        if (member.folder) {
            at->mtime = member.mtime;
        } else {
            member.path = std::move(parts.back());
            at->files.push_back(&member);
        }
    }
    const std::int32_t number = sink.addFolder(parent, {file.name, 0, file.mtime, nullptr}, CatalogueSink::Both);
    // Neither mark takes a folder number, so both come before emit adds further entries.
    sink.markArchive(file.size);
    if (!listing.problem.empty()) sink.markUnread("архив не удалось прочитать: " + listing.problem);
    emit(sink, number, root);
    return listing.problem;
}

}  // namespace orv
