#include <QApplication>

#include <cstdio>

#include "ui/Startup.h"

int main(int argc, char* argv[]) {
    const int handled = HandleCommandLine(argc, argv);
    if (handled >= 0) return handled;
    if (!displayAvailable(argc, argv)) {
        std::fprintf(stderr, "%s\n", noDisplayMessage().c_str());
        return 1;
    }
    leaveRemovedCurrentFolder();
    // Qt takes its own options (-platform, ...); the program leaves every argument but its own two alone.
    QApplication app(argc, argv);
    return RunProgram(app);
}
