#include "ui/FormActivation.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QWidget>

namespace {

bool isProgramWindow(const QWidget* w) {
    return w && w->isWindow() && w->windowType() == Qt::Window && !qobject_cast<const QDialog*>(w);
}

// Sees every WindowActivate and Hide of the application before the window itself does.
class Watcher : public QObject {
public:
    explicit Watcher(QObject* parent) : QObject(parent) {}

    QPointer<QWidget> current;
    QPointer<QWidget> lastActivated;
    bool lastWasNew = false;
    unsigned long newActivations = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::WindowActivate && type != QEvent::Hide) return false;
        if (!watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!isProgramWindow(w)) return false;
        if (type == QEvent::WindowActivate) {
            lastActivated = w;
            lastWasNew = current != w;
            if (lastWasNew) ++newActivations;
            current = w;
        } else if (!event->spontaneous() && current == w) {
            // hide() or close(); a minimised window (a spontaneous hide) is still the active one
            current = nullptr;
        }
        return false;
    }
};

Watcher* watcher() {
    static QPointer<Watcher> instance;
    if (!instance) {
        instance = new Watcher(qApp);
        qApp->installEventFilter(instance);
    }
    return instance;
}

}  // namespace

namespace FormActivation {

void install() { watcher(); }

unsigned long activationCount() { return watcher()->newActivations; }

bool isNewActivation(QWidget* window) {
    Watcher* w = watcher();
    if (w->lastActivated != window) return true;  // the watcher came too late to see it: the window's first activation
    return w->lastWasNew;
}

bool raiseIfActive(QWidget* window) {
    // The application's own active window, not isActiveWindow(): that one also asks the window system, which
    // on Windows already names the window while the activation that made it so still waits in the queue;
    // the activation handler then runs after the caller's page turn and undoes it.
    if (!window->isVisible() || QApplication::activeWindow() != window || window->isMinimized()) return false;
    window->raise();
    return true;
}

void bringForward(QWidget* window) {
    // Raised and activated while minimised, a window would stay out of sight: the command that shows it
    // would seem to do nothing.
    if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

bool showAndWaitForActivation(QWidget* window, int timeoutMs) {
    install();
    bringForward(window);
    QElapsedTimer waited;
    waited.start();
    while (!window->isActiveWindow() && waited.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!window->isActiveWindow()) QThread::msleep(2);
    }
    return window->isActiveWindow();
}

}  // namespace FormActivation
