#pragma once

#include <string>

namespace orv {

// "Орвиста" and the version ("Орвиста 2.11"): the taskbar name, the main window's caption, every message box's caption
// and the generator named in line 1 of every page.
extern const char* const ApplicationTitle;

// The folder of the running executable as the system reports its name, with its final separator ("/" on
// Linux; on Windows cut after the last "\" or ":"). Computed at every call.
std::string ProgramFolder();
// ProgramFolder() + "system/". The program uses this folder but never creates it.
std::string SystemFolder();

// Tests only: make ProgramFolder() answer `folder` (which must end with "/") instead of the executable's
// folder; an empty text restores the real one.
void overrideProgramFolderForTests(const std::string& folder);

// The process's current directory, as text without a final separator unless it is a root.
std::string currentDirectory();
// A name made absolute against the current directory at this moment (no other normalisation): bare names
// such as "filetree.txt" land wherever the browsing controls last moved the current directory.
std::string absoluteName(const std::string& name);

}  // namespace orv
