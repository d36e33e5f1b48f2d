/*
 * Runs a test's function in a forked child that gives up root, and brings its string back through
 * a pipe. The child's exit status tells the outcomes apart: 0 means the piped text is the result,
 * NoSuchUser means the switch of user failed and gives nullopt, and another status or a signal
 * gives DiedMessage.
 */
#include "support/RunAsNobody.h"

#include <cstdio>
#include <exception>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvtest {

namespace {

constexpr int NoSuchUser = 77;

void writeAll(int fd, const std::string& text) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n <= 0) ::_exit(2);
        data += n;
        left -= static_cast<std::size_t>(n);
    }
}

}  // namespace

std::optional<std::string> runAsNobody(const std::function<std::string()>& part) {
    int fds[2];
    if (::pipe(fds) != 0) return DiedMessage;
    // What the parent has buffered must not be written twice, once by the child as well.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return DiedMessage;
    }
    if (child == 0) {
        ::close(fds[0]);
        // The user changes last: after setuid the process has no right left to change its groups.
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(NoSuchUser);
        std::string result;
        try {
            result = part();
        } catch (const std::exception& e) {
            result = std::string("exception: ") + e.what();
        }
        writeAll(fds[1], result);
        std::fflush(nullptr);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string result;
    char buffer[4096];
    // Reads to the end before waitpid: a child with more text than the pipe holds would otherwise
    // block in write and never exit.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == NoSuchUser) return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return DiedMessage;
    return result;
}

}  // namespace orvtest
