#include "fsbrowse/Names.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#if defined(__linux__)
#include <sys/syscall.h>
#endif
#include <unistd.h>

#include "app/Cp1251.h"
#include "app/Error.h"

namespace fs = std::filesystem;

namespace orv::fsbrowse {

namespace {

// Windows-1251 upper-case letters and their lower-case bytes: Latin A-Z, Cyrillic А-Я, and the letters of
// the other Cyrillic alphabets the code page holds.
unsigned char lowerCp1251(unsigned char b) {
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDF)) return static_cast<unsigned char>(b + 0x20);
    switch (b) {
    case 0x80: return 0x90;  // Ђ
    case 0x81: return 0x83;  // Ѓ
    case 0x8A: return 0x9A;  // Љ
    case 0x8C: return 0x9C;  // Њ
    case 0x8D: return 0x9D;  // Ќ
    case 0x8E: return 0x9E;  // Ћ
    case 0x8F: return 0x9F;  // Џ
    case 0xA1: return 0xA2;  // Ў
    case 0xA3: return 0xBC;  // Ј
    case 0xA5: return 0xB4;  // Ґ
    case 0xA8: return 0xB8;  // Ё
    case 0xAA: return 0xBA;  // Є
    case 0xAF: return 0xBF;  // Ї
    case 0xB2: return 0xB3;  // І
    case 0xBD: return 0xBE;  // Ѕ
    default: return b;
    }
}

// The order key of one character: its Windows-1251 byte lowercased (0..255), or 256 + the code point.
char32_t orderKeyOf(char32_t c) {
    unsigned char b = 0;
    return cp1251Byte(c, &b) ? lowerCp1251(b) : 256 + c;
}

// The order keys of U+0080..U+07FF, the characters of two-byte sequences, Cyrillic among them.
struct TwoByteKeys {
    std::array<std::uint16_t, 0x800> key{};
    TwoByteKeys() {
        for (char32_t c = 0x80; c < 0x800; ++c) key[c] = static_cast<std::uint16_t>(orderKeyOf(c));
    }
};

const TwoByteKeys& twoByteKeys() {
    static const TwoByteKeys keys;
    return keys;
}

// The code point of a well-formed two-byte sequence at text[i], or 0 when there is none.
char32_t twoByteAt(std::string_view text, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0xC2 || b0 > 0xDF || i + 1 >= text.size()) return 0;
    const auto b1 = static_cast<unsigned char>(text[i + 1]);
    if ((b1 & 0xC0) != 0x80) return 0;
    return (char32_t(b0 & 0x1F) << 6) | (b1 & 0x3F);
}

// Compares the order keys of two names character by character, decoding in place: sorting a folder's names
// then builds no key for each of them. As with whole keys, a name whose key is a prefix of the other's
// comes first.
int compareOrderKeys(std::string_view a, std::string_view b) {
    const auto& twoByte = twoByteKeys().key;
    // The bytes both names begin with give equal keys: the comparison starts at the character where they
    // part. A byte that is no continuation byte starts a character wherever it stands, so backing up to one
    // finds where that character begins in both names alike.
    const auto continues = [](std::string_view s, std::size_t k) {
        return k < s.size() && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80;
    };
    const std::size_t common = static_cast<std::size_t>(
        std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(std::min(a.size(), b.size())), b.begin())
            .first -
        a.begin());
    std::size_t from = common;
    if (from > 0 && (continues(a, from) || continues(b, from))) {
        do
            --from;
        while (from > 0 && continues(a, from));
    }
    std::size_t i = from, j = from;
    while (i < a.size() && j < b.size()) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[j]);
        char32_t ka, kb;
        char32_t cpa = 0, cpb = 0;
        if (ca < 0x80 && cb < 0x80) {
            ka = lowerCp1251(ca);
            kb = lowerCp1251(cb);
            ++i;
            ++j;
        } else if ((cpa = twoByteAt(a, i)) != 0 && (cpb = twoByteAt(b, j)) != 0) {
            ka = twoByte[cpa];
            kb = twoByte[cpb];
            i += 2;
            j += 2;
        } else {
            i += decodeCharacter(a, i, cpa);
            j += decodeCharacter(b, j, cpb);
            ka = orderKeyOf(cpa);
            kb = orderKeyOf(cpb);
        }
        if (ka != kb) return ka < kb ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

