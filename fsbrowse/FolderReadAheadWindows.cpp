#include "fsbrowse/FolderReadAhead.h"

namespace orv::fsbrowse {

// Windows reads each folder of a walk as the walk comes to it.
class FolderReadAhead::Reader {};

FolderReadAhead::FolderReadAhead(const std::string&) {}

FolderReadAhead::~FolderReadAhead() = default;

}  // namespace orv::fsbrowse
