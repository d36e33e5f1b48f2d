#pragma once

// What is inside an archive (zip, 7z, tar plain and compressed, ISO 9660, cpio), read with libarchive
// (ArchiveListingLibarchive.cpp) for a catalogue: the entries' own names, sizes and dates, nothing
// extracted, no archive inside an archive opened. A build without libarchive (ArchiveListingNone.cpp; a
// Windows build not given the one scripts/windows-libarchive.sh makes) reads none.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv::fsbrowse {

struct ArchiveMember {
    std::string path;  // as the archive names it, UTF-8 where the archive says its encoding
    bool folder = false;
    bool link = false;
    std::string linkTarget;
    std::int64_t size = 0;
    std::int64_t mtime = 0;
};

struct ArchiveListing {
    std::vector<ArchiveMember> members;
    // Why the archive could not be read, or not to its end ("" when it was): the library's own words.
    std::string problem;
};

// A hostile archive cannot make the listing hold more than this: entries beyond the first MaxArchiveMembers
// are not listed (the listing says so in `problem`), a longer name is cut.
constexpr std::size_t MaxArchiveMembers = 100000;
constexpr std::size_t MaxArchiveNameBytes = 4096;

// Whether this build reads archives.
bool archivesReadable();
// Whether a file's name says it is an archive of a kind read here (its extension, case ignored).
bool looksLikeArchive(std::string_view name);
// Lists the archive open as `fd` (read from its start; the descriptor is closed).
ArchiveListing listArchive(int fd);

}  // namespace orv::fsbrowse
