/*
 * Keeps a folder, a mask and the matching names in step: a change enters the folder first and
 * stores its results afterwards, so a throw from enterFolder leaves the old state whole.
 */
#include "fsbrowse/FileListBox.h"

#include "app/Error.h"
#include "app/Platform.h"
#include "fsbrowse/FolderReading.h"
#include "fsbrowse/Names.h"
#include "fsbrowse/Place.h"

namespace orv::fsbrowse {

namespace {

// A folder that can be entered but not read lists no files, as on Windows, where the search finds nothing.
std::shared_ptr<const std::vector<std::string>> filesOrNone(const std::string& folder, const std::string& mask) {
    try {
        return sharedFiles(folder, mask);
    } catch (const Error&) {
        // Only Error turns into a list, and an empty one rather than a null pointer, since items()
        // and count() dereference items_ unchecked.
        return std::make_shared<const std::vector<std::string>>();
    }
}

}  // namespace

FileListBox::FileListBox() {
    directory_ = placeOf(currentFolder(), "").folder;
    items_ = filesOrNone(directory_, mask_);
}

void FileListBox::setDirectory(const std::string& path) {
    const std::string folder = placeOf(path, "").folder;
    // The folder already shown is not read again here; update() does that.
    if (platform::samePath(folder, directory_)) return;
    enterFolder(folder);
    directory_ = folder;
    items_ = filesOrNone(directory_, mask_);
}

void FileListBox::setMask(const std::string& mask) {
    if (mask == mask_) return;
    enterFolder(directory_);
    mask_ = mask;
    items_ = filesOrNone(directory_, mask_);
}

void FileListBox::update() {
    enterFolder(directory_);
    items_ = filesOrNone(directory_, mask_);
}

}  // namespace orv::fsbrowse
