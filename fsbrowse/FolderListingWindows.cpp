// Windows: FindFirstFileExW and FindNextFileW through the wide API. Hidden and system entries are left out
// by their attributes, as the system's own browsing does; a name beginning with "." is an ordinary name here.

#include "fsbrowse/FolderListing.h"

#include <windows.h>

#include "app/WideText.h"
#include "fsbrowse/Names.h"

namespace orv::fsbrowse {

namespace {

// The folder's volume and file index: what GetFileInformationByHandle reports for the folder itself (st_ino
// is always 0 on Windows, so the identity must come from here).
int identityOf(const std::wstring& folder, FolderIdentity& identity) {
    const HANDLE handle =
        ::CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return static_cast<int>(::GetLastError());
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(handle, &info) != 0;
    const int error = known ? 0 : static_cast<int>(::GetLastError());
    ::CloseHandle(handle);
    if (known)
        identity = {info.dwVolumeSerialNumber,
                    (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    return error;
}

}  // namespace

Listing readListing(const std::string& folder) {
    Listing listing;
    std::wstring path = platform::wide(folder);
    if (path.empty() || (path.back() != L'\\' && path.back() != L'/')) path += L'\\';
    WIN32_FIND_DATAW data{};
    const HANDLE find = ::FindFirstFileExW((path + L'*').c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                           nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // An empty drive root has not even "." to find: no entries, not a failure.
        if (error != ERROR_FILE_NOT_FOUND) {
            listing.error = static_cast<int>(error);
            return listing;
        }
    } else {
        do {
            const wchar_t* name = data.cFileName;
            if (name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0))) continue;
            if (data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                listing.folders.push_back(platform::narrow(name));
            else if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE))
                listing.files.push_back(platform::narrow(name));
        } while (::FindNextFileW(find, &data));
        ::FindClose(find);
    }
    listing.identityError = identityOf(path, listing.identity);
    sortNames(listing.folders);
    sortNames(listing.files);
    return listing;
}

}  // namespace orv::fsbrowse
