#pragma once

// The forms a test expects that differ between the systems: the separator, a root, paths for the standard
// library, the system's own error texts, what the file system can hold. A test picks its expected values
// here instead of testing which system it runs on.

#include <filesystem>
#include <optional>
#include <string>

namespace orvtest {

#ifdef _WIN32
inline constexpr bool OnWindows = true;
#else
inline constexpr bool OnWindows = false;
#endif

// The expected value for the system the test runs on.
inline std::string perSystem(const std::string& posix, const std::string& windows) {
    return OnWindows ? windows : posix;
}
inline int perSystem(int posix, int windows) { return OnWindows ? windows : posix; }

// The root of the first volume: "/" on POSIX, "C:\" on Windows.
inline std::string systemRoot() { return perSystem("/", "C:\\"); }

// A relative path written with "/" in the system's own form: "a\b" on Windows.
std::string native(std::string path);

// A path for the standard library from UTF-8 text, and back. A narrow std::string is taken in the ANSI code
// page on Windows, which cannot hold every name.
std::filesystem::path fsPath(const std::string& utf8);
std::string utf8Of(const std::filesystem::path& path);

// The system's own text for an error code, without the final period: strerror(errno code) on POSIX,
// FormatMessageW(GetLastError() code) on Windows, asked here and not through the program.
std::string systemText(int code);

// Makes a FIFO (named pipe) in a folder: false where the file system holds none (Windows).
bool makeFifo(const std::string& path);

// A symbolic link at `link` to `target`: false when the system makes none (Windows without the privilege
// or developer mode, Wine, a file system without links).
bool makeSymbolicLink(const std::string& target, const std::string& link);

// Sets an environment variable of the process (removes it when `value` has none), as the system's own
// calls read it, and puts the earlier value back when the object goes.
class ScopedVariable {
public:
    ScopedVariable(const std::string& name, const std::optional<std::string>& value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::string name_;
    std::optional<std::string> saved_;
};

}  // namespace orvtest
