
#include "app/Error.h"
#include "fsbrowse/FolderReading.h"
#include "fsbrowse/Masks.h"
#include "fsbrowse/Names.h"
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace orv::fsbrowse {

namespace {

// What kind of entry a listing keeps; anything else (a device, a pipe, a broken link) is in neither list.
enum class EntryKind { Folder, File, Other };

// The visible entries of one reading of a folder, folders and files apart, each in nameLess order.
// `error` is the errno of a folder that could not be opened at all; entries whose type cannot be read are
// left out, and an entry that cannot be read ends the listing there.
struct Listing {
    int error = 0;
    // The opened folder's identity; identityError is the errno when it could not be examined.
    FolderIdentity identity;
    int identityError = 0;
    std::vector<std::string> folders;
    std::vector<std::string> files;
};

void keep(Listing& listing, std::string name, EntryKind kind) {
    if (kind == EntryKind::Folder)
        listing.folders.push_back(std::move(name));
    else if (kind == EntryKind::File)
        listing.files.push_back(std::move(name));
}

#if defined(__unix__) || defined(__APPLE__)

// A symbolic link counts as what it leads to; a broken one, or one whose target cannot be examined, is none.
EntryKind kindAt(int folderFd, const char* name) {
    struct stat st {};
    if (::fstatat(folderFd, name, &st, 0) != 0) return EntryKind::Other;
    if (S_ISDIR(st.st_mode)) return EntryKind::Folder;
    if (S_ISREG(st.st_mode)) return EntryKind::File;
    return EntryKind::Other;
}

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

#else

EntryKind kindOf(const fs::directory_entry& entry) {
    std::error_code ec;
    if (entry.is_directory(ec)) return EntryKind::Folder;  // follows a symbolic link; a broken one is none
    if (entry.is_regular_file(ec)) return EntryKind::File;
    return EntryKind::Other;
}

Listing readListing(const std::string& folder) {
    Listing listing;
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0)
        listing.identity = {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
    else
        listing.identityError = errno;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        listing.error = ec.value();
        return listing;
    }
    for (fs::directory_iterator end; it != end;) {
        std::string name = it->path().filename().string();
        if (!isHiddenName(name)) keep(listing, std::move(name), kindOf(*it));
        it.increment(ec);
        if (ec) break;
    }
    sortNames(listing.folders);
    sortNames(listing.files);
    return listing;
}

#endif

// The reading shared by the reads inside a SharedFolderReads scope: the last folder read on this thread.
struct SharedReading {
    int scopes = 0;
    std::string folder;
    std::shared_ptr<const Listing> listing;
};

SharedReading& sharedReading() {
    thread_local SharedReading shared;
    return shared;
}

std::shared_ptr<const Listing> listingOf(const std::string& folder) {
    SharedReading& shared = sharedReading();
    // A relative path names another folder once the current directory moves: it is never shared.
    if (shared.scopes == 0 || folder.empty() || folder.front() != '/')
        return std::make_shared<const Listing>(readListing(folder));
    if (!shared.listing || shared.folder != folder) {
        shared.listing = std::make_shared<const Listing>(readListing(folder));
        shared.folder = folder;
    }
    return shared.listing;
}

}  // namespace

void enterFolder(const std::string& path) {
    if (::chdir(path.c_str()) != 0) throw ioError(errno);
}

std::vector<std::string> readSubfolders(const std::string& folder) {
    const std::shared_ptr<const Listing> listing = listingOf(folder);
    if (listing->error != 0) throw ioError(listing->error);
    return listing->folders;
}

std::vector<std::string> readSubfolders(const std::string& folder, FolderIdentity& identity) {
    const std::shared_ptr<const Listing> listing = listingOf(folder);
    if (listing->error != 0) throw ioError(listing->error);
    if (listing->identityError != 0) throw ioError(listing->identityError);
    identity = listing->identity;
    return listing->folders;
}

std::vector<std::string> readFiles(const std::string& folder, const std::string& mask) {
    const std::shared_ptr<const Listing> listing = listingOf(folder);
    if (listing->error != 0) throw ioError(listing->error);
    return namesMatching(listing->files, mask);
}

SharedFolderReads::SharedFolderReads() {
    ++sharedReading().scopes;
}

SharedFolderReads::~SharedFolderReads() {
    SharedReading& shared = sharedReading();
    if (--shared.scopes == 0) {
        shared.listing.reset();
        shared.folder.clear();
    }
}

}  // namespace orv::fsbrowse
