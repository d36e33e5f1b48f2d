#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orv::fsbrowse {

// The folder tree's order key: each character lowercased within Windows-1251 and taken as its byte; a
// character Windows-1251 cannot hold is not lowercased and sorts after every byte, by code point.
// Ties are broken by the name's own bytes. Every list of the program uses this one order.
bool nameLess(std::string_view a, std::string_view b);
void sortNames(std::vector<std::string>& names);

// A name beginning with "." is hidden.
bool isHiddenName(std::string_view name);

// Masks: one or more patterns separated by ";" ("*.jpg;" is "*.jpg"), "*" any run, "?" one character, case
// ignored (Unicode-aware for Cyrillic), "*.*" every name.
bool matchesMask(std::string_view name, std::string_view mask);

// Volume roots, each ending with "/": "/" first, then the mount points of user volumes under /media,
// /run/media and /mnt, in mount order.
std::vector<std::string> volumeRoots();
// The drive of an absolute path: the longest listed root that contains it ("/" at least).
std::string driveOf(const std::string& absolutePath);

// The drive among `roots` that contains an absolute path: the longest root that is a prefix of it at a
// path-component boundary ("/media/usb" lies on "/media/usb/"), "/" at least.
std::string driveAmong(const std::vector<std::string>& roots, const std::string& absolutePath);

// A folder path made absolute against the current directory, "." and ".." taken by name, without a final
// "/" unless it is "/" itself.
std::string absoluteFolder(const std::string& path);
// A root's text: `root` made absolute as by absoluteFolder, with a final "/".
std::string asRoot(const std::string& root);

// Make `path` the process's current directory. On failure throws orv::ioError(errno): the controls keep
// their previous folder and contents.
void enterFolder(const std::string& path);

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
// A number of the outermost SharedFolderReads scope open on this thread, new for each; 0 outside any.
unsigned long long sharedReadsGeneration();
// Plain names of the files of `folder` that match `mask` (folders and hidden names left out), all in one
// nameLess order. Each pattern of the mask is searched one after another; a name matched by two patterns is
// listed twice, the two side by side.
std::vector<std::string> readFiles(const std::string& folder, const std::string& mask);

// While an object of this class lives, the reads of one folder (its subfolders, its files) on this thread
// share a single reading of it, as long as no other folder is read in between and the path is absolute. A
// tree walk opens each folder in the folder tree, the hidden directory list and the file list one right
// after the other: it reads the folder once instead of three times. Outside such a scope every read goes to
// the disk. Inside a scope each folder is also opened relative to its parent when the parent was the folder
// read last, entering the folder just read takes its descriptor, entering the folder the process is already
// in does nothing, and the mount table is read once. Scopes may nest; the shared reading is dropped when
// the outermost one ends.
class SharedFolderReads {
public:
    SharedFolderReads();
    ~SharedFolderReads();
    SharedFolderReads(const SharedFolderReads&) = delete;
    SharedFolderReads& operator=(const SharedFolderReads&) = delete;
};

}  // namespace orv::fsbrowse
