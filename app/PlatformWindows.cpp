// The Windows side of the platform seam: drive roots "C:\", "\" as the separator the program writes (the
// system takes "/" too), names compared and shown without regard to case, error codes from GetLastError().
// Every call goes through the wide API: a narrow call would read UTF-8 as the ANSI code page.

#include "app/Platform.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <thread>
#include <vector>

#include "app/WideText.h"

namespace orv::platform {

const char Separator = '\\';

bool isSeparator(char c) { return c == '\\' || c == '/'; }

namespace {

bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "\\server\share\" is the root of a network path: the length of that part, or 0.
std::size_t uncRootLength(std::string_view path) {
    if (path.size() < 2 || !isSeparator(path[0]) || !isSeparator(path[1])) return 0;
    std::size_t separators = 0;
    for (std::size_t i = 2; i < path.size(); ++i)
        if (isSeparator(path[i]) && ++separators == 2) return i + 1;
    return path.size();
}

std::string lowered(std::string_view text) {
    std::wstring w = wide(text);
    if (!w.empty()) ::CharLowerBuffW(w.data(), static_cast<DWORD>(w.size()));
    return narrow(w);
}

// A call that fills a wide buffer and tells the size it needs when the buffer is too small.
template <typename Fill>
std::wstring filled(Fill fill) {
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    for (;;) {
        const DWORD n = fill(buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return std::wstring();
        if (n < buffer.size()) return std::wstring(buffer.data(), n);
        buffer.resize(n + 1);
    }
}

}  // namespace

bool isAbsolute(std::string_view path) {
    if (path.size() >= 3 && isDriveLetter(path[0]) && path[1] == ':' && isSeparator(path[2])) return true;
    return path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]);
}

bool samePath(std::string_view a, std::string_view b) {
    if (a == b) return true;
    const std::wstring wa = wide(a), wb = wide(b);
    return ::CompareStringOrdinal(wa.data(), static_cast<int>(wa.size()), wb.data(), static_cast<int>(wb.size()),
                                  TRUE) == CSTR_EQUAL;
}

std::string treeText(std::string_view text) { return lowered(text); }

std::string firstRoot() { return "C:\\"; }

