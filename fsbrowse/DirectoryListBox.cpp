#include "fsbrowse/DirectoryListBox.h"

#include <stdexcept>
#include <string_view>

#include "app/Error.h"
#include "app/Platform.h"
#include "fsbrowse/FolderPaths.h"
#include "fsbrowse/FolderReading.h"
#include "fsbrowse/Names.h"
#include "fsbrowse/Place.h"

namespace orv::fsbrowse {

DirectoryListBox::DirectoryListBox() {
    const Place here = placeOf(currentFolder(), "");
    drive_ = here.drive;
    load(here.folder);
}

void DirectoryListBox::setDirectory(const std::string& path) {
    // The file list that follows the change reads the same folder: one reading serves both, which halves
    // the time to open a folder of a hundred thousand subfolders.
    const SharedFolderReads shared;
    const Place place = placeOf(path, drive_);
    if (platform::samePath(place.folder, directory_)) return;
    enterFolder(place.folder);
    drive_ = place.drive;
    load(place.folder);
    if (onChange) onChange();
}

void DirectoryListBox::setDrive(const std::string& root) {
    const std::string rootText = asRoot(root);
    if (platform::samePath(rootText, drive_)) return;
    enterFolder(rootText);
    drive_ = rootText;
    load(rootText);
    if (onChange) onChange();
}

void DirectoryListBox::setItemIndex(int index) { itemIndex_ = (index >= 0 && index < count()) ? index : -1; }

std::string DirectoryListBox::entryPath(int index) const {
    if (index < 0 || index >= count()) throw std::out_of_range("DirectoryListBox::entryPath");
    if (index == 0) return drive_;
    if (index <= openIndex_) {
        std::string path = drive_;
        for (int i = 1; i <= index; ++i) {
            if (i > 1) path += platform::Separator;
            path += items()[i];
        }
        return path;
    }
    std::string path = directory_;
    if (!platform::isSeparator(path.back())) path += platform::Separator;
    return path + items()[index];
}

void DirectoryListBox::refresh() { load(directory_); }

namespace {

// Calls part(name) for each folder between `drive` and `folder`, the open folder last.
template <class Part>
void forEachPathPart(const std::string& drive, const std::string& folder, Part&& part) {
    if (folder.size() <= drive.size()) return;
    const std::string_view below = std::string_view(folder).substr(drive.size());
    size_t start = 0;
    while (start <= below.size()) {
        size_t end = start;
        while (end < below.size() && !platform::isSeparator(below[end])) ++end;
        if (end > start) part(below.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace

const std::vector<std::string>& DirectoryListBox::items() const {
    if (!entriesMade_) {
        std::vector<std::string> entries;
        entries.reserve(count());
        entries.push_back(drive_);
        forEachPathPart(drive_, directory_, [&](std::string_view name) { entries.emplace_back(name); });
        entries.insert(entries.end(), subfolders_->begin(), subfolders_->end());
        entries_ = std::move(entries);
        entriesMade_ = true;
    }
    return entries_;
}

void DirectoryListBox::load(const std::string& folder) {
    int open = 0;
    forEachPathPart(drive_, folder, [&open](std::string_view) { ++open; });
    // A folder that can be entered but not read (no read permission) shows no subfolders, as on Windows,
    // where the search for them simply finds nothing.
    std::shared_ptr<const std::vector<std::string>> subfolders;
    try {
        subfolders = sharedSubfolders(folder);
    } catch (const Error&) {
        subfolders = std::make_shared<const std::vector<std::string>>();
    }
    directory_ = folder;
    subfolders_ = std::move(subfolders);
    entries_.clear();
    entriesMade_ = false;
    openIndex_ = open;
    itemIndex_ = open;
}

}  // namespace orv::fsbrowse