// The order key of a whole name as bytes that compare as the key sequences do: a key value below 0xFF is
// its own byte, any other (0xFF and the code points past 255) 0xFF followed by three bytes. Made once per
// name, it turns sorting into plain byte comparisons instead of decoding both names in every comparison.
void appendOrderKey(std::string_view name, std::string& key) {
    const auto& twoByte = twoByteKeys().key;
    key.clear();
    std::size_t i = 0;
    while (i < name.size()) {
        const auto c = static_cast<unsigned char>(name[i]);
        char32_t k;
        char32_t cp = 0;
        if (c < 0x80) {
            k = lowerCp1251(c);
            ++i;
        } else if ((cp = twoByteAt(name, i)) != 0) {
            k = twoByte[cp];
            i += 2;
        } else {
            i += decodeCharacter(name, i, cp);
            k = orderKeyOf(cp);
        }
        if (k < 0xFF) {
            key += static_cast<char>(k);
        } else {
            const char32_t v = k - 0xFF;
            key += '\xFF';
            key += static_cast<char>((v >> 16) & 0xFF);
            key += static_cast<char>((v >> 8) & 0xFF);
            key += static_cast<char>(v & 0xFF);
        }
    }
}

// Case folding for masks: Latin (ASCII and Latin-1) and Cyrillic.
char32_t foldCase(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 0x20;
    if (c < 0x80) return c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A pairs upper/lower as even/odd, except the ranges below that pair odd/even.
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        return (c & 1) ? c : c + 1;
    }
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
        return (c & 1) ? c : c + 1;
    return c;
}

std::u32string folded(std::string_view text) {
    std::u32string s = utf8ToU32(text);
    for (char32_t& c : s) c = foldCase(c);
    return s;
}

// "*" any run, "?" exactly one character; both sides already folded.
bool globMatch(const std::u32string& name, const std::u32string& pattern) {
    size_t n = 0, p = 0;
    size_t starP = std::u32string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == U'*') {
            starP = p++;
            starN = n;
        } else if (starP != std::u32string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'*') ++p;
    return p == pattern.size();
}

struct Pattern {
    bool everyName;  // "*.*": as on Windows, also a name without a dot
    std::u32string folded;
};

// The non-empty patterns of a mask, in order; a mask without any is "*.*".
std::vector<Pattern> patternsOf(std::string_view mask) {
    std::vector<Pattern> patterns;
    size_t start = 0;
    while (start <= mask.size()) {
        size_t end = mask.find(';', start);
        if (end == std::string_view::npos) end = mask.size();
        std::string_view text = mask.substr(start, end - start);
        if (!text.empty()) patterns.push_back({text == "*.*", folded(text)});
        start = end + 1;
    }
    if (patterns.empty()) patterns.push_back({true, U"*.*"});
    return patterns;
}

bool matchesPattern(const std::u32string& foldedName, const Pattern& pattern) {
    return pattern.everyName || globMatch(foldedName, pattern.folded);
}

