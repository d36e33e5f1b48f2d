#include "fsbrowse/FolderReading.h"

#include <memory>

#include "app/Error.h"
#include "app/Platform.h"
#include "fsbrowse/FolderListing.h"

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

std::shared_ptr<const FolderNames> folderNamesOf(const std::string& folder) { return listingOf(folder); }

void enterFolder(const std::string& path) {
    if (const int error = platform::changeDirectory(path)) throw folderError(path, error);
}

// Every folder is entered as the walk comes to it: nothing waits.
void settleCurrentDirectory() {}

std::vector<std::string> readSubfolders(const std::string& folder, FolderIdentity& identity) {
    const std::shared_ptr<const Listing> listing = listingOf(folder);
    if (listing->error != 0) throw folderError(folder, listing->error);
    if (listing->identityError != 0) throw folderError(folder, listing->identityError);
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
