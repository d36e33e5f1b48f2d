#include <QApplication>

#include <cstdio>
#include <filesystem>

#include "app/Platform.h"
#include "ui/Startup.h"

int main(int argc, char* argv[])
{
    if (!displayAvailable(argc, argv)) {
        std::fprintf(stderr, "%s\n", NoDisplayMessage);
        return 1;
    }
    // Started in a folder that has since been removed: the browsing controls open the current directory,
    // so the program starts in the home folder instead (the root when there is none) rather than failing.
    std::error_code noCurrentDirectory;
    if (std::filesystem::current_path(noCurrentDirectory).empty() || noCurrentDirectory) {
        const std::string home = orv::platform::homeFolder();
        if (home.empty() || orv::platform::changeDirectory(home) != 0)
            orv::platform::changeDirectory(orv::platform::firstRoot());
    }
    // Qt takes its own options (-platform, ...); the program has none and leaves any other argument alone.
    QApplication app(argc, argv);
    return RunProgram(app);
}