// Mount points in /proc/self/mountinfo escape blanks, tabs, new lines and backslashes as "\ooo".
std::string unescapeMountPath(const std::string& text) {
    auto octal = [](char c) { return c >= '0' && c <= '7'; };
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && octal(text[i + 1]) && octal(text[i + 2]) &&
            octal(text[i + 3])) {
            out += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool isUserVolume(const std::string& mountPoint) {
    for (const char* base : {"/media", "/run/media", "/mnt"}) {
        std::string b = base;
        if (mountPoint == b || mountPoint.compare(0, b.size() + 1, b + "/") == 0) return true;
    }
    return false;
}

// What kind of entry a listing keeps; anything else (a device, a pipe, a broken link) is in neither list.
enum class EntryKind { Folder, File, Other };

// The visible entries of one reading of a folder, folders and files apart, each in nameLess order.
// `error` is the errno of a folder that could not be opened at all; entries whose type cannot be read are
// left out, and an entry that cannot be read ends the listing, as a failing FindNext does.
struct Listing {
    int error = 0;
    // The opened folder's identity; identityError is the errno when it could not be examined.
    FolderIdentity identity;
    int identityError = 0;
    std::vector<std::string> folders;
    std::vector<std::string> files;
    // The folders that are symbolic links, as this reading found them; linksKnown is false when some
    // folder's entry did not tell whether it is one.
    std::vector<std::string> linkFolders;
    bool linksKnown = true;
};

void keep(Listing& listing, std::string name, EntryKind kind) {
    if (kind == EntryKind::Folder)
        listing.folders.push_back(std::move(name));
    else if (kind == EntryKind::File)
        listing.files.push_back(std::move(name));
}

// The reading shared by the reads inside a SharedFolderReads scope: the last folder read on this thread,
// and, on Linux and the like, the folders open on the way down to it.
struct OpenFolder {
    std::string path;
    int fd;
};

struct SharedReading {
    int scopes = 0;
    std::string folder;
    std::shared_ptr<const Listing> listing;
    // A walk goes down one level at a time: each folder is opened relative to its parent's descriptor, which
    // is still open here, instead of looking up its whole path again. The last one is the folder last read.
    std::vector<OpenFolder> chain;
    // The folder the process was last moved into inside the scope ("" when unknown): a walk enters each
    // folder from the directory list and again from the file list.
    std::string entered;
    // The volume roots are asked for on every change of folder; the mount table is read once per scope.
    bool rootsRead = false;
    // Counts the outermost scopes opened on this thread.
    unsigned long long generation = 0;
};

SharedReading& sharedReading() {
    thread_local SharedReading shared;
    return shared;
}

#if defined(__unix__) || defined(__APPLE__)

// A symbolic link counts as what it leads to; a broken one, or one whose target cannot be examined, is none.
EntryKind kindAt(int folderFd, const char* name) {
    struct stat st {};
    if (::fstatat(folderFd, name, &st, 0) != 0) return EntryKind::Other;
    if (S_ISDIR(st.st_mode)) return EntryKind::Folder;
    if (S_ISREG(st.st_mode)) return EntryKind::File;
    return EntryKind::Other;
}

bool isAncestor(const std::string& ancestor, const std::string& path) {
    if (path.size() <= ancestor.size() || path.compare(0, ancestor.size(), ancestor) != 0) return false;
    return ancestor.back() == '/' || path[ancestor.size()] == '/';
}

// Deep enough for any walk to go down from its parents, low enough to leave descriptors to the rest.
constexpr std::size_t MaxOpenFolders = 64;

void closeChain(SharedReading& shared) {
    for (const OpenFolder& f : shared.chain) ::close(f.fd);
    shared.chain.clear();
}

// Opens an absolute folder inside a scope: relative to its parent when the parent is the chain's last open
// folder, else by its whole path; it becomes the chain's last. Returns the descriptor (owned by the chain)
// or -1 with errno set.
int openInChain(SharedReading& shared, const std::string& folder) {
    std::vector<OpenFolder>& chain = shared.chain;
    while (!chain.empty() && !isAncestor(chain.back().path, folder)) {
        ::close(chain.back().fd);
        chain.pop_back();
    }
    int fd = -1;
    const std::size_t slash = folder.rfind('/');
    if (!chain.empty() && slash != std::string::npos && slash + 1 < folder.size() &&
        (chain.back().path == folder.substr(0, slash) || (slash == 0 && chain.back().path == "/"))) {
        fd = ::openat(chain.back().fd, folder.c_str() + slash + 1, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } else {
        fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (fd < 0) return -1;
    if (chain.size() >= MaxOpenFolders) {
        ::close(chain.front().fd);
        chain.erase(chain.begin());
    }
    chain.push_back({folder, fd});
    return fd;
}

// Calls entry(name, type) for every entry of the folder open at `fd`, which stays open. Returns 0, or the
// errno of the read that failed and whether any entry came before it.
#if defined(__linux__)
template <class Entry>
int forEachEntry(int fd, bool& any, Entry&& entry) {
    // getdents64 on the descriptor itself: no second descriptor for a directory stream.
    alignas(8) static thread_local char buffer[32768];
    any = false;
    for (;;) {
        const long n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (n < 0) return errno;
        if (n == 0) return 0;
        for (long pos = 0; pos < n;) {
            const auto* d = reinterpret_cast<const struct dirent64*>(buffer + pos);
            pos += d->d_reclen;
            entry(d->d_name, d->d_type);
            any = true;
        }
    }
}
#else
template <class Entry>
int forEachEntry(int fd, bool& any, Entry&& entry) {
    any = false;
    const int own = ::dup(fd);
    DIR* dir = own < 0 ? nullptr : ::fdopendir(own);
    if (dir == nullptr) {
        const int error = errno;
        if (own >= 0) ::close(own);
        return error;
    }
    int error = 0;
    for (;;) {
        errno = 0;
        const dirent* d = ::readdir(dir);
        if (d == nullptr) {
            error = errno;
            break;
        }
        entry(d->d_name, d->d_type);
        any = true;
    }
    ::closedir(dir);
    return error;
}
#endif

// One pass over the folder open at `fd`: the type comes with each entry on most file systems, so only links
// and entries of unknown type cost a further look-up.
Listing readListingAt(int fd) {
    Listing listing;
    struct stat st {};
    if (::fstat(fd, &st) == 0)
        listing.identity = {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
    else
        listing.identityError = errno;
    bool visible = false;
    bool any = false;
    const int error = forEachEntry(fd, any, [&](const char* name, unsigned char type) {
        if (name[0] == '.') {  // hidden, and "." and ".." with them
            if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) visible = true;
            return;
        }
        visible = true;
        EntryKind kind = EntryKind::Other;
        switch (type) {
        case DT_DIR: kind = EntryKind::Folder; break;
        case DT_REG: kind = EntryKind::File; break;
        case DT_LNK:
            kind = kindAt(fd, name);
            if (kind == EntryKind::Folder) listing.linkFolders.emplace_back(name);
            break;
        case DT_UNKNOWN:
            kind = kindAt(fd, name);
            if (kind == EntryKind::Folder) listing.linksKnown = false;
            break;
        default: break;
        }
        keep(listing, name, kind);
    });
    // A folder whose very first entry cannot be read fails as a whole, like one that cannot be opened.
    if (error != 0 && !visible) listing.error = error;
    sortNames(listing.folders);
    sortNames(listing.files);
    return listing;
}

Listing readListing(const std::string& folder) {
    SharedReading& shared = sharedReading();
    if (shared.scopes > 0 && !folder.empty() && folder.front() == '/') {
        const int fd = openInChain(shared, folder);
        if (fd < 0) {
            Listing listing;
            listing.error = errno;
            return listing;
        }
        return readListingAt(fd);
    }
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        Listing listing;
        listing.error = errno;
        return listing;
    }
    Listing listing = readListingAt(fd);
    ::close(fd);
    return listing;
}

#else

void closeChain(SharedReading&) {}

EntryKind kindOf(const fs::directory_entry& entry) {
    std::error_code ec;
    if (entry.is_directory(ec)) return EntryKind::Folder;  // follows a symbolic link; a broken one is none
    if (entry.is_regular_file(ec)) return EntryKind::File;
    return EntryKind::Other;
}

Listing readListing(const std::string& folder) {
    Listing listing;
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0)
        listing.identity = {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
    else
        listing.identityError = errno;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        listing.error = ec.value();
        return listing;
    }
    for (fs::directory_iterator end; it != end;) {
        std::string name = it->path().filename().string();
        if (!isHiddenName(name)) keep(listing, std::move(name), kindOf(*it));
        it.increment(ec);
        if (ec) break;
    }
    sortNames(listing.folders);
    sortNames(listing.files);
    return listing;
}

#endif

std::shared_ptr<const Listing> listingOf(const std::string& folder) {
    SharedReading& shared = sharedReading();
    // A relative path names another folder once the current directory moves: it is never shared.
    if (shared.scopes == 0 || folder.empty() || folder.front() != '/')
        return std::make_shared<const Listing>(readListing(folder));
    if (!shared.listing || shared.folder != folder) {
        shared.listing = std::make_shared<const Listing>(readListing(folder));
        shared.folder = folder;
    }
    return shared.listing;
}

}  // namespace

