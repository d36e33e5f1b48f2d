#pragma once

// What differs between the systems the program runs on. Each system has its own implementation of these
// functions (PlatformPosix.cpp, PlatformWindows.cpp) and the build compiles the one for its target; the rest
// of the program asks here instead of testing which system it is on. Texts are UTF-8 on every system.

#include <cstddef>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace orv::platform {

// --- Path texts ------------------------------------------------------------------------------------------

// The separator the program writes itself between folder names: "\" on Windows, "/" elsewhere.
extern const char Separator;
// Every character the system takes as a separator: "\" and "/" on Windows, "/" elsewhere.
bool isSeparator(char c);
// True when `path` does not depend on the current directory: "/x" on POSIX, "c:\x" or "\\server\share" on
// Windows.
bool isAbsolute(std::string_view path);
// Whether two paths (or drive roots) name the same folder by their text: case ignored on Windows, where
// the file system ignores it, byte for byte elsewhere.
bool samePath(std::string_view a, std::string_view b);
// A name or path as the folder tree shows it: lowercased on Windows; kept as on disk elsewhere, where the
// file system is case-sensitive and a lowercased path would not exist.
std::string treeText(std::string_view text);
// The root the full-tree window's activation moves to: drive C on Windows, "/" elsewhere.
std::string firstRoot();
// `path` made absolute against the current directory, "." and ".." taken by name, separators in the
// system's own form, without a final separator unless the path is a root ("/", "C:\").
std::string absolutePath(const std::string& path);

// --- The process -----------------------------------------------------------------------------------------

// The running executable's full name as the system reports it for this process, never from the command
// line; "" when the system does not tell.
std::string executableFile();
// The folder part of an executable's full name, with its final separator: cut after the last separator,
// or on Windows after the last "\" or ":" ("c:prog.exe" gives "c:").
std::string folderOfFile(const std::string& fileName);
// The process's current directory, without a final separator unless it is a root; "" when it is gone.
std::string currentDirectory();
// A name that is not absolute, taken against the current directory as the system takes it, "." and ".."
// left as they stand: the current directory, a separator, the name. On Windows "\x" lies on the current
// directory's drive and "d:x" in drive d's current folder. The name itself when the current directory is
// gone.
std::string againstCurrentDirectory(const std::string& name);
// Makes `path` the current directory: 0, or the system's error code (see lastError).
int changeDirectory(const std::string& path);
// The processors this process may run on (its affinity where the system tells it), at least 1.
std::size_t processorCount();
// The user's home folder, "" when there is none.
std::string homeFolder();
// The user's own folder for the program's working files, with its final separator: on POSIX
// $XDG_STATE_HOME/orvista/ (an absolute XDG_STATE_HOME only), else $HOME/.local/state/orvista/; on Windows
// %LOCALAPPDATA%\orvista\. "" when there is none.
std::string userStateFolder();

// The program's arguments after its name, as UTF-8: on Windows read from the wide command line, whatever
// the ANSI code page could hold; elsewhere argv as it stands.
std::vector<std::string> commandArguments(int argc, char** argv);
// Standard output passes bytes as they are: on Windows no CR goes in before each LF.
void setBinaryStandardOutput();
// Whether the windows can open here, before the window library tries (and aborts where it cannot): on
// POSIX a display is set (X11 or Wayland) or the user chose Qt's platform (QT_QPA_PLATFORM, -platform);
// Windows always has its desktop.
bool displayAvailable(int argc, char** argv);
// A window program on Windows starts with no standard output when run from a console without a
// redirection: its text for --help and --version would go nowhere. This gives it the console it was started
// from, where there is one; a redirection is kept. Nothing to do on POSIX.
void useStartingConsole();
// True when the stream is a terminal (a console on Windows).
bool isTerminal(std::FILE* stream);
// Writes UTF-8 text to a standard stream: a Windows console gets it as wide characters, so that it shows
// whatever the console's code page; a file, a pipe and every POSIX stream get the UTF-8 bytes.
void writeText(std::FILE* stream, std::string_view text);

// Makes a request to stop the process from outside (SIGTERM, SIGINT or SIGHUP on POSIX) a byte to read on the
// descriptor returned, for an event loop to watch, so that the windows close as their user would close them
// and leave nothing behind. The same kind of request again within a second is the same request (one stop
// sent to the process and to its process group arrives twice); later, it ends the process as it would have
// without this. A signal ignored when the program started stays ignored. Each call arms the requests again and
// empties the descriptor; -1 where the system asks a window program to stop otherwise (Windows) or no
// descriptor can be made.
int watchStopRequests();

// The local calendar time of a moment, as the thread-safe call of each system gives it.
std::tm localTime(std::time_t moment);

// --- Errors ----------------------------------------------------------------------------------------------

// Error codes are the system's own: errno on POSIX, GetLastError() on Windows.
// The calling thread's last error code.
int lastError();
// The system's description of an error code, as it gives it.
std::string systemMessage(int code);
// The class library's I/O error code (2 "File not found", 3 "Invalid filename", 4 "Too many open files",
// 5 "File access denied", 101 "Disk full") that a system error code stands for; 0 when none does, and the
// message then names the system's code itself.
int inOutCode(int code);

// A hint that `size` bytes at `data`, about to be written in order for the first time, are worth the
// system's large pages: a list of many megabytes then costs a few hundred page faults instead of thousands.
// Nothing where the system has no such hint.
void adviseLargeBuffer(void* data, std::size_t size);

// Gives the free memory inside the heap back to the system where the allocator can: after a large
// structure is let go, before the next one is built.
void releaseFreeMemory();

}  // namespace orv::platform
