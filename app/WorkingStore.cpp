/*
 * Puts the working lists in files and settles which folder holds them. FolderStore builds each
 * path from the folder it asks for at that moment and passes the work to the text list functions.
 * WorkingStore's default bodies route names and peeks through the virtual list calls, so a store
 * need supply just those. PrivateFolder ties a temporary folder to an object's lifetime.
 */
#include "app/WorkingStore.h"

#include "app/Error.h"
#include "app/FileSystem.h"
#include "app/Frame.h"
#include "app/NameForm.h"
#include "app/Platform.h"
#include "app/TextList.h"

namespace orv {

FolderStore::FolderStore(std::function<std::string()> folder) : folder_(std::move(folder)) {}

// The lambda holds its own copy, so the caller's string may go away.
FolderStore::FolderStore(const std::string& folder) : folder_([folder] { return folder; }) {}

std::string FolderStore::programListFile() const { return folder() + "filetree.txt"; }

std::string FolderStore::folderListFile(const std::string& number) const {
    return folder() + "system/" + number + ".txt";
}

std::string FolderStore::structureCopyFile() const { return folder() + "system/filetree.txt"; }

void FolderStore::writeProgramList(std::string_view viewText) { writeWholeText(programListFile(), viewText); }

void FolderStore::writeFolderList(const std::string& number, const std::vector<std::string>& entries) {
    writeEntriesInPlace(folderListFile(number), entries);
}

std::string FolderStore::readFolderList(const std::string& number) { return readWholeText(folderListFile(number)); }

void FolderStore::writeStructureCopy(std::string_view viewText) { writeWholeText(structureCopyFile(), viewText); }

void WorkingStore::writeFolderNames(const std::string& number, const std::vector<std::string>& names) {
    std::vector<std::string> lines;
    lines.reserve(names.size());
    for (const std::string& name : names) lines.push_back(nameToLine(name));
    writeFolderList(number, lines);
}

// The view points into `storage`, so it lasts just as long as the caller leaves that string alone.
std::string_view WorkingStore::peekFolderList(const std::string& number, std::string& storage) {
    storage = readFolderList(number);
    return storage;
}

std::string userStateFolder() { return platform::userStateFolder(); }

std::string windowsWorkingFolder() {
    const std::string program = ProgramFolder();
    // Both are tested because lists are written in the folder itself as well as in "system/".
    if (isWritableFolder(program) && isWritableFolder(program + "system/")) return program;
    const std::string user = userStateFolder();
    if (user.empty()) return program;
    // A folder that cannot be made is still named: the operations' errors then say where they wanted to write.
    makeFolders(user + "system/");
    return user;
}

PrivateFolder::PrivateFolder(const std::string& prefix) : path_(makePrivateFolder(prefix)) {
    if (!makeFolders(path_ + "system/")) {
        // Read before removeTree, whose own system calls could replace the error.
        const int err = platform::lastError();
        // A constructor that throws never gets its destructor run, so the folder is removed here.
        removeTree(path_);
        throw cannotCreateFile(path_ + "system/", err);
    }
}

PrivateFolder::~PrivateFolder() { removeTree(path_); }

}  // namespace orv
