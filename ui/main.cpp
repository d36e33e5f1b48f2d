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
    // Qt takes its own options (-platform, ...), the only ones HandleCommandLine leaves to it.
    QApplication app(argc, argv);
    return RunProgram(app);
}
