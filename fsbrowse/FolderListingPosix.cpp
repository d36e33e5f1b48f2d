// POSIX: one pass of readdir. A name beginning with "." is hidden here, and a symbolic link counts as what
// it leads to.

#include "fsbrowse/FolderListing.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "fsbrowse/Names.h"

namespace orv::fsbrowse {

namespace {

// What kind of entry a listing keeps; anything else (a device, a pipe, a broken link) is in neither list.
enum class EntryKind { Folder, File, Other };

void keep(Listing& listing, std::string name, EntryKind kind) {
    if (kind == EntryKind::Folder)
        listing.folders.push_back(std::move(name));
    else if (kind == EntryKind::File)
        listing.files.push_back(std::move(name));
}

// A symbolic link counts as what it leads to; a broken one, or one whose target cannot be examined, is none.
EntryKind kindAt(int folderFd, const char* name) {
    struct stat st {};
    if (::fstatat(folderFd, name, &st, 0) != 0) return EntryKind::Other;
    if (S_ISDIR(st.st_mode)) return EntryKind::Folder;
    if (S_ISREG(st.st_mode)) return EntryKind::File;
    return EntryKind::Other;
}

}  // namespace

// One pass of readdir: the type comes with each entry on most file systems, so only links and entries of
// unknown type cost a further look-up.
Listing readListing(const std::string& folder) {
    Listing listing;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        listing.error = errno;
        return listing;
    }
    const int fd = ::dirfd(dir);
    struct stat st {};
    if (::fstat(fd, &st) == 0)
        listing.identity = {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
    else
        listing.identityError = errno;
    bool first = true;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            // A folder whose very first entry cannot be read fails as a whole, like one that cannot be opened.
            if (first && errno != 0) listing.error = errno;
            break;
        }
        const char* name = entry->d_name;
        if (name[0] == '.') {  // hidden, and "." and ".." with them
            if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) first = false;
            continue;
        }
        first = false;
        EntryKind kind = EntryKind::Other;
        switch (entry->d_type) {
        case DT_DIR: kind = EntryKind::Folder; break;
        case DT_REG: kind = EntryKind::File; break;
        case DT_LNK:
        case DT_UNKNOWN: kind = kindAt(fd, name); break;
        default: break;
        }
        keep(listing, name, kind);
    }
    ::closedir(dir);
    sortNames(listing.folders);
    sortNames(listing.files);
    return listing;
}


}  // namespace orv::fsbrowse
