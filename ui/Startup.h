#pragma once

#include <string>

class QApplication;

// The windowed run after the application object exists: the application title, the three windows, the
// main window shown, the event loop. Returns the exit code, 0, once the main window has closed; the
// windows are destroyed by then.
int RunProgram(QApplication& app);

// The program's own command line, read before anything else: --version (-V) and --help (-h) print their
// text to standard output and give the exit code 0; Qt's own options (-platform, -style, ...) are left to
// Qt; any other argument is a usage error, said on standard error with the --help hint, exit code 2.
// Returns -1 when the program should go on and open its windows.
int HandleCommandLine(int argc, char** argv);

// The desktop identity: the window icon, the desktop entry's name (which also gives the window class a
// name without the version) and Qt's own dialogs and context menus in Russian, whatever the user's
// locale, since every text of the program is Russian. Called by RunProgram.
void SetUpApplication(QApplication& app);

// The desktop entry's and the metainfo's name, without ".desktop".
extern const char* const DesktopFileName;

// Started in a folder that has since been removed: the browsing controls open the current directory, so
// the program moves to the home folder instead (the root when there is none) rather than failing.
void leaveRemovedCurrentFolder();

// Whether Qt can open windows here: a display is set (X11 or Wayland), or the user chose Qt's platform
// (QT_QPA_PLATFORM, -platform). Without one Qt would abort.
bool displayAvailable(int argc, char** argv);

// What the program says instead of aborting when there is no display.
std::string noDisplayMessage();