std::string absolutePath(const std::string& path) {
    const std::wstring w = wide(path);
    std::wstring full =
        filled([&w](wchar_t* buffer, DWORD size) { return ::GetFullPathNameW(w.c_str(), size, buffer, nullptr); });
    if (full.empty()) full = w;
    std::string text = narrow(full);
    for (char& c : text)
        if (c == '/') c = '\\';
    // The drive letter as the system shows it in its own paths.
    if (text.size() >= 2 && text[1] == ':' && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    const std::size_t unc = uncRootLength(text);
    const std::size_t keep = unc != 0 ? unc : (text.size() >= 2 && text[1] == ':' ? 3 : 1);
    while (text.size() > keep && text.back() == '\\') text.pop_back();
    if (unc != 0 && text.size() == unc && text.back() == '\\')
        text.pop_back();  // "\\server\share" names the share's root without its final separator
    return text;
}

std::string executableFile() {
    return narrow(filled([](wchar_t* buffer, DWORD size) {
        const DWORD n = ::GetModuleFileNameW(nullptr, buffer, size);
        return n == size ? size : n;  // a cut name: ask again with more room
    }));
}

std::string folderOfFile(const std::string& fileName) {
    const std::size_t cut = fileName.find_last_of("\\:");
    return cut == std::string::npos ? std::string() : fileName.substr(0, cut + 1);
}

std::string currentDirectory() {
    std::string dir = narrow(filled([](wchar_t* buffer, DWORD size) { return ::GetCurrentDirectoryW(size, buffer); }));
    while (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
    return dir;
}

std::string againstCurrentDirectory(const std::string& name) {
    std::string dir;
    std::string rest = name;
    if (name.size() >= 2 && isDriveLetter(name[0]) && name[1] == ':') {
        // The system keeps a current folder per drive; the full name of "d:" alone is that folder.
        const std::wstring drive = wide(name.substr(0, 2));
        dir = narrow(filled([&drive](wchar_t* buffer, DWORD size) {
            return ::GetFullPathNameW(drive.c_str(), size, buffer, nullptr);
        }));
        while (dir.size() > 3 && isSeparator(dir.back())) dir.pop_back();
        rest = name.substr(2);
        if (rest.empty()) return dir.empty() ? name : dir;
    } else {
        dir = currentDirectory();
        if (!dir.empty() && !name.empty() && isSeparator(name[0])) {
            // A name from a separator starts at the root of the current directory's drive or share.
            const std::size_t unc = uncRootLength(dir);
            dir = unc != 0 ? dir.substr(0, unc) : dir.substr(0, 2);
            while (!dir.empty() && isSeparator(dir.back())) dir.pop_back();
            return dir + name;
        }
    }
    if (dir.empty()) return name;  // the current directory is gone: the name is all there is
    return isSeparator(dir.back()) ? dir + rest : dir + '\\' + rest;
}

int changeDirectory(const std::string& path) {
    return ::SetCurrentDirectoryW(wide(path).c_str()) ? 0 : static_cast<int>(::GetLastError());
}

std::size_t processorCount() {
    DWORD_PTR process = 0, system = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0) {
        std::size_t processors = 0;
        for (; process != 0; process &= process - 1) ++processors;
        return processors;
    }
    const unsigned processors = std::thread::hardware_concurrency();
    return processors > 0 ? processors : 1;
}

std::string homeFolder() {
    return narrow(
        filled([](wchar_t* buffer, DWORD size) { return ::GetEnvironmentVariableW(L"USERPROFILE", buffer, size); }));
}

std::vector<std::string> commandArguments(int, char**) {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** list = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (list == nullptr) return arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(narrow(list[i]));
    ::LocalFree(list);
    return arguments;
}

void setBinaryStandardOutput() {
    std::fflush(stdout);
    ::_setmode(::_fileno(stdout), _O_BINARY);
}

bool displayAvailable(int, char**) { return true; }

void useStartingConsole() {
    const auto missing = [](DWORD which) {
        const HANDLE handle = ::GetStdHandle(which);
        return handle == nullptr || handle == INVALID_HANDLE_VALUE;
    };
    const bool noOutput = missing(STD_OUTPUT_HANDLE), noError = missing(STD_ERROR_HANDLE);
    if (!noOutput && !noError) return;
    if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return;
    const auto reopen = [](std::FILE* stream, DWORD which) {
        if (std::freopen("CONOUT$", "w", stream))
            ::SetStdHandle(which, reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream))));
    };
    if (noOutput) reopen(stdout, STD_OUTPUT_HANDLE);
    if (noError) reopen(stderr, STD_ERROR_HANDLE);
}

bool isTerminal(std::FILE* stream) {
    DWORD mode = 0;
    const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
    return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

void writeText(std::FILE* stream, std::string_view text) {
    if (!isTerminal(stream)) {
        std::fwrite(text.data(), 1, text.size(), stream);
        return;
    }
    std::fflush(stream);
    const std::wstring w = wide(text);
    DWORD written = 0;
    ::WriteConsoleW(reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream))), w.data(),
                    static_cast<DWORD>(w.size()), &written, nullptr);
}

std::string userStateFolder() {
    std::string folder = narrow(
        filled([](wchar_t* buffer, DWORD size) { return ::GetEnvironmentVariableW(L"LOCALAPPDATA", buffer, size); }));
    if (folder.empty() || !isAbsolute(folder)) return std::string();
    if (!isSeparator(folder.back())) folder += '\\';
    return folder + "orvista\\";
}

std::tm localTime(std::time_t moment) {
    std::tm local{};
    localtime_s(&local, &moment);
    return local;
}

int lastError() { return static_cast<int>(::GetLastError()); }

std::string systemMessage(int code) {
    wchar_t* text = nullptr;
    const DWORD n =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = n != 0 && text != nullptr ? narrow(std::wstring_view(text, n)) : std::string();
    if (text != nullptr) ::LocalFree(text);
    if (message.empty()) message = "System error " + std::to_string(code);
    return message;
}

int inOutCode(int code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:       // 2
    case ERROR_PATH_NOT_FOUND:       // 3
    case ERROR_TOO_MANY_OPEN_FILES:  // 4
    case ERROR_ACCESS_DENIED:        // 5
        return code;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return 101;
    default: return 0;
    }
}

void adviseLargeBuffer(void*, std::size_t) {}

void releaseFreeMemory() {}

// A window program is asked to stop by messages to its windows, which the window library takes.
int watchStopRequests() { return -1; }

}  // namespace orv::platform
