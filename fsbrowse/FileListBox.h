#pragma once

#include <memory>
#include <string>
#include <vector>

namespace orv::fsbrowse {

// The file list: the plain names of the folder's files that match Mask, in nameLess order.
class FileListBox {
public:
    // The current directory, mask "*.*", read.
    FileListBox();

    const std::string& directory() const { return directory_; }
    // Pointing at a folder enters it and re-reads; the folder it has already: nothing.
    void setDirectory(const std::string& path);
    const std::string& mask() const { return mask_; }
    // A different mask re-reads, entering the folder first; the same mask: nothing.
    void setMask(const std::string& mask);
    // Re-read (enters the folder).
    void update();

    const std::vector<std::string>& items() const { return *items_; }
    int count() const { return static_cast<int>(items_->size()); }

private:
    std::string directory_;
    std::string mask_ = "*.*";
    // Under "*.*" the folder's reading itself, shared with the other controls that show the folder.
    std::shared_ptr<const std::vector<std::string>> items_;
};

}  // namespace orv::fsbrowse
