// A build without libarchive reads no archive.

#include "fsbrowse/ArchiveListing.h"

namespace orv::fsbrowse {

bool archivesReadable() { return false; }

bool looksLikeArchive(std::string_view) { return false; }

ArchiveListing listArchive(int) { return {{}, "archives are not read by this build"}; }

}  // namespace orv::fsbrowse
