// The command at a low limit of open descriptors (`ulimit -n`), as a user may run it: every road lists
// what it lists without a limit, or fails with the reason, never leaving entries out in silence.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/FileText.h"
#include "support/ProcessRun.h"
#include "support/TempFolder.h"

namespace {

// Runs the built orvista-map with `args` under `ulimit -n limit` (none for 0), on one processor where the
// system lets a test choose: readers and walk then take turns, the order in which the descriptors ran short.
orvtest::ProcessOutcome runWithin(int limit, const std::vector<std::string>& args, const std::string& cwd) {
    std::string script = limit > 0 ? "ulimit -n " + std::to_string(limit) + " || exit 99; " : std::string();
    script += "if command -v taskset >/dev/null; then exec taskset -c 0 \"$@\"; else exec \"$@\"; fi";
    orvtest::ProcessLaunch launch;
    launch.program = "/bin/sh";
    launch.args = {"-c", script, "sh", ORVISTA_MAP_PATH};
    launch.args.insert(launch.args.end(), args.begin(), args.end());
    launch.cwd = cwd;
    return orvtest::runProcess(launch);
}

std::string withoutDigits(std::string text) {
    std::erase_if(text, [](char c) { return c >= '0' && c <= '9'; });
    return text;
}

TEST(DescriptorLimits, EveryRoadListsTheSameAtALowLimit) {
    orvtest::TempFolder dir;
    // Deep chains with files and side folders along them: deeper than the limits leave descriptors.
    for (int top = 0; top < 4; ++top) {
        std::string chain = "t/d" + std::to_string(top);
        for (int level = 0; level < 45; ++level) {
            chain += "/c" + std::to_string(level);
            dir.put(chain + "/f.txt", "f");
            if (level % 9 == 0) dir.put(chain + "/side/g.txt", "g");
        }
    }
    struct Road {
        std::vector<std::string> args;
    } roads[] = {
        {{"-l", "tree-files"}},
        {{"-l", "tree"}},
        {{"--format", "catalogue", "-l", "tree-files"}},
    };
    for (const Road& road : roads) {
        std::vector<std::string> args = road.args;
        args.insert(args.end(), {"-q", "-o", "-", dir.at("t")});
        const orvtest::ProcessOutcome whole = runWithin(0, args, dir.path());
        ASSERT_EQ(whole.status, 0) << whole.err;
        for (const int limit : {20, 32, 64})
            for (int run = 0; run < 6; ++run) {
                SCOPED_TRACE(args[1] + " at " + std::to_string(limit) + ", run " + std::to_string(run));
                const orvtest::ProcessOutcome low = runWithin(limit, args, dir.path());
                if (low.status == 99) GTEST_SKIP() << "the shell cannot lower the limit";
                EXPECT_EQ(low.status, 0) << low.err;
                EXPECT_EQ(low.err, "");
                // The catalogue's page holds the time it was made and the ages against it: compared without
                // digits, which leaves every name and mark in place.
                EXPECT_EQ(withoutDigits(low.out), withoutDigits(whole.out));
            }
    }
}

}  // namespace
