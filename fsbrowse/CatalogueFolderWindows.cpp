// Windows: a folder is held by a handle opened on the entry itself (FILE_FLAG_OPEN_REPARSE_POINT), so that
// a folder swapped for a link or junction is seen as the reparse point it is and not entered; its entries
// are read by path with FindFirstFileExW, in the "\\?\" form that takes a path of any length. Wide API
// throughout.

#include "fsbrowse/CatalogueFolder.h"

#include <windows.h>

#include "app/WideText.h"

namespace orv::fsbrowse {

struct CatalogueFolder::State {
    std::wstring path;  // "\\?\..." without a final separator
    HANDLE handle = INVALID_HANDLE_VALUE;
    unsigned long long volume = 0, index = 0;
    std::int64_t date = 0;
};

namespace {

std::int64_t unixSeconds(const FILETIME& time) {
    const std::uint64_t ticks = (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return static_cast<std::int64_t>(ticks / 10000000ull) - 11644473600ll;  // 100 ns since 1601
}

std::int64_t sizeOf(DWORD high, DWORD low) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(high) << 32) | low);
}

// The "\\?\" form of an absolute path: no length limit, no "." or ".." taken by name.
std::wstring longForm(const std::string& path) {
    std::wstring text = platform::wide(path);
    for (wchar_t& c : text)
        if (c == L'/') c = L'\\';
    while (text.size() > 3 && text.back() == L'\\') text.pop_back();
    if (text.rfind(L"\\\\?\\", 0) == 0) return text;
    if (text.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + text.substr(2);
    return L"\\\\?\\" + text;
}

// Opens the entry itself, a reparse point as what it is; the folder's identity and date from the handle.
int openHandle(CatalogueFolder::State& state, DWORD flags) {
    state.handle = ::CreateFileW(state.path.c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
    if (state.handle == INVALID_HANDLE_VALUE) return static_cast<int>(::GetLastError());
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(state.handle, &info)) return static_cast<int>(::GetLastError());
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return ERROR_DIRECTORY;
    if ((flags & FILE_FLAG_OPEN_REPARSE_POINT) && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return ERROR_CANT_ACCESS_FILE;
    state.volume = info.dwVolumeSerialNumber;
    state.index = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    state.date = unixSeconds(info.ftLastWriteTime);
    return 0;
}

bool isDots(const WIN32_FIND_DATAW& data) {
    const wchar_t* name = data.cFileName;
    return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

// Hidden on Windows is the attribute (hidden or system), as Explorer hides them; a leading "." is a name
// like any other there.
bool hidden(const WIN32_FIND_DATAW& data) {
    return (data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
}

void fill(const WIN32_FIND_DATAW& data, CatalogueEntry& entry) {
    entry.name = platform::narrow(data.cFileName);
    entry.dangling = false;
    entry.unexamined = false;
    entry.folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // A junction or symbolic link: its text is not read here, and its own size is none.
    entry.link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    entry.linkTarget.clear();
    entry.size = entry.link || entry.folder ? 0 : sizeOf(data.nFileSizeHigh, data.nFileSizeLow);
    entry.mtime = unixSeconds(data.ftLastWriteTime);
}

}  // namespace

CatalogueFolder::CatalogueFolder(CatalogueFolder&& other) noexcept = default;
CatalogueFolder& CatalogueFolder::operator=(CatalogueFolder&& other) noexcept {
    if (this != &other) {
        close();
        state_ = std::move(other.state_);
    }
    return *this;
}
CatalogueFolder::~CatalogueFolder() { close(); }

bool CatalogueFolder::isOpen() const { return state_ && state_->handle != INVALID_HANDLE_VALUE; }

void CatalogueFolder::close() {
    if (isOpen()) {
        ::CloseHandle(state_->handle);
        state_->handle = INVALID_HANDLE_VALUE;
    }
}

CatalogueFolder CatalogueFolder::openNamed(const std::string& path, int& error) {
    CatalogueFolder folder;
    folder.state_ = std::make_unique<State>();
    folder.state_->path = longForm(path);
    error = openHandle(*folder.state_, 0);
    if (error != 0) folder.close();
    return folder;
}

CatalogueFolder CatalogueFolder::openSubfolder(const std::string& name, int& error) const {
    CatalogueFolder folder;
    folder.state_ = std::make_unique<State>();
    folder.state_->path = state_->path + L'\\' + platform::wide(name);
    error = openHandle(*folder.state_, FILE_FLAG_OPEN_REPARSE_POINT);
    if (error != 0) folder.close();
    return folder;
}

std::int64_t CatalogueFolder::date() const { return state_ ? state_->date : 0; }

bool CatalogueFolder::sameFolderAs(const CatalogueFolder& other) const {
    return state_ && other.state_ && state_->volume == other.state_->volume && state_->index == other.state_->index;
}

int CatalogueFolder::read(const CatalogueChoice& choice, std::vector<CatalogueEntry>& entries,
                          HiddenTally& hiddenLeft) const {
    WIN32_FIND_DATAW data{};
    const HANDLE find = ::FindFirstFileExW((state_->path + L"\\*").c_str(), FindExInfoBasic, &data,
                                           FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // An empty drive root has not even "." to find: no entries, not a failure.
        return error == ERROR_FILE_NOT_FOUND ? 0 : static_cast<int>(error);
    }
    CatalogueEntry entry;
    do {
        if (isDots(data)) continue;
        const bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (!choice.hidden && hidden(data)) {
            ++hiddenLeft.entries;
            if (!folder && !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                hiddenLeft.bytes += sizeOf(data.nFileSizeHigh, data.nFileSizeLow);
            continue;
        }
        if (!choice.files && !folder) continue;
        fill(data, entry);
        entries.push_back(entry);
    } while (::FindNextFileW(find, &data));
    const DWORD error = ::GetLastError();
    ::FindClose(find);
    return error == ERROR_NO_MORE_FILES ? 0 : static_cast<int>(error);
}

bool CatalogueFolder::look(const std::string& name, CatalogueEntry& entry) const {
    WIN32_FIND_DATAW data{};
    const HANDLE find = ::FindFirstFileExW((state_->path + L'\\' + platform::wide(name)).c_str(), FindExInfoBasic,
                                           &data, FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return false;
    ::FindClose(find);
    fill(data, entry);
    return true;
}

}  // namespace orv::fsbrowse

namespace orv::fsbrowse {

// Nothing is read ahead here: the walk opens and reads each folder as it comes to it.
struct CatalogueReadAhead::Readers {};

CatalogueReadAhead::CatalogueReadAhead(const std::string&, const CatalogueChoice&,
                                       std::function<void(const std::string& path)>) {}

CatalogueReadAhead::~CatalogueReadAhead() = default;

std::optional<CatalogueFolder> CatalogueReadAhead::take(const std::string&, std::vector<CatalogueEntry>&,
                                                        HiddenTally&, bool& announced) {
    announced = false;
    return std::nullopt;
}

bool CatalogueReadAhead::giveBackDescriptors() { return false; }

// Handles have no limit a walk could meet.
std::size_t foldersToKeepOpen() { return 128; }

}  // namespace orv::fsbrowse

#include <fcntl.h>
#include <io.h>

#include <cerrno>

namespace orv::fsbrowse {

// The file's own entry is opened (FILE_FLAG_OPEN_REPARSE_POINT): a link or junction of that name is refused,
// never followed; the handle becomes a C runtime descriptor, which the archive reader reads.
int CatalogueFolder::openFile(const std::string& name, int& error) const {
    const HANDLE file = ::CreateFileW((state_->path + L'\\' + platform::wide(name)).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = ::GetLastError() == ERROR_ACCESS_DENIED ? EACCES : ENOENT;
        return -1;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        ::CloseHandle(file);
        error = EINVAL;
        return -1;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(file);
        error = EMFILE;
    }
    return fd;
}

}  // namespace orv::fsbrowse
