#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/Error.h"
#include "cli/MapCommand.h"
#include "cli/Options.h"

int main(int argc, char** argv) {
    using namespace orv::cli;
    Options options;
    try {
        options = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& e) {
        std::fprintf(stderr, "orvista-map: %s\n\n%s", e.what(), UsageText);
        return 2;
    }
    if (options.help) {
        std::fputs(UsageText, stdout);
        return 0;
    }
    try {
        runMapCommand(options);
    } catch (const std::exception& e) {
        // The text the window's message box would show.
        std::fprintf(stderr, "%s\n", orv::messageBoxText(e.what()).c_str());
        return 1;
    }
    return 0;
}
