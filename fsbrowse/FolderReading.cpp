/*
 * Turns one folder reading into the name lists callers ask for, as vectors of their own or as
 * pointers into the reading itself. Each function takes the reading from folderNamesOf and throws
 * its stored error before using the names.
 */
#include "fsbrowse/FolderReading.h"

#include "app/Error.h"
#include "fsbrowse/FolderNames.h"
#include "fsbrowse/Masks.h"

namespace orv::fsbrowse {

std::vector<std::string> readSubfolders(const std::string& folder) {
    const std::shared_ptr<const FolderNames> names = folderNamesOf(folder);
    if (names->error != 0) throw folderError(folder, names->error);
    return names->folders;
}

std::vector<std::string> readFiles(const std::string& folder, const std::string& mask) {
    const std::shared_ptr<const FolderNames> names = folderNamesOf(folder);
    if (names->error != 0) throw folderError(folder, names->error);
    return namesMatching(names->files, mask);
}

std::shared_ptr<const std::vector<std::string>> sharedSubfolders(const std::string& folder) {
    std::shared_ptr<const FolderNames> names = folderNamesOf(folder);
    if (names->error != 0) throw folderError(folder, names->error);
    // Taken before the move below leaves `names` null; the address stays valid because only
    // ownership moves, not the FolderNames object.
    const std::vector<std::string>* folders = &names->folders;
    // The result points at the folder list but owns the whole reading, so the file names stay in
    // memory with it.
    return {std::move(names), folders};
}

std::shared_ptr<const std::vector<std::string>> sharedFiles(const std::string& folder, const std::string& mask) {
    std::shared_ptr<const FolderNames> names = folderNamesOf(folder);
    if (names->error != 0) throw folderError(folder, names->error);
    // "*.*" (and a mask without any pattern) lists every name once, as the reading holds them.
    if (takesEveryNameOnce(mask)) {
        const std::vector<std::string>* files = &names->files;
        return {std::move(names), files};
    }
    // A filtered list is a new vector and does not keep the reading alive.
    return std::make_shared<const std::vector<std::string>>(namesMatching(names->files, mask));
}

}  // namespace orv::fsbrowse
