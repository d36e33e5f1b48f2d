#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/Error.h"
#include "cli/MapCommand.h"
#include "cli/Options.h"

namespace {

// One line of standard error, "orvista-map: " first. A control character (a line break in a file name)
// is shown as "?", so that each error stays on its own line for the scripts that read them.
void reportError(const std::string& text) {
    std::string line = "orvista-map: " + text;
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    line += '\n';
    std::fputs(line.c_str(), stderr);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace orv::cli;
    Options options;
    try {
        options = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& e) {
        reportError(e.what());
        std::fprintf(stderr, "%s\n", TryHelpText);
        return 2;
    }
    if (options.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s\n", VersionText);
        return 0;
    }
    try {
        runMapCommand(options);
    } catch (const CommandError& e) {
        // The text the window's message box would show, after the folder or file it concerns.
        reportError(e.path() + ": " + orv::messageBoxText(e.what()));
        return 1;
    } catch (const std::exception& e) {
        reportError(orv::messageBoxText(e.what()));
        return 1;
    }
    return 0;
}
