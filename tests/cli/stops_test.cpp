#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "cli/StopHandling.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using namespace orv::cli;

namespace {

#ifndef _WIN32
// A run given a SIGTERM while its stops are handled, or after that handling ended; each run is a
// child process of its own, since the stop is final. The working folder is `work`.
void stopAndExit(const std::string& work, bool handlingEnded) {
    prepareForStops();
    cleanUpOnStop(work);
    if (handlingEnded) endStopHandling();
    ::kill(::getpid(), SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::exit(fs::exists(work) ? 0 : 3);
}
#endif

}  // namespace

// A stop during the run removes the working folder and ends the process as the signal would have.
TEST(Stops, AStopDuringTheRunRemovesItsFolderAndEndsIt) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows: a stop is a console control event, which a test cannot send to itself alone";
#else
    orvtest::TempFolder dir;
    const std::string work = dir.mkdirs("work");
    EXPECT_EXIT(stopAndExit(work, false), ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_FALSE(fs::exists(work));
#endif
}

// Once main is about to return, the handling of stops has ended: a stop then reaches nothing of it (which
// would otherwise run while the statics it uses are destroyed), and the run ends with its own status.
TEST(Stops, AStopAfterTheHandlingEndedLeavesTheRunToItsOwnEnd) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows: a stop is a console control event, which a test cannot send to itself alone";
#else
    orvtest::TempFolder dir;
    const std::string work = dir.mkdirs("work");
    EXPECT_EXIT(stopAndExit(work, true), ::testing::ExitedWithCode(0), "");
#endif
}
