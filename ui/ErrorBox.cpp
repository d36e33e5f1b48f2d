/*
 * Runs operations behind a guard that turns an escaping exception into one message box. A depth
 * counter tells the outermost call from nested ones: a nested call parks its exception in shared
 * state, and the outermost call raises it again. That state is plain globals, so the calls belong
 * on the GUI thread.
 */
#include "ui/ErrorBox.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>
#include <utility>

#include "app/Error.h"
#include "app/Frame.h"
#include "ui/Utf8Text.h"

std::function<void(const std::string& message)> ErrorBoxHook;

namespace {

int guardDepth = 0;
unsigned long operationsStarted = 0;
std::exception_ptr nestedError;

}  // namespace

void showErrorBox(const std::string& message, QWidget* parent) {
    if (ErrorBoxHook) {
        ErrorBoxHook(message);
        return;
    }
    if (!parent) parent = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Critical, utf8ToQString(orv::ApplicationTitle),
                    utf8ToQString(orv::messageBoxText(message)), QMessageBox::Ok, parent);
    // The message names files and folders, which may hold anything; it is text, never markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void runGuarded(const std::function<void()>& operation, QWidget* parent) {
    if (guardDepth > 0) {
        // Qt's signal machinery must not be unwound by an exception: keep it for rethrowNestedError().
        try {
            operation();
        } catch (...) {
            // The first nested error wins; later ones are dropped while it is still parked.
            if (!nestedError) nestedError = std::current_exception();
        }
        return;
    }
    ++guardDepth;
    ++operationsStarted;
    std::string message;
    bool failed = false;
    try {
        operation();
        // Inside the try, so that a parked error the operation did not raise itself still reaches
        // the handlers below.
        rethrowNestedError();
    } catch (const std::exception& e) {
        failed = true;
        message = e.what();
    } catch (...) {
        failed = true;
        message = "Unknown error";
    }
    nestedError = nullptr;
    --guardDepth;
    // The box spins its own event loop, so the depth is lowered first: a handler run while it is
    // open counts as a new outermost operation.
    if (failed) showErrorBox(message, parent);
}

bool operationRunning() { return guardDepth > 0; }

unsigned long operationNumber() { return operationsStarted; }

void rethrowNestedError() {
    if (nestedError) std::rethrow_exception(std::exchange(nestedError, nullptr));
}
