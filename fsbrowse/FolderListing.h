#pragma once

// One reading of a folder's entries through the system's wide API (FolderListingWindows.cpp), on which
// FolderReadingWindows.cpp builds the shared reads.

#include <string>
#include <vector>

#include "fsbrowse/FolderNames.h"
#include "fsbrowse/FolderReading.h"

namespace orv::fsbrowse {

// One reading of a folder. Entries whose type cannot be read are left out, and an entry that cannot be read
// ends the listing there.
struct Listing : FolderNames {
    // The read folder's identity (the real folder's, when the path leads through links); identityError is
    // the system's code when it could not be examined.
    FolderIdentity identity;
    int identityError = 0;
};

Listing readListing(const std::string& folder);

}  // namespace orv::fsbrowse
