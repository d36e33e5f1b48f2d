// Archives read with libarchive: the formats a catalogue lists (zip, 7z, tar, ISO 9660, cpio) under any of
// its compressions the build of libarchive has (the Windows one: gzip and xz), the headers alone (libarchive
// skips each entry's data), from a descriptor the walk opened without following a link.

#include "fsbrowse/ArchiveListing.h"

#include <archive.h>
#include <archive_entry.h>
#ifdef _WIN32
#include <io.h>

#include "app/WideText.h"
#else
#include <locale.h>
#include <unistd.h>
#endif

#include <array>
#include <cctype>

namespace orv::fsbrowse {

namespace {

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

bool archivesReadable() { return true; }

bool looksLikeArchive(std::string_view name) {
    static const std::array<std::string_view, 22> suffixes = {
        ".zip",      ".7z",    ".tar",  ".tgz",    ".taz",     ".tbz",    ".tbz2",    ".tb2",
        ".txz",      ".tlz",   ".tzst", ".tar.gz", ".tar.bz2", ".tar.xz", ".tar.zst", ".tar.lz",
        ".tar.lzma", ".tar.z", ".iso",  ".cpio",   ".cpio.gz", ".cpio.xz"};
    const std::string lower = lowered(name);
    for (std::string_view suffix : suffixes)
        if (lower.size() > suffix.size() && lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0)
            return true;
    return false;
}

namespace {

#ifdef _WIN32
// On Windows libarchive keeps the names it decoded as UTF-16, and its UTF-8 form of them may be missing:
// the name is taken in UTF-16 and made UTF-8 here, as every name of the system is.
struct Utf8Locale {};

const char* utf8Name(const wchar_t* wide, std::string& keep) {
    if (wide == nullptr) return nullptr;
    keep = platform::narrow(wide);
    return keep.c_str();
}

void closeDescriptor(int fd) { ::_close(fd); }
#else
void closeDescriptor(int fd) { ::close(fd); }

// libarchive turns the names an archive keeps as UTF-16 (7z, zip's Unicode fields, Joliet) into UTF-8
// through the C library, in the locale of the thread: a UTF-8 one for the listing alone, whatever the
// program's locale is (the "C" of a program that never set one would lose every name outside ASCII).
class Utf8Locale {
public:
    Utf8Locale() {
        for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
            if ((locale_ = ::newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0))) != static_cast<locale_t>(0))
                break;
        if (locale_ != static_cast<locale_t>(0)) previous_ = ::uselocale(locale_);
    }
    ~Utf8Locale() {
        if (locale_ == static_cast<locale_t>(0)) return;
        ::uselocale(previous_);
        ::freelocale(locale_);
    }
    Utf8Locale(const Utf8Locale&) = delete;
    Utf8Locale& operator=(const Utf8Locale&) = delete;

private:
    locale_t locale_ = static_cast<locale_t>(0);
    locale_t previous_ = static_cast<locale_t>(0);
};
#endif

}  // namespace

ArchiveListing listArchive(int fd) {
    [[maybe_unused]] const Utf8Locale utf8;
    ArchiveListing listing;
    archive* reader = archive_read_new();
    archive_read_support_filter_all(reader);
    archive_read_support_format_zip(reader);
    archive_read_support_format_7zip(reader);
    archive_read_support_format_tar(reader);
    archive_read_support_format_gnutar(reader);
    archive_read_support_format_iso9660(reader);
    archive_read_support_format_cpio(reader);
    const auto error = [&] {
        const char* text = archive_error_string(reader);
        return std::string(text ? text : "unreadable archive");
    };
    if (archive_read_open_fd(reader, fd, 64 * 1024) != ARCHIVE_OK) {
        listing.problem = error();
    } else {
        archive_entry* entry = nullptr;
        int status = ARCHIVE_OK;
        while ((status = archive_read_next_header(reader, &entry)) == ARCHIVE_OK || status == ARCHIVE_WARN) {
            if (listing.members.size() == MaxArchiveMembers) {
                listing.problem =
                    "more than " + std::to_string(MaxArchiveMembers) + " entries: the rest are not listed";
                break;
            }
            ArchiveMember member;
#ifdef _WIN32
            std::string widePath, wideTarget;
            const char* path = utf8Name(archive_entry_pathname_w(entry), widePath);
            if (path == nullptr) path = archive_entry_pathname_utf8(entry);
#else
            const char* path = archive_entry_pathname_utf8(entry);
#endif
            if (path == nullptr) path = archive_entry_pathname(entry);
            member.path = path ? path : "";
            if (member.path.size() > MaxArchiveNameBytes) member.path.resize(MaxArchiveNameBytes);
            const auto type = archive_entry_filetype(entry);
            member.folder = type == AE_IFDIR;
            member.link = type == AE_IFLNK;
            if (member.link) {
#ifdef _WIN32
                const char* target = utf8Name(archive_entry_symlink_w(entry), wideTarget);
                if (target == nullptr) target = archive_entry_symlink_utf8(entry);
#else
                const char* target = archive_entry_symlink_utf8(entry);
#endif
                if (target == nullptr) target = archive_entry_symlink(entry);
                member.linkTarget = target ? target : "";
                if (member.linkTarget.size() > MaxArchiveNameBytes) member.linkTarget.resize(MaxArchiveNameBytes);
            }
            member.size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1;
            member.mtime = archive_entry_mtime(entry);
            listing.members.push_back(std::move(member));
        }
        if (status == ARCHIVE_FATAL) listing.problem = error();
    }
    archive_read_free(reader);
    closeDescriptor(fd);
    return listing;
}

}  // namespace orv::fsbrowse
