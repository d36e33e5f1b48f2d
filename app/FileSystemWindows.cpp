// Windows: the wide API and binary handles throughout (no C runtime text mode, no ANSI code page). A file is
// replaced by ReplaceFileW (which keeps the old file's attributes and security) or, where none stood, moved
// into place by MoveFileExW; a link of that name is itself replaced, never written through.

#include "app/FileSystem.h"

#include <windows.h>

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "app/Error.h"
#include "app/Platform.h"
#include "app/UnfinishedReplacements.h"
#include "app/WideText.h"

namespace orv {

namespace {

using platform::narrow;
using platform::wide;

int lastError() { return static_cast<int>(::GetLastError()); }

class Handle {
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }
    bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
    void reset(HANDLE h = INVALID_HANDLE_VALUE) {
        if (valid()) ::CloseHandle(h_);
        h_ = h;
    }
    // Closes now and reports whether the system accepted it.
    bool close() {
        const HANDLE h = h_;
        h_ = INVALID_HANDLE_VALUE;
        return ::CloseHandle(h) != 0;
    }

private:
    HANDLE h_;
};

bool writeAll(HANDLE file, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 24));
        DWORD n = 0;
        if (!::WriteFile(file, bytes.data() + done, chunk, &n, nullptr)) return false;
        if (n == 0) {
            ::SetLastError(ERROR_DISK_FULL);
            return false;
        }
        done += n;
    }
    return true;
}

std::size_t lastSeparator(const std::string& fileName) { return fileName.find_last_of("\\/:"); }

std::string folderOf(const std::string& fileName) {
    const std::size_t cut = lastSeparator(fileName);
    return cut == std::string::npos ? std::string() : fileName.substr(0, cut + 1);
}

std::string baseOf(const std::string& fileName) {
    const std::size_t cut = lastSeparator(fileName);
    return cut == std::string::npos ? fileName : fileName.substr(cut + 1);
}

std::string uniqueSuffix() {
    static std::atomic<unsigned long long> counter{0};
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    unsigned long long x = static_cast<unsigned long long>(now.QuadPart) ^
                           (static_cast<unsigned long long>(::GetCurrentProcessId()) << 20) ^
                           (counter++ * 0x9E3779B97F4A7C15ull);
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    for (int i = 0; i < 6; ++i) {
        suffix += digits[x % 36];
        x /= 36;
    }
    return suffix;
}

// A device's name ("NUL", "COM1", also "C:\docs\nul" and, before Windows 11, "nul.txt") is a file name to
// the attribute calls and to MoveFileExW, but the system takes the full path of such a name into its device
// space, "\\.\". Told without opening the device.
bool isDevice(const std::wstring& name) {
    std::vector<wchar_t> full(MAX_PATH + 1);
    DWORD n = ::GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n >= full.size()) {
        full.resize(n + 1);
        n = ::GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    }
    return n >= 4 && std::wstring_view(full.data(), 4) == L"\\\\.\\";
}

// What replaceable() answers for a device: no system code says "not a regular file".
constexpr int NotRegular = -1;

// What stands under the name: nothing, a file or a link (which may be replaced), a folder or a read-only
// file (which may not: the system's code for it is returned) or a device (NotRegular).
int replaceable(const std::string& fileName, bool& exists) {
    exists = false;
    const std::wstring name = wide(fileName);
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const int error = lastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return 0;
        return isDevice(name) ? NotRegular : error;
    }
    exists = true;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return 0;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return ERROR_ACCESS_DENIED;
    if ((attributes & FILE_ATTRIBUTE_DEVICE) || isDevice(name)) return NotRegular;
    // Windows refuses to replace a read-only file; Wine's MoveFileExW replaces it all the same.
    if (attributes & FILE_ATTRIBUTE_READONLY) return ERROR_ACCESS_DENIED;
    return 0;
}

// The attributes a replaced file keeps, beside its data. ReplaceFileW keeps them on Windows; Wine's does
// not, so they are set again.
constexpr DWORD KeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

}  // namespace

// The new files were opened with FILE_SHARE_DELETE: removing one still open marks it for deletion.
void removeUnfinishedFile(const std::string& name) noexcept { ::DeleteFileW(wide(name).c_str()); }

