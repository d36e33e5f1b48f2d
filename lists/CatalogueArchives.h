#pragma once

#include <cstdint>
#include <string>

#include "app/CatalogueSink.h"
#include "fsbrowse/ArchiveListing.h"

namespace orv {

// Hands an archive file of the folder `parent` to `sink` as a folder marked as an archive, with its own size
// and date, and below it what the archive holds as folders and files in the program's name order: each
// entry's path parted at "/", the folders the paths name made where the archive lists none. A path that
// would leave the archive (absolute, or with a ".." part) is listed as it is, as the name of one entry right
// below the archive. Returns the reason for the reader of the page when the archive could not be read, or
// not to its end ("" when it was).
std::string addArchive(CatalogueSink& sink, std::int32_t parent, const CatalogueSink::Entry& file,
                       fsbrowse::ArchiveListing listing);

}  // namespace orv
