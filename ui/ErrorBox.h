#pragma once

#include <functional>
#include <string>

class QWidget;

// The error box every failed operation ends in: the message with the final-period rule as its text, the
// application title as its caption, the error icon and one OK button. It waits for OK.
void showErrorBox(const std::string& message, QWidget* parent = nullptr);

// Tests set this to record the message instead of opening the (blocking) box; empty means the real box.
extern std::function<void(const std::string& message)> ErrorBoxHook;

// Runs one handler's operation. An orv::Error or std::exception stops the operation and shows the error
// box; what the operation changed before stays changed. A handler started by a change the program itself
// made (a command box unticked by another command) runs nested inside that command: its error is kept, not
// shown, and rethrowNestedError() raises it again in the outer command once control is back in program
// code, so that both stop and one box shows it, as when the error had passed straight through.
void runGuarded(const std::function<void()>& operation, QWidget* parent = nullptr);

// True while an operation started by runGuarded is under way (also while it lets the windows repaint):
// work that waits for idle moments holds back then.
bool operationRunning();
// Tells one operation from the next: changes each time an operation starts that runs inside no other.
unsigned long operationNumber();

// Raises the error kept by a nested runGuarded, if any; call it right after a programmatic change that may
// have run a handler (QCheckBox::setChecked).
void rethrowNestedError();
