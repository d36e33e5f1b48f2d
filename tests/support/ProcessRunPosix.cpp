/*
 * Runs a program through fork and exec with its output caught in two files. The constructor forks;
 * the child sets up its user, environment, directory and output, then becomes the program. The
 * parent keeps the pid, which finish() polls and signal() uses, and the destructor kills a child
 * that was not finished.
 */
#include "support/ProcessRun.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "support/FileText.h"
#include "support/TempFolder.h"

namespace orvtest {

struct RunningProcess::State {
    pid_t pid = -1;
};

RunningProcess::RunningProcess(const ProcessLaunch& launch, const std::string& captureFolder)
    : state_(new State), out_(captureFolder + "/out"), err_(captureFolder + "/err") {
    state_->pid = fork();
    // The parent, or a failed fork (-1), leaves here. What follows runs in the child, which ends
    // with _exit so that the parent's exit handlers and buffered output do not run twice.
    if (state_->pid != 0) return;
    // The groups go first: after setuid the process would no longer have the right to change them.
    if (launch.asNobody && geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
        _exit(125);
    if (launch.tmpdir) {
        if (launch.tmpdir->empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", launch.tmpdir->c_str(), 1);
    }
    if (chdir(launch.cwd.c_str()) != 0) _exit(126);
    if (launch.cwdGone && rmdir(launch.cwd.c_str()) != 0) _exit(126);
    // Readable and writable by the user the program runs as, who may be another.
    const int o = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int e = open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (o < 0 || e < 0) _exit(126);
    dup2(o, STDOUT_FILENO);
    dup2(e, STDERR_FILENO);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(launch.program.c_str()));
    for (const std::string& arg : launch.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(launch.program.c_str(), argv.data());
    _exit(127);
}

RunningProcess::~RunningProcess() {
    if (state_->pid > 0) {
        kill(state_->pid, SIGKILL);
        waitpid(state_->pid, nullptr, 0);
    }
    delete state_;
}

ProcessOutcome RunningProcess::finish(int seconds) {
    ProcessOutcome outcome;
    if (state_->pid < 0) return outcome;
    int status = 0;
    for (int waited = 0;; ++waited) {
        if (waitpid(state_->pid, &status, WNOHANG) == state_->pid) break;
        // With a sleep of 50 ms a round, 20 rounds make a second: 60 seconds give up at round
        // 1200.
        if (waited >= seconds * 20) {
            kill(state_->pid, SIGKILL);
            waitpid(state_->pid, &status, 0);
            state_->pid = -1;
            outcome.status = -2;
            outcome.err = readFile(err_);
            return outcome;
        }
        usleep(50000);
    }
    // Once reaped, the pid may be given to another process, so it is forgotten before signal() or
    // the destructor could use it.
    state_->pid = -1;
    // An exit with 3 gives 3; an end by SIGKILL (9) gives 1009.
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : (WIFSIGNALED(status) ? 1000 + WTERMSIG(status) : -1);
    outcome.out = readFile(out_);
    outcome.err = readFile(err_);
    return outcome;
}

void RunningProcess::signal(int number) {
    if (state_->pid > 0) kill(state_->pid, number);
}

ProcessOutcome runProcess(const ProcessLaunch& launch, int seconds) {
    TempFolder capture;
    // Another user's program writes its output here too.
    chmod(capture.path().c_str(), 0777);
    return RunningProcess(launch, capture.path()).finish(seconds);
}

}  // namespace orvtest
