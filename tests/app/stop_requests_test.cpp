#include <gtest/gtest.h>

#include <csignal>
#include <ctime>

#include <sys/wait.h>
#include <unistd.h>

#include "app/Platform.h"

namespace {

void pauseFor(long millis) {
    struct timespec left {millis / 1000, (millis % 1000) * 1000000L};
    while (::nanosleep(&left, &left) != 0) {
    }
}

}  // namespace

// `timeout` sends its stop to the program and then to the program's process group: the program receives it
// twice, often the second while it answers the first. Both are one request, which the windows answer by
// closing and removing their working folder; killed by the second, they would leave the folder behind.
// The same request asked again later ends the process at once.
TEST(StopRequests, OneStopSentTwiceAtOnceIsOneRequestAndOneSentLaterEndsTheProcess) {
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        const int requests = orv::platform::watchStopRequests();
        if (requests < 0) ::_exit(2);
        // Sent to itself, each is taken before kill() returns.
        ::kill(::getpid(), SIGTERM);
        ::kill(::getpid(), SIGTERM);
        char byte = 0;
        const bool requested = ::read(requests, &byte, 1) == 1;
        (void)!::write(report[1], requested ? "R" : "-", 1);
        pauseFor(1500);
        ::kill(::getpid(), SIGTERM);
        pauseFor(1000);
        ::_exit(3);
    }
    ::close(report[1]);
    char seen = 0;
    const bool reported = ::read(report[0], &seen, 1) == 1;
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(reported) << "the two stops at once ended the process";
    EXPECT_EQ(seen, 'R');
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}
