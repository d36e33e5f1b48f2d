#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace orv {

// Every call that creates, writes, replaces or reads a whole file goes through this header, so that each
// operating system brings its own implementation (FileSystemPosix.cpp, FileSystemWindows.cpp). Failures are orv::Error
// with the program's own messages, the path as the caller gave it, made absolute.

// How a failing write is worded: the whole-text write's "Cannot create file ..." and "Stream write error",
// or the line-by-line write's class-library codes ("File access denied", "Disk full", ...).
enum class WriteErrors { WholeText, LineByLine };

// A file replaced whole: the bytes go to a new file in the same folder, and only once all of them are on
// disk does the new file take the old one's name. Until commit() returns, the old file stays exactly as it
// was, whatever fails (disk full, quota, I/O error); an object destroyed without commit() leaves no trace.
// A symbolic link of that name is itself replaced (its target is never written); a folder, FIFO, device
// or socket of that name is refused before anything is written, and so is a file the user may not write
// (no write permission for them; on Windows the read-only attribute), with the message a direct open of it
// would give.
class FileReplacement {
public:
    explicit FileReplacement(const std::string& fileName, WriteErrors errors = WriteErrors::WholeText);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    void write(std::string_view bytes);
    void commit();

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
};

// The file the user names as the place of the page (orvista-map -o FILE), written as a shell redirection
// writes it. An existing character device, FIFO or open descriptor (/dev/null, /dev/stdout, /dev/fd/N, a
// named pipe; on Windows "NUL" and the other device names) is opened and written straight through, never
// replaced; a descriptor of this process named through /dev/fd or /proc is taken as it stands, its offset and
// append mode included. A symbolic link is followed and the file it ends at is replaced whole, the new file
// made beside that file, the link kept. A regular file, or none, is replaced whole as FileReplacement does
// (a file the user may not write refused), so that nothing is renamed in a folder the user did not name. A
// folder is refused. Errors as the whole-text write.
class NamedOutput {
public:
    explicit NamedOutput(const std::string& fileName);
    ~NamedOutput();
    NamedOutput(const NamedOutput&) = delete;
    NamedOutput& operator=(const NamedOutput&) = delete;

    void write(std::string_view bytes);
    void commit();
    // The file the bytes replace (the end of the links followed), the name as given where no link was
    // followed; empty where they are written straight through.
    const std::string& replacedFile() const;

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
};

// Removes the new files of every FileReplacement not yet committed or destroyed, from any thread: a run
// ended by a signal leaves nothing beside the file it was replacing. A FileReplacement begun after it (the
// process runs on until the stop ends it) loses its new file at once and fails.
void removeUnfinishedReplacements() noexcept;

// A file of a folder that belongs to this run alone (the walk's per-folder lists, written by the thousand),
// written in place: created or overwritten, never through a symbolic link and never into anything but a
// regular file. A write that fails removes the file: it holds the whole text or is not there. Errors as the
// whole-text write.
void writeOwnFile(const std::string& fileName, std::string_view bytes);

// Removes a file of a folder that belongs to this run (a symbolic link itself, never what it leads to);
// nothing when there is none.
void removeOwnFile(const std::string& fileName) noexcept;

// The bytes of a regular file (a symbolic link to one is followed). A folder, FIFO, device or socket is
// refused without reading: "Cannot open file ...".
std::string readRegularFile(const std::string& fileName);

// True when `path` itself is a symbolic link (whatever it points at, if anything).
bool isSymbolicLink(const std::string& path);

// A folder the user may create files in.
bool isWritableFolder(const std::string& folder);
// Makes `folder` and its missing parents, new ones readable by the user alone. False when it cannot.
bool makeFolders(const std::string& folder);

// A new, empty folder of this process alone, made under the temporary folder ($TMPDIR, else /tmp; on
// Windows GetTempPathW) with a name starting with `prefix`; its path ends with its separator. Throws "Cannot create
// file ..." when none can be made.
std::string makePrivateFolder(const std::string& prefix);
// Removes a folder with everything in it, never following a symbolic link out of it; false when something
// stayed. Safe to call while another thread may still be adding files to it: it tries until it is gone.
bool removeTree(const std::string& folder) noexcept;

// An exclusive advisory lock on the file `lockFile` (made when missing, never through a symbolic link), held
// while the object lives and released by the system when the process ends in any way.
class FolderLock {
public:
    explicit FolderLock(const std::string& lockFile);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    // False when another process holds it, or the file cannot be made.
    bool held() const { return handle_ != -1; }

private:
    // The system's handle of the open lock file: a descriptor on POSIX, a HANDLE on Windows.
    std::intptr_t handle_ = -1;
};

}  // namespace orv
