/*
 * Answers folder questions through the platform layer, with a test override taking precedence over
 * the executable's own folder.
 */
#include "app/Frame.h"

#include "app/Platform.h"
#include "app/Version.h"

namespace orv {

const char* const ApplicationTitle = "Орвиста " ORVISTA_VERSION;

namespace {

// Built on the first call, so it is ready even during another file's static initialisation.
std::string& programFolderOverride() {
    static std::string folder;
    return folder;
}

}  // namespace

std::string ProgramFolder() {
    if (!programFolderOverride().empty()) return programFolderOverride();
    return platform::folderOfFile(platform::executableFile());
}

std::string SystemFolder() { return ProgramFolder() + "system/"; }

void overrideProgramFolderForTests(const std::string& folder) { programFolderOverride() = folder; }

std::string currentDirectory() { return platform::currentDirectory(); }

// On POSIX, from "/a", "b.txt" gives "/a/b.txt", while "/b.txt" stays as it is.
std::string absoluteName(const std::string& name) {
    return platform::isAbsolute(name) ? name : platform::againstCurrentDirectory(name);
}

}  // namespace orv
