#pragma once

class QApplication;

// The windowed run after the application object exists: the application title, the three windows, the
// main window shown, the event loop. Returns the exit code, 0, once the main window has closed; the
// windows are destroyed by then.
int RunProgram(QApplication& app);

// Started in a folder that has since been removed: the browsing controls open the current directory, so
// the program moves to the home folder instead (the root when there is none) rather than failing.
void leaveRemovedCurrentFolder();

// Whether Qt can open windows here: a display is set (X11 or Wayland), or the user chose Qt's platform
// (QT_QPA_PLATFORM, -platform). Without one Qt would abort.
bool displayAvailable(int argc, char** argv);

// What the program says instead of aborting when there is no display.
extern const char* const NoDisplayMessage;