bool nameLess(std::string_view a, std::string_view b) {
    const int c = compareOrderKeys(a, b);
    return c != 0 ? c < 0 : a < b;
}

void sortNames(std::vector<std::string>& names) {
    if (names.size() < 2) return;
    struct Keyed {
        std::string key;
        std::string* name;
    };
    std::vector<Keyed> keyed(names.size());
    for (std::size_t k = 0; k < names.size(); ++k) {
        appendOrderKey(names[k], keyed[k].key);
        keyed[k].name = &names[k];
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        const int c = a.key.compare(b.key);
        return c != 0 ? c < 0 : *a.name < *b.name;
    });
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    for (Keyed& k : keyed) sorted.push_back(std::move(*k.name));
    names = std::move(sorted);
}

bool isHiddenName(std::string_view name) {
    return !name.empty() && name.front() == '.';
}

bool matchesMask(std::string_view name, std::string_view mask) {
    const std::u32string foldedName = folded(name);
    for (const Pattern& pattern : patternsOf(mask))
        if (matchesPattern(foldedName, pattern)) return true;
    return false;
}

namespace {

std::vector<std::string> readVolumeRoots() {
    std::vector<std::string> roots{"/"};
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    while (std::getline(in, line)) {
        // Fields: mount id, parent id, major:minor, root, mount point, ...
        std::istringstream fields(line);
        std::string id, parent, devno, root, mountPoint;
        if (!(fields >> id >> parent >> devno >> root >> mountPoint)) continue;
        mountPoint = unescapeMountPath(mountPoint);
        if (!isUserVolume(mountPoint)) continue;
        std::string rootText = mountPoint + "/";
        if (std::find(roots.begin(), roots.end(), rootText) == roots.end()) roots.push_back(rootText);
    }
    return roots;
}

}  // namespace

