#include "fsbrowse/FolderReading.h"

#include <memory>

#include "app/Error.h"
#include "app/Platform.h"
#include "fsbrowse/FolderListing.h"
#include "fsbrowse/Masks.h"

namespace orv::fsbrowse {

namespace {

// The reading shared by the reads inside a SharedFolderReads scope: the last folder read on this thread.
struct SharedReading {
    int scopes = 0;
    // Counts the outermost scopes opened on this thread.
    unsigned long long generation = 0;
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
    if (shared.scopes == 0 || !platform::isAbsolute(folder))
        return std::make_shared<const Listing>(readListing(folder));
    if (!shared.listing || shared.folder != folder) {
        shared.listing = std::make_shared<const Listing>(readListing(folder));
        shared.folder = folder;
    }
    return shared.listing;
}

}  // namespace

void enterFolder(const std::string& path) {
    if (const int error = platform::changeDirectory(path)) throw ioError(error);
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

// This reading does not tell links apart: the caller asks about each folder itself.
std::vector<std::string> readSubfolders(const std::string& folder, std::vector<bool>& links, bool& linksKnown) {
    std::vector<std::string> folders = readSubfolders(folder);
    links.assign(folders.size(), false);
    linksKnown = false;
    return folders;
}

unsigned long long sharedReadsGeneration() {
    const SharedReading& shared = sharedReading();
    return shared.scopes == 0 ? 0 : shared.generation;
}

std::vector<std::string> readFiles(const std::string& folder, const std::string& mask) {
    const std::shared_ptr<const Listing> listing = listingOf(folder);
    if (listing->error != 0) throw ioError(listing->error);
    return namesMatching(listing->files, mask);
}

std::shared_ptr<const std::vector<std::string>> sharedSubfolders(const std::string& folder) {
    std::shared_ptr<const Listing> listing = listingOf(folder);
    if (listing->error != 0) throw ioError(listing->error);
    const std::vector<std::string>* folders = &listing->folders;
    return {std::move(listing), folders};
}

std::shared_ptr<const std::vector<std::string>> sharedFiles(const std::string& folder, const std::string& mask) {
    std::shared_ptr<const Listing> listing = listingOf(folder);
    if (listing->error != 0) throw ioError(listing->error);
    // "*.*" (and a mask without any pattern) lists every name once, as the reading holds them.
    if (takesEveryNameOnce(mask)) {
        const std::vector<std::string>* files = &listing->files;
        return {std::move(listing), files};
    }
    return std::make_shared<const std::vector<std::string>>(namesMatching(listing->files, mask));
}

SharedFolderReads::SharedFolderReads() {
    SharedReading& shared = sharedReading();
    if (shared.scopes++ == 0) ++shared.generation;
}

SharedFolderReads::~SharedFolderReads() {
    SharedReading& shared = sharedReading();
    if (--shared.scopes == 0) {
        shared.listing.reset();
        shared.folder.clear();
    }
}

}  // namespace orv::fsbrowse
