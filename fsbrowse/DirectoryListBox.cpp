#include "fsbrowse/DirectoryListBox.h"

#include <stdexcept>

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
            path += entries_[i];
        }
        return path;
    }
    std::string path = directory_;
    if (!platform::isSeparator(path.back())) path += platform::Separator;
    return path + entries_[index];
}

void DirectoryListBox::refresh() { load(directory_); }

void DirectoryListBox::load(const std::string& folder) {
    std::vector<std::string> entries{drive_};
    // The folders between the root and the open folder, the open folder last.
    if (folder.size() > drive_.size()) {
        const std::string below = folder.substr(drive_.size());
        size_t start = 0;
        while (start <= below.size()) {
            size_t end = start;
            while (end < below.size() && !platform::isSeparator(below[end])) ++end;
            if (end > start) entries.push_back(below.substr(start, end - start));
            start = end + 1;
        }
    }
    const int open = static_cast<int>(entries.size()) - 1;
    // A folder that can be entered but not read (no read permission) shows no subfolders, as on Windows,
    // where the search for them simply finds nothing.
    try {
        for (std::string& name : readSubfolders(folder)) entries.push_back(std::move(name));
    } catch (const Error&) {
    }
    directory_ = folder;
    entries_ = std::move(entries);
    openIndex_ = open;
    itemIndex_ = open;
}

}  // namespace orv::fsbrowse
