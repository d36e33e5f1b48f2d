#pragma once

#include <string>

namespace orvtest {

// A real folder of one test's own under the system's temporary folder, removed with everything in it when
// the object goes, also what a test made unreadable or unwritable. Its path is the real path (no symbolic
// link on the way), so that it compares with what the current directory and the program's controls give
// back, and it is readable by everyone, for the parts a test runs as another user. Paths are UTF-8 in the
// system's own form: "\" between names on Windows.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    // The absolute path of a name below the folder; "" is the folder itself. A "/" in `relative` is
    // written as the system's separator.
    std::string at(const std::string& relative) const;
    std::string operator/(const std::string& relative) const { return at(relative); }
    // Makes the folder `relative` with its parents; returns its path.
    std::string mkdirs(const std::string& relative) const;
    // Writes a file (its folders made as needed); returns its path.
    std::string put(const std::string& relative, const std::string& content = "x") const;

private:
    std::string path_;
};

// Puts the current directory back as it was when the object was made.
class CurrentDirectoryGuard {
public:
    CurrentDirectoryGuard();
    ~CurrentDirectoryGuard();
    CurrentDirectoryGuard(const CurrentDirectoryGuard&) = delete;
    CurrentDirectoryGuard& operator=(const CurrentDirectoryGuard&) = delete;

private:
    std::string saved_;
};

}  // namespace orvtest
