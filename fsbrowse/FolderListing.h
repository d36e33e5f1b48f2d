#pragma once

// One reading of a folder's entries through the system's wide API (FolderListingWindows.cpp), on which
// FolderReadingWindows.cpp builds the shared reads.

#include <string>
#include <vector>

#include "fsbrowse/FolderReading.h"

namespace orv::fsbrowse {

// The visible entries of one reading of a folder, folders and files apart, each in nameLess order.
// `error` is the system's code for a folder that could not be read at all; entries whose type cannot be
// read are left out, and an entry that cannot be read ends the listing there.
struct Listing {
    int error = 0;
    // The read folder's identity (the real folder's, when the path leads through links); identityError is
    // the system's code when it could not be examined.
    FolderIdentity identity;
    int identityError = 0;
    std::vector<std::string> folders;
    std::vector<std::string> files;
};

Listing readListing(const std::string& folder);

}  // namespace orv::fsbrowse
