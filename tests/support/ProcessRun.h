#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvtest {

// A program started as its user would start it, its standard output and error caught in files: on POSIX
// fork and exec, on Windows CreateProcessW with the arguments on the wide command line, so that a name
// outside the ANSI code page reaches it whole (ProcessRunPosix.cpp, ProcessRunWindows.cpp). Texts are UTF-8.
struct ProcessLaunch {
    std::string program;
    std::vector<std::string> args;
    std::string cwd;  // the current directory it starts in
    // The temporary folder it is given (TMPDIR on POSIX, TMP and TEMP on Windows): unchanged when empty
    // optional, unset when "".
    std::optional<std::string> tmpdir;
    // POSIX only: run as "nobody" when the test runs as root (RunAsNobody.h tells why).
    bool asNobody = false;
    // POSIX only: the current directory is removed just before the program starts.
    bool cwdGone = false;
};

struct ProcessOutcome {
    // The exit status; 1000 + the signal for one a signal ended; -2 for one still running when its time ran
    // out (a hang), which is then ended; -1 when it could not be started.
    int status = -1;
    std::string out, err;
};

// A program running in the background. Its output goes to "out" and "err" in `captureFolder`, which must
// outlive it.
class RunningProcess {
public:
    RunningProcess(const ProcessLaunch& launch, const std::string& captureFolder);
    ~RunningProcess();
    RunningProcess(const RunningProcess&) = delete;
    RunningProcess& operator=(const RunningProcess&) = delete;

    // Waits for the end, at most `seconds`.
    ProcessOutcome finish(int seconds = 60);
    // POSIX: sends the signal. Windows has no signals: ends the process with exit code 1000 + signal.
    void signal(int number);

private:
    struct State;
    State* state_;
    std::string out_, err_;
};

// Runs a program to its end, at most `seconds`.
ProcessOutcome runProcess(const ProcessLaunch& launch, int seconds = 60);

}  // namespace orvtest
