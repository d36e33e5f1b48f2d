#include <QApplication>

#include <cstdio>

#include "ui/Startup.h"

int main(int argc, char* argv[])
{
    if (!displayAvailable(argc, argv)) {
        std::fprintf(stderr, "%s\n", NoDisplayMessage);
        return 1;
    }
    leaveRemovedCurrentFolder();
    // Qt takes its own options (-platform, ...); the program has none and leaves any other argument alone.
    QApplication app(argc, argv);
    return RunProgram(app);
}
