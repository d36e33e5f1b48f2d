#pragma once

class QWidget;

// When a window's WindowActivate is the window becoming the program's active window, the moment its
// activation handler runs: when it is first shown, and when the user comes to it from another of the
// program's windows. Coming back to it from one of its own dialogs or message boxes (the colour dialog, the
// error box) or from another application is no activation: the program's active window has not changed.
//
// One watcher over the whole application follows which of the program's windows (plain top-level windows,
// not dialogs) was activated last; a hidden window stops being it.
namespace FormActivation {

// Starts the watcher; windows call it while they are built, before any of them can be activated.
void install();

// How many times the program's active window has changed so far: a window that remembers the figure can
// tell later whether its own activation is the very next change.
unsigned long activationCount();

// Call from the window's event() on QEvent::WindowActivate: true when this activation makes the window the
// program's active window, so that its activation handler is to run.
bool isNewActivation(QWidget* window);

// A window that is already the program's active window, shown and not minimised, is only raised: no
// activation follows, and the caller shows nothing. True when that was so.
bool raiseIfActive(QWidget* window);

// Shows the window, restores it if the user minimised it, brings it forward and asks for it to be activated.
void bringForward(QWidget* window);

// Brings the window forward as bringForward() does, then waits a short while for the window system to
// activate it (the activation handler then runs from the event). Returns false when no activation came:
// without a window manager nothing activates by itself.
bool showAndWaitForActivation(QWidget* window, int timeoutMs = 500);

}  // namespace FormActivation
