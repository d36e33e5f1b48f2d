#pragma once

// Reading folders and entering them: the one place that asks the operating system for a folder's entries,
// with one implementation per system (FolderReadingPosix.cpp: getdents on descriptors opened relative to
// their parents; FolderReadingWindows.cpp: FindFirstFileExW through FolderListing.h; the build picks one).

#include <memory>
#include <string>
#include <vector>

namespace orv::fsbrowse {

// Make `path` the process's current directory. On failure throws orv::ioError with the system's code: the controls keep
// their previous folder and contents. Inside a SharedFolderReads scope, a folder that the walk's read-ahead
// has already entered in a place of its own counts as entered at once, and the process moves into the folder
// entered last when the current directory is next needed (settleCurrentDirectory) or when the scope ends.
void enterFolder(const std::string& path);
// Moves the process into the folder entered last, where that move waits; anything that reads the current
// directory or looks up a relative path calls this first. Throws as enterFolder does.
void settleCurrentDirectory();

// Subfolder names of `folder` (hidden names left out, symbolic links to folders included), in nameLess order.
std::vector<std::string> readSubfolders(const std::string& folder);
// A folder's place on disk, that of the real folder when the path leads through symbolic links.
struct FolderIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
};
// readSubfolders that also tells the identity of the folder it read, taken from the opened folder itself.
// Throws as readSubfolders does, and also when the opened folder cannot be examined.
std::vector<std::string> readSubfolders(const std::string& folder, FolderIdentity& identity);
// readSubfolders that also tells, name by name, which are symbolic links as the same reading found them;
// `linksKnown` is false when the file system did not tell for some of them.
std::vector<std::string> readSubfolders(const std::string& folder, std::vector<bool>& links, bool& linksKnown);
// Plain names of the files of `folder` that match `mask` (folders and hidden names left out), as
// namesMatching lists them.
std::vector<std::string> readFiles(const std::string& folder, const std::string& mask);
// readSubfolders and readFiles without a copy where none is needed: the names are the reading's own, held
// for as long as the caller keeps them, so the controls showing one folder share its names instead of each
// holding a copy. Throw as those do.
std::shared_ptr<const std::vector<std::string>> sharedSubfolders(const std::string& folder);
std::shared_ptr<const std::vector<std::string>> sharedFiles(const std::string& folder, const std::string& mask);

// While an object of this class lives, the reads of one folder (its subfolders, its files) on this thread
// share a single reading of it, as long as no other folder is read in between and the path is absolute. A
// tree walk opens each folder in the folder tree, the hidden directory list and the file list one right
// after the other: it reads the folder once instead of three times. Outside such a scope every read goes to
// the disk. Inside a scope a folder below one read or entered before is opened relative to its parent's
// descriptor and never through a symbolic link (a folder that became a link fails as one that became a
// file), any other folder by its path; entering the folder just read takes its descriptor, entering the
// folder the process is already in does nothing, and the volume roots are read once. Scopes may nest; the
// shared reading is dropped when the outermost one ends.
class SharedFolderReads {
public:
    SharedFolderReads();
    ~SharedFolderReads();
    SharedFolderReads(const SharedFolderReads&) = delete;
    SharedFolderReads& operator=(const SharedFolderReads&) = delete;
};

// A number of the outermost SharedFolderReads scope open on this thread, new for each; 0 outside any.
unsigned long long sharedReadsGeneration();

#ifndef _WIN32
// For tests: `hook` is called with a folder's path right before a walk opens it relative to its parent, on
// whichever thread opens it (the walk's or the reader's); nullptr for none.
void setFolderOpenHookForTests(void (*hook)(const std::string&));
#endif

}  // namespace orv::fsbrowse
