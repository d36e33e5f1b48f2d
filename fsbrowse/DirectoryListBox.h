#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orv::fsbrowse {

// The directory list. Entries: 0 the drive root ("/" or "/media/usb/"), then one per folder on the path
// below the root by plain name, the open folder last (with the root open, entry 0 is the open folder), then
// the open folder's subfolders by plain name in nameLess order, hidden names left out.
class DirectoryListBox {
public:
    // Opens the current directory (no event).
    DirectoryListBox();

    // The open folder's full path, no final "/" unless it is a root.
    const std::string& directory() const { return directory_; }
    // Opening: enters the folder (the current directory moves there), reads the entries, selects the open
    // folder's entry and fires onChange. The folder it has already: nothing. A relative path is made absolute.
    // Throws orv::ioError when the folder cannot be entered; the list then keeps its folder and entries.
    void setDirectory(const std::string& path);
    // Opens the root of another drive; the drive it is on: nothing.
    void setDrive(const std::string& root);
    const std::string& drive() const { return drive_; }

    int count() const { return openIndex_ + 1 + static_cast<int>(subfolders_->size()); }
    const std::string& item(int index) const { return items().at(index); }
    const std::vector<std::string>& items() const;
    // Index of the open folder's entry.
    int openIndex() const { return openIndex_; }

    int itemIndex() const { return itemIndex_; }
    // A single click: moves the selection only.
    void setItemIndex(int index);
    // The path of an entry: 0 the root; a path entry that folder's full path; a subfolder entry the open
    // folder's path, "/" and its name (a single "/" after a root).
    std::string entryPath(int index) const;
    // Double click or Enter: opens the entry.
    void openItem(int index) { setDirectory(entryPath(index)); }
    // Re-read the open folder's entries without moving the selection off the open entry.
    void refresh();

    std::function<void()> onChange;

private:
    void load(const std::string& folder);

    std::string directory_;
    std::string drive_;
    // The open folder's subfolders as its reading holds them, shared with the other controls that show it.
    // The entries are made from them only when asked for: a walk opens every folder and asks for none.
    std::shared_ptr<const std::vector<std::string>> subfolders_;
    mutable std::vector<std::string> entries_;
    mutable bool entriesMade_ = false;
    int openIndex_ = 0;
    int itemIndex_ = 0;
};

}  // namespace orv::fsbrowse