std::vector<std::string> volumeRoots() {
    // The controls ask on every change of folder, a walk once per folder: the table is read again only
    // when the kernel reports a mount or unmount, by a priority event on an open mountinfo.
    static std::mutex lock;
    static int watch = -1;
    static std::vector<std::string> roots;
    std::lock_guard<std::mutex> guard(lock);
    SharedReading& shared = sharedReading();
    if (shared.scopes > 0 && shared.rootsRead && watch >= 0) return roots;
    shared.rootsRead = shared.scopes > 0;
    bool stale = watch < 0;
    if (watch < 0) watch = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (watch >= 0 && !stale) {
        pollfd p{watch, POLLPRI, 0};
        stale = ::poll(&p, 1, 0) != 0;
    }
    if (stale || watch < 0) roots = readVolumeRoots();
    return roots;
}

static bool rootContains(const std::string& root, const std::string& absolutePath) {
    if (absolutePath.compare(0, root.size(), root) == 0) return true;
    return absolutePath.size() + 1 == root.size() && root.compare(0, absolutePath.size(), absolutePath) == 0;
}

std::string driveAmong(const std::vector<std::string>& roots, const std::string& absolutePath) {
    std::string best = "/";
    for (const std::string& root : roots)
        if (root.size() > best.size() && rootContains(root, absolutePath)) best = root;
    return best;
}

std::string driveOf(const std::string& absolutePath) {
    return driveAmong(volumeRoots(), absolutePath);
}

namespace {

// An absolute path already in its normal form: no empty, "." or ".." component and no final "/". The
// controls pass such paths almost always, a walk twice per folder; they need no parsing.
bool isNormalAbsolute(std::string_view path) {
#if defined(__unix__) || defined(__APPLE__)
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
#else
    (void)path;
    return false;  // drive letters and both separators: always the general way
#endif
}

}  // namespace

std::string absoluteFolder(const std::string& path) {
    if (isNormalAbsolute(path)) return path;
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(path), ec);
    if (ec) p = fs::path(path);
    std::string text = p.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    // A path beginning with "//" names the same folder as with one "/" on Linux.
    while (text.size() > 1 && text[0] == '/' && text[1] == '/') text.erase(0, 1);
    return text;
}

std::string asRoot(const std::string& root) {
    std::string text = absoluteFolder(root);
    if (text.back() != '/') text += '/';
    return text;
}

