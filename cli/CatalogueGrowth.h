#pragma once

// The catalogue's tops as one run makes them: the folders given, each read now with the facts of its volume,
// and, when the run grows a page (--update), every other catalogued folder of that page kept as it was.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/VolumeFacts.h"
#include "htmlmap/CataloguePageData.h"

namespace orv::cli {

struct CatalogueTopStep {
    std::string folder;               // absolute
    std::optional<std::size_t> kept;  // the page's catalogued folder kept as it was; none: read now
    VolumeFacts volume;               // of a folder read now
};

// The page to grow, read back. Throws CommandError(page, ...): the reading's error, or
// "not a catalogue page of a known version".
CataloguePageData readPageToGrow(const std::string& page);

// The page's catalogued folders in their order, each given folder in place of the one of the same folder
// (the same absolute path; on Windows also on the volume of the same serial), the others added after them,
// those of `removed` left out. Throws CommandError for a folder of `removed` the page does not hold.
std::vector<CatalogueTopStep> planCatalogueTops(const CataloguePageData* grown, const std::vector<std::string>& folders,
                                                const std::vector<std::string>& removed);

// A catalogued folder's link with a base (--link-base): the base itself for a page of one folder, the base
// and the folder's own name for each of several.
std::string linkWithBase(const std::string& base, const std::string& folder, std::size_t folderCount);

}  // namespace orv::cli
