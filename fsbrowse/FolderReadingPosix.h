#pragma once

// What the reading of folders on POSIX (FolderReadingPosix.cpp) lends the walk's read-ahead
// (FolderReadAheadPosix.cpp): a folder's reading, the chain of folders open on the way down a walk, and the
// read-ahead of the walk on this thread.

#include <fcntl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fsbrowse/CatalogueFolder.h"
#include "fsbrowse/FolderNames.h"
#include "fsbrowse/FolderReadAhead.h"

namespace orv::fsbrowse {

// One reading of a folder; `error` is the errno of a folder that could not be opened at all. Entries whose
// type cannot be read are left out, and an entry that cannot be read ends the listing, as a failing FindNext
// does.
struct Listing : FolderNames {
    // The folders that are symbolic links, as this reading found them; linksKnown is false when some
    // folder's entry did not tell whether it is one.
    std::vector<std::string> linkFolders;
    bool linksKnown = true;
    // The walk's entering by the descriptor the folder was read by would succeed: a reader with a current
    // directory of its own entered the folder by it, or looked into the folder as it opened it, on a file
    // system where that is all entering asks (openInChain's `searchable`).
    bool entered = false;
};

// A folder open on the way down a walk: a walk goes down one level at a time, and each folder is opened
// relative to its parent's descriptor instead of looking up its whole path again.
struct ChainedFolder {
    std::string path;
    int fd;
};

// A descriptor for going down through a folder or entering it: only the search permission counts, as for a
// path looked up whole. Systems without such descriptors open the folder for reading.
#if defined(O_PATH)
constexpr int PassFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int PassFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
constexpr int ReadFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Opens an absolute folder with `flags`; it becomes the chain's last, and the descriptor is the chain's.
// A folder below one the chain holds is gone down to from the deepest of them, a name at a time, relative
// to each parent's descriptor and never through a symbolic link: a walk that found a folder in its
// parent's listing and a link in its place when it came to open it reads and enters nothing outside its
// tree, and fails there as for a folder replaced by a file. Any other folder is the top of what follows and
// is opened by its path, links and all, as it was named. With `reuse`, a folder that is the chain's last is
// taken as it is (to be entered: the folder just read) instead of being opened afresh (to be read again).
// Returns the descriptor or -1 with errno set. With `cached`, *cached is cleared when a folder opened on the
// way was not found in the kernel's caches alone (or the system cannot tell): the folders come from the disk.
// With `searchable`, *searchable tells whether the folder itself was looked into on its way: its own name
// looked up together with "." in it, through no symbolic link and onto no other file system than its
// parent's. It is set only where the system could be asked so; then the folder may be searched, which is all
// the system asks of entering a folder on a disk's own file system.
int openInChain(std::vector<ChainedFolder>& chain, const std::string& folder, int flags, bool reuse,
                bool* cached = nullptr, bool* searchable = nullptr);
void closeChain(std::vector<ChainedFolder>& chain);
// Makes `fd`, a descriptor of the absolute `folder` that is now the chain's, the chain's last, letting go of
// the folders that are not on its way down; when the chain's last is `folder` already, `fd` is closed.
// Returns whether `fd` became the chain's last.
bool takeIntoChain(std::vector<ChainedFolder>& chain, const std::string& folder, int fd);

// One pass over the folder open at `fd`, which stays open: its folders, sorted, and links to folders go to
// the listing; its files' names, as they were read, to `fileNames`, each ended by a NUL. With `endsShort`,
// the folder is on a file system whose reading gives fewer entries than fit only at the folder's end
// (diskEndsReadingsShort), and a reading that does ends the pass without asking for more.
void scanFolderInto(int fd, Listing& listing, std::string& fileNames, bool endsShort = false);
// Whether the folder open at `fd` is on a file system whose reading of a folder gives fewer entries than fit
// only where the folder ends, and where looking into a folder is what entering it asks: the ext family.
bool diskEndsReadingsShort(int fd);

// Calls entry(name, type) for every entry of the folder open at `fd` (from where its reading stands: a
// folder is read once by a descriptor), which stays open; `type` is the dirent's d_type. Returns 0, or the
// errno of the read that failed, and tells in `any` whether any entry came before it.
int forEachEntryOf(int fd, bool& any, const std::function<void(const char* name, unsigned char type)>& entry);

// A catalogue's reading of the folder open at `fd`, which stays open, as CatalogueFolder::read reads it
// (CatalogueFolderPosix.cpp).
int readCatalogueEntries(int fd, const CatalogueChoice& choice, std::vector<CatalogueEntry>& entries,
                         HiddenTally& hidden);

// The readers of a catalogue's walk; none when no thread was to be had, or once the walk left their order.
struct CatalogueReadAhead::Readers {
    std::unique_ptr<FolderReadAhead::Reader> reader;
};

// One folder of a catalogue's walk as its reader read it: the descriptor it was read by, now the caller's,
// the folder's own figures and its entries; and whether the caller's beforeOpening was called for it.
struct CatalogueAhead {
    bool hooked = false;
    int fd = -1;
    unsigned long long device = 0, inode = 0;
    std::int64_t date = 0;
    std::vector<CatalogueEntry> entries;
    HiddenTally hidden;
};

// The reading of `folder` when it is the next one the readers read and they read it whole; false when it
// is not (`out.hooked` still tells whether it was announced), and for good once the walk left their order.
bool takeCatalogueReadAhead(CatalogueReadAhead::Readers& readers, const std::string& folder, CatalogueAhead& out);

// The descriptors the process may still open: its limit less those open now (counted where the system
// lists them). A walk and its readers size what they hold open from it.
std::size_t freeDescriptors();

// The read-ahead of the walk on this thread: whether a SharedFolderReads scope is open without one yet, and
// the one the scope's reads take their readings from (nullptr for none).
bool walkMayReadAhead();
void setWalkReadAhead(FolderReadAhead::Reader* reader);
FolderReadAhead::Reader* walkReadAhead();

// The reading of `folder` when it is the next one read ahead and has a listing, and in `fd` the descriptor it
// was read by, now the caller's (-1 when the reader kept none). Nothing, with `on` cleared, when `folder` is
// not the next one: the walk has left the order read ahead, which then stops for good.
std::shared_ptr<const Listing> takeReadAhead(FolderReadAhead::Reader& reader, const std::string& folder, bool& on,
                                             int& fd);
// Stops the reading ahead for good and closes every descriptor its readers hold, for the walk to open one.
void giveBackDescriptors(FolderReadAhead::Reader& reader);

}  // namespace orv::fsbrowse
