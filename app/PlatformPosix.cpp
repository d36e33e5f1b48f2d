// The POSIX side of the platform seam (Linux first): "/" is the one separator and the only root, names are
// bytes compared as they stand, error codes are errno values.

#include "app/Platform.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

namespace orv::platform {

const char Separator = '/';

bool isSeparator(char c) { return c == '/'; }

bool isAbsolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

bool samePath(std::string_view a, std::string_view b) { return a == b; }

std::string treeText(std::string_view text) { return std::string(text); }

std::string firstRoot() { return "/"; }

namespace {

// An absolute path already in its normal form: no empty, "." or ".." component and no final "/". The
// controls pass such paths almost always, a walk twice per folder; they need no parsing.
bool isNormalAbsolute(std::string_view path) {
    if (path.empty() || path.front() != '/') return false;
    if (path.size() == 1) return true;
    std::size_t start = 1;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view name = path.substr(start, end - start);
        if (name.empty() || name == "." || name == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

std::string absolutePath(const std::string& path) {
    if (isNormalAbsolute(path)) return path;
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(path), ec);
    if (ec) p = std::filesystem::path(path);
    std::string text = p.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    // A path beginning with "//" names the same folder as with one "/" on Linux.
    while (text.size() > 1 && text[0] == '/' && text[1] == '/') text.erase(0, 1);
    return text;
}

std::string executableFile() {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) break;
        if (static_cast<std::size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<std::size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

std::string folderOfFile(const std::string& fileName) {
    // Cutting after the last "/" keeps the folder also when the file was replaced while running and the
    // system reports its name with " (deleted)" after it.
    const std::size_t slash = fileName.rfind('/');
    return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

std::string currentDirectory() {
    std::vector<char> buffer(4096);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) return std::string(buffer.data());
        if (errno != ERANGE) return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

std::string againstCurrentDirectory(const std::string& name) {
    const std::string dir = currentDirectory();
    if (dir.empty()) return name;  // the current directory is gone: the name is all there is
    return dir.back() == '/' ? dir + name : dir + '/' + name;
}

int changeDirectory(const std::string& path) { return ::chdir(path.c_str()) == 0 ? 0 : errno; }

std::size_t processorCount() {
    std::size_t processors = std::thread::hardware_concurrency();
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) processors = static_cast<std::size_t>(CPU_COUNT(&set));
#endif
    return processors > 0 ? processors : 1;
}

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    return home != nullptr ? std::string(home) : std::string();
}

std::vector<std::string> commandArguments(int argc, char** argv) {
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

void setBinaryStandardOutput() {}

bool displayAvailable(int argc, char** argv) {
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    if (set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM")) return true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) return true;
    return false;
}

void useStartingConsole() {}

bool isTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) != 0; }

void writeText(std::FILE* stream, std::string_view text) { std::fwrite(text.data(), 1, text.size(), stream); }

std::string userStateFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && *state == '/') {
        std::string folder = state;
        if (folder.back() != '/') folder += '/';
        return folder + "orvista/";
    }
    const char* home = std::getenv("HOME");
    if (!home || *home != '/') return std::string();
    std::string folder = home;
    if (folder.back() != '/') folder += '/';
    return folder + ".local/state/orvista/";
}

std::tm localTime(std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    return local;
}

int lastError() { return errno; }

std::string systemMessage(int code) { return std::strerror(code); }

int inOutCode(int code) {
    switch (code) {
    case ENOENT: return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EROFS: return 5;
    case ENOSPC:
#if defined(EDQUOT)
    case EDQUOT:
#endif
        return 101;
    default: return 0;
    }
}

void adviseLargeBuffer(void* data, std::size_t size) {
#if defined(MADV_HUGEPAGE)
    // Only the whole large pages inside the buffer: the advice covers pages, and its edges are shared.
    constexpr std::uintptr_t Large = std::uintptr_t{2} << 20;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + Large - 1) & ~(Large - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(Large - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

namespace {

// The self-pipe of the stop requests: the handler may do little more than write to it.
int stopRequestPipe[2] = {-1, -1};

// When each kind of request first came since the requests were armed, in milliseconds of the monotonic
// clock; -1 before. `timeout`, a service manager or a logout may send one stop to the process and to its
// process group at once, which the process receives as two: that is one request. The same kind of request
// asked again later ends the process at once.
constexpr long long SameRequestMillis = 1000;
std::atomic<long long> firstStopRequest[NSIG];

long long monotonicMillis() {
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

extern "C" void onStopRequest(int signal) {
    const int saved = errno;
    const long long now = monotonicMillis();
    long long first = -1;
    if (signal > 0 && signal < NSIG && !firstStopRequest[signal].compare_exchange_strong(first, now) &&
        now - first > SameRequestMillis) {
        // Asked again, and the process has not stopped: it ends as it would have without this handler. The
        // signal stays blocked until the handler returns, and is then taken by its default action.
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        sigemptyset(&byDefault.sa_mask);
        ::sigaction(signal, &byDefault, nullptr);
        ::raise(signal);
        errno = saved;
        return;
    }
    const char byte = 1;
    // A full pipe already holds a request.
    (void)!::write(stopRequestPipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

int watchStopRequests() {
    if (stopRequestPipe[0] < 0 && ::pipe2(stopRequestPipe, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    char drained[64];
    while (::read(stopRequestPipe[0], drained, sizeof drained) > 0) {
    }
    struct sigaction request {};
    request.sa_handler = onStopRequest;
    sigemptyset(&request.sa_mask);
    request.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGINT, SIGHUP}) {
        firstStopRequest[s] = -1;
        struct sigaction before {};
        if (::sigaction(s, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        ::sigaction(s, &request, nullptr);
    }
    return stopRequestPipe[0];
}

void releaseFreeMemory() {
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

}  // namespace orv::platform
