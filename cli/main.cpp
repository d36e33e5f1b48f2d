#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/Error.h"
#include "app/Platform.h"
#include "cli/MapCommand.h"
#include "cli/Options.h"

int main(int argc, char** argv) {
    using namespace orv::cli;
    using orv::platform::writeText;
    Options options;
    try {
        // Arguments as UTF-8 on every system: on Windows a folder name outside the ANSI code page too.
        options = parseOptions(orv::platform::commandArguments(argc, argv));
    } catch (const UsageError& e) {
        writeText(stderr, std::string("orvista-map: ") + e.what() + "\n\n" + UsageText);
        return 2;
    }
    if (options.help) {
        writeText(stdout, UsageText);
        return 0;
    }
    try {
        runMapCommand(options);
    } catch (const std::exception& e) {
        // The text the window's message box would show.
        writeText(stderr, orv::messageBoxText(e.what()) + "\n");
        return 1;
    }
    return 0;
}
