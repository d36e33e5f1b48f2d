#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include "ui/Startup.h"

int main(int argc, char* argv[])
{
    const int handled = HandleCommandLine(argc, argv);
    if (handled >= 0)
        return handled;
    if (!displayAvailable(argc, argv)) {
        std::fprintf(stderr, "%s\n", NoDisplayMessage);
        return 1;
    }
    // Started in a folder that has since been removed: the browsing controls open the current directory,
    // so the program starts in the home folder instead (the root when there is none) rather than failing.
    std::error_code noCurrentDirectory;
    if (std::filesystem::current_path(noCurrentDirectory).empty() || noCurrentDirectory) {
        const char* home = std::getenv("HOME");
        if (!home || ::chdir(home) != 0)
            (void)::chdir("/");
    }
    // Qt takes its own options (-platform, ...); the program leaves every argument but its own two alone.
    QApplication app(argc, argv);
    return RunProgram(app);
}