struct FileReplacement::Handle {
    std::string target;
    std::string temporary;
    WriteErrors errors = WriteErrors::WholeText;
    orv::Handle file;
    bool committed = false;

    Error creating(int err) const {
        if (err == NotRegular)
            return errors == WriteErrors::LineByLine ? inOutError(5) : cannotCreateFile(target, NotARegularFile);
        if (errors == WriteErrors::LineByLine) return ioError(err != 0 ? err : ERROR_ACCESS_DENIED);
        return cannotCreateFile(target, err != 0 ? err : ERROR_ACCESS_DENIED);
    }
    // Thrown here: the whole-text write's error carries the system's code, which a copy as Error would lose.
    [[noreturn]] void throwWriting(int err) const {
        if (errors == WriteErrors::LineByLine) throw ioError(err != 0 ? err : ERROR_WRITE_FAULT);
        throw streamWriteError(err);
    }
};

FileReplacement::FileReplacement(const std::string& fileName, WriteErrors errors) : handle_(new Handle) {
    Handle& h = *handle_;
    h.target = fileName;
    h.errors = errors;
    if (fileName.empty()) throw h.creating(ERROR_PATH_NOT_FOUND);
    bool exists = false;
    if (const int error = replaceable(fileName, exists)) throw h.creating(error);

    // The new file stands beside the old one, so that replacing it is one step on one volume.
    const std::string folder = folderOf(fileName);
    const std::string base = baseOf(fileName);
    for (int attempt = 0;; ++attempt) {
        const std::string suffix = ".orv-" + uniqueSuffix();
        h.temporary = folder + "." + (base.size() + suffix.size() < 200 ? base : std::string("page")) + suffix;
        h.file.reset(::CreateFileW(wide(h.temporary).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                   nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (h.file.valid()) {
            trackUnfinishedReplacement(h.temporary);
            break;
        }
        const int error = lastError();
        if (error != ERROR_FILE_EXISTS || attempt >= 100) {
            h.temporary.clear();
            throw h.creating(error);
        }
    }
}

FileReplacement::~FileReplacement() {
    if (!handle_->committed && !handle_->temporary.empty()) {
        handle_->file.reset();
        ::DeleteFileW(wide(handle_->temporary).c_str());
        untrackUnfinishedReplacement(handle_->temporary);
    }
}

void FileReplacement::write(std::string_view bytes) {
    if (!writeAll(handle_->file.get(), bytes)) handle_->throwWriting(lastError());
}

void FileReplacement::commit() {
    Handle& h = *handle_;
    // The data on disk before the name moves: a crash after the move never shows a file cut short.
    if (!::FlushFileBuffers(h.file.get())) h.throwWriting(lastError());
    if (!h.file.close()) h.throwWriting(lastError());
    bool exists = false;
    if (const int error = replaceable(h.target, exists)) throw h.creating(error);
    const std::wstring target = wide(h.target), temporary = wide(h.temporary);
    bool moved = false;
    // ReplaceFileW keeps the old file's attributes and security; it does not take a link's place, and
    // refuses where no old file stands: MoveFileExW does those.
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (exists && attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        moved = ::ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                               nullptr) != 0;
        const DWORD now = moved ? ::GetFileAttributesW(target.c_str()) : INVALID_FILE_ATTRIBUTES;
        if (now != INVALID_FILE_ATTRIBUTES && (now & KeptAttributes) != (attributes & KeptAttributes)) {
            const DWORD kept = (now & ~KeptAttributes) | (attributes & KeptAttributes);
            ::SetFileAttributesW(target.c_str(), kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL);
        }
    }
    if (!moved && !::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw h.creating(lastError());
    h.committed = true;
    untrackUnfinishedReplacement(h.temporary);
}

namespace {

// The file a link leads to, as the system's final path, or "" where the link leads nowhere.
std::string linkTarget(const std::string& fileName) {
    orv::Handle linked(::CreateFileW(wide(fileName).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!linked.valid()) return {};
    std::vector<wchar_t> path(MAX_PATH + 1);
    DWORD n = ::GetFinalPathNameByHandleW(linked.get(), path.data(), static_cast<DWORD>(path.size()), 0);
    if (n >= path.size()) {
        path.resize(n + 1);
        n = ::GetFinalPathNameByHandleW(linked.get(), path.data(), static_cast<DWORD>(path.size()), 0);
    }
    if (n == 0 || n >= path.size()) return {};
    std::wstring found(path.data(), n);
    // "\\?\C:\x" is "C:\x", "\\?\UNC\server\share" is "\\server\share".
    if (found.rfind(L"\\\\?\\UNC\\", 0) == 0)
        found = L"\\\\" + found.substr(8);
    else if (found.rfind(L"\\\\?\\", 0) == 0)
        found = found.substr(4);
    return narrow(found);
}

}  // namespace

struct NamedOutput::Handle {
    std::string replaced;
    std::unique_ptr<FileReplacement> replacement;
    orv::Handle stream;
};

NamedOutput::NamedOutput(const std::string& fileName) : handle_(new Handle) {
    Handle& h = *handle_;
    if (fileName.empty()) throw cannotCreateFile(fileName, ERROR_PATH_NOT_FOUND);
    const std::wstring name = wide(fileName);
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    const bool device = attributes == INVALID_FILE_ATTRIBUTES ? isDevice(name)
                                                              : (attributes & FILE_ATTRIBUTE_DEVICE) || isDevice(name);
    if (device) {
        // "NUL", "CON", a named pipe: written straight through, as cmd's ">" writes them.
        h.stream.reset(::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!h.stream.valid()) throw cannotCreateFile(fileName, lastError());
        return;
    }
    std::string place = fileName;
    // A link is followed to the file it leads to, which is replaced there; one that leads nowhere is replaced
    // itself, as no file stands to replace.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        const std::string target = linkTarget(fileName);
        if (!target.empty()) place = target;
    }
    h.replacement = std::make_unique<FileReplacement>(place);
    h.replaced = place;
}

NamedOutput::~NamedOutput() = default;

const std::string& NamedOutput::replacedFile() const { return handle_->replaced; }

void NamedOutput::write(std::string_view bytes) {
    Handle& h = *handle_;
    if (h.replacement) return h.replacement->write(bytes);
    if (!writeAll(h.stream.get(), bytes)) throw streamWriteError(lastError());
}

void NamedOutput::commit() {
    Handle& h = *handle_;
    if (h.replacement) return h.replacement->commit();
    if (!h.stream.close()) throw streamWriteError(lastError());
}

void writeOwnFile(const std::string& fileName, std::string_view bytes) {
    // FILE_FLAG_OPEN_REPARSE_POINT: a link of that name is opened itself, and then refused, never followed.
    Handle file(::CreateFileW(wide(fileName).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.valid()) throw cannotCreateFile(fileName, lastError());
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(file.get()) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file.get(), &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
        throw cannotCreateFile(fileName, NotARegularFile);
    // What was there before must not show through behind the part that was written. A write that fails
    // removes the list: what stands under its name is the whole list or nothing (FileSystemPosix.cpp says
    // why it is not a new file renamed over it).
    if (!writeAll(file.get(), bytes) || !::SetEndOfFile(file.get()) || !file.close()) {
        const int error = lastError();
        file.reset();
        removeOwnFile(fileName);
        throw streamWriteError(error);
    }
}

void removeOwnFile(const std::string& fileName) noexcept { ::DeleteFileW(wide(fileName).c_str()); }

std::string readRegularFile(const std::string& fileName) {
    Handle file(::CreateFileW(wide(fileName).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) throw cannotOpenFile(fileName, lastError());
    // Only a file on a disk has an end to read to ("NUL", "CON" and pipes do not).
    if (::GetFileType(file.get()) != FILE_TYPE_DISK) throw cannotOpenFile(fileName, NotARegularFile);
    std::string bytes;
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(file.get(), &size) && size.QuadPart > 0) bytes.reserve(static_cast<std::size_t>(size.QuadPart));
    char chunk[65536];
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(file.get(), chunk, sizeof chunk, &n, nullptr)) throw streamReadError();
        if (n == 0) break;
        bytes.append(chunk, n);
    }
    return bytes;
}

bool isSymbolicLink(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool isWritableFolder(const std::string& folder) {
    const std::wstring w = wide(folder);
    const DWORD attributes = ::GetFileAttributesW(w.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    // Windows tells by trying: a file made and gone at once.
    std::wstring probe = w;
    if (!probe.empty() && probe.back() != L'\\' && probe.back() != L'/') probe += L'\\';
    probe += wide(".orv-probe-" + uniqueSuffix());
    const HANDLE h = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(h);
    return true;
}

bool makeFolders(const std::string& folder) {
    std::string path;
    for (std::size_t i = 0; i <= folder.size(); ++i) {
        if (i < folder.size() && !platform::isSeparator(folder[i])) continue;
        path = folder.substr(0, i);
        // Roots ("C:", "\\server\share") are there or not: nothing to make.
        if (path.empty() || path.back() == ':' ||
            (path.size() >= 2 && platform::isSeparator(path[0]) && path.find_first_of("\\/", 2) == std::string::npos))
            continue;
        if (!::CreateDirectoryW(wide(path).c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    const DWORD attributes = ::GetFileAttributesW(wide(folder).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string makePrivateFolder(const std::string& prefix) {
    wchar_t temp[MAX_PATH + 2];
    const DWORD n = ::GetTempPathW(MAX_PATH + 2, temp);
    std::string base = n > 0 && n <= MAX_PATH + 1 ? narrow(std::wstring_view(temp, n)) : std::string(".\\");
    if (!platform::isSeparator(base.back())) base += '\\';
    for (int attempt = 0;; ++attempt) {
        const std::string folder = base + prefix + uniqueSuffix();
        if (::CreateDirectoryW(wide(folder).c_str(), nullptr)) return folder + "\\";
        const int error = lastError();
        if (error != ERROR_ALREADY_EXISTS || attempt >= 100) throw cannotCreateFile(folder, error);
    }
}

namespace {

// Empties a folder, never leaving it through a link: a linked folder is removed as the link it is.
void emptyFolder(const std::wstring& folder) {
    WIN32_FIND_DATAW data{};
    const HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = folder + L"\\" + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
            ::SetFileAttributesW(path.c_str(), data.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) emptyFolder(path);
            ::RemoveDirectoryW(path.c_str());
        } else {
            ::DeleteFileW(path.c_str());
        }
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
}

// The system refuses to remove a folder that is a process's current directory, and the command works in
// its private folder: this process first leaves the folder, or a folder inside it, for the folder's parent.
void leaveIfCurrent(const std::wstring& folder) {
    std::wstring current(32768, L'\0');
    const DWORD n = ::GetCurrentDirectoryW(static_cast<DWORD>(current.size()), current.data());
    if (n == 0 || n >= current.size()) return;
    current.resize(n);
    const auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    while (current.size() > 3 && separator(current.back())) current.pop_back();
    if (current.size() < folder.size() || (current.size() > folder.size() && !separator(current[folder.size()])) ||
        ::CompareStringOrdinal(current.c_str(), static_cast<int>(folder.size()), folder.c_str(),
                               static_cast<int>(folder.size()), TRUE) != CSTR_EQUAL)
        return;
    const std::size_t cut = folder.find_last_of(L"\\/");
    if (cut == std::wstring::npos) return;
    // "C:\x" leaves for "C:\", not for "C:", which names the drive's current directory.
    const std::wstring parent = folder.substr(0, cut == 2 && folder[1] == L':' ? 3 : cut);
    if (!parent.empty()) ::SetCurrentDirectoryW(parent.c_str());
}

}  // namespace

bool removeTree(const std::string& folder) noexcept {
    std::wstring w = wide(folder);
    while (w.size() > 3 && (w.back() == L'\\' || w.back() == L'/')) w.pop_back();
    leaveIfCurrent(w);
    for (int attempt = 0; attempt < 50; ++attempt) {
        const DWORD attributes = ::GetFileAttributesW(w.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) return true;
        if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) emptyFolder(w);
        if (::RemoveDirectoryW(w.c_str()) || ::GetLastError() == ERROR_FILE_NOT_FOUND) return true;
    }
    return false;
}

// Opened with no sharing: no other process can open the file while this one holds it, and the system
// closes it when the process ends in any way.
FolderLock::FolderLock(const std::string& lockFile) {
    const HANDLE h = ::CreateFileW(wide(lockFile).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
        ::CloseHandle(h);
        return;
    }
    handle_ = reinterpret_cast<std::intptr_t>(h);
}

FolderLock::~FolderLock() {
    if (held()) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

}  // namespace orv