void enterFolder(const std::string& path) {
    SharedReading& shared = sharedReading();
    if (shared.scopes == 0) {
        if (::chdir(path.c_str()) != 0) throw ioError(errno);
        return;
    }
    if (!shared.entered.empty() && shared.entered == path) return;
#if defined(__unix__) || defined(__APPLE__)
    // The folder just read is still open: entering it by its descriptor looks up no path.
    if (!shared.chain.empty() && shared.chain.back().path == path) {
        if (::fchdir(shared.chain.back().fd) != 0) throw ioError(errno);
        shared.entered = path;
        return;
    }
#endif
    shared.entered.clear();
    if (::chdir(path.c_str()) != 0) throw ioError(errno);
    if (!path.empty() && path.front() == '/') shared.entered = path;
}

std::vector<std::string> readSubfolders(const std::string& folder) {
    const std::shared_ptr<const Listing> listing = listingOf(folder);
    if (listing->error != 0) throw ioError(listing->error);
    return listing->folders;
}

std::vector<std::string> readSubfolders(const std::string& folder, std::vector<bool>& links, bool& linksKnown) {
    const std::shared_ptr<const Listing> listing = listingOf(folder);
    if (listing->error != 0) throw ioError(listing->error);
    links.assign(listing->folders.size(), false);
    linksKnown = listing->linksKnown;
    for (const std::string& link : listing->linkFolders) {
        const auto at = std::lower_bound(listing->folders.begin(), listing->folders.end(), link,
                                         [](const std::string& a, const std::string& b) { return nameLess(a, b); });
        if (at != listing->folders.end() && *at == link) links[static_cast<std::size_t>(at - listing->folders.begin())] = true;
    }
    return listing->folders;
}

unsigned long long sharedReadsGeneration() {
    const SharedReading& shared = sharedReading();
    return shared.scopes > 0 ? shared.generation : 0;
}

std::vector<std::string> readSubfolders(const std::string& folder, FolderIdentity& identity) {
    const std::shared_ptr<const Listing> listing = listingOf(folder);
    if (listing->error != 0) throw ioError(listing->error);
    if (listing->identityError != 0) throw ioError(listing->identityError);
    identity = listing->identity;
    return listing->folders;
}

std::vector<std::string> readFiles(const std::string& folder, const std::string& mask) {
    const std::shared_ptr<const Listing> listing = listingOf(folder);
    if (listing->error != 0) throw ioError(listing->error);
    const std::vector<std::string>& files = listing->files;
    const std::vector<Pattern> patterns = patternsOf(mask);
    // "*.*" takes every name as it is: the names are folded only for a pattern that looks at them.
    std::vector<std::u32string> foldedNames;
    if (std::any_of(patterns.begin(), patterns.end(), [](const Pattern& p) { return !p.everyName; })) {
        foldedNames.reserve(files.size());
        for (const std::string& f : files) foldedNames.push_back(folded(f));
    }
    std::vector<std::string> listed;
    std::vector<std::size_t> runEnds;
    for (const Pattern& pattern : patterns) {
        if (pattern.everyName) {
            listed.insert(listed.end(), files.begin(), files.end());
        } else {
            for (size_t i = 0; i < files.size(); ++i)
                if (globMatch(foldedNames[i], pattern.folded)) listed.push_back(files[i]);
        }
        runEnds.push_back(listed.size());
    }
    // The list is one sorted list, whatever pattern found a name: each pattern's names come in order, and
    // merging them keeps a name that two patterns found twice, side by side.
    for (std::size_t k = 1; k < runEnds.size(); ++k)
        std::inplace_merge(listed.begin(), listed.begin() + static_cast<std::ptrdiff_t>(runEnds[k - 1]),
                           listed.begin() + static_cast<std::ptrdiff_t>(runEnds[k]),
                           [](const std::string& a, const std::string& b) { return nameLess(a, b); });
    return listed;
}

SharedFolderReads::SharedFolderReads() {
    SharedReading& shared = sharedReading();
    if (shared.scopes++ == 0) {
        ++shared.generation;
        shared.entered.clear();
        shared.rootsRead = false;
    }
}

SharedFolderReads::~SharedFolderReads() {
    SharedReading& shared = sharedReading();
    if (--shared.scopes == 0) {
        shared.listing.reset();
        shared.folder.clear();
        shared.entered.clear();
        shared.rootsRead = false;
        closeChain(shared);
    }
}

}  // namespace orv::fsbrowse
