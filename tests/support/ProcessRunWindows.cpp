/*
 * Runs a program through CreateProcessW with its output caught in two files. The constructor
 * builds the command line and, where asked, an environment block, then keeps only the process
 * handle. finish() waits on that handle, reads the files and clears it; the destructor ends a
 * process whose handle is still set.
 */
#include "support/ProcessRun.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "app/WideText.h"
#include "support/TempFolder.h"

namespace orvtest {

namespace {

using orv::platform::wide;

// One argument as the C runtime's command-line parsing (and CommandLineToArgvW) reads it back: in quotes,
// a quote escaped by a backslash, and the backslashes before a quote doubled.
std::wstring quoted(const std::wstring& argument) {
    // Backslashes are held back and counted until the next character shows whether they stand
    // before a quote.
    std::wstring text = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // One backslash and a quote become three backslashes and the quote: two read back as one,
        // the third escapes the quote. Before any other character the count stays as it was.
        text.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        text += c;
    }
    text.append(2 * backslashes, L'\\');
    return text + L"\"";
}

// This process's environment with TMP and TEMP set to `folder`, or taken out when it is "".
std::wstring environmentWithTemporaryFolder(const std::string& folder) {
    // The block is a run of entries, each ended by a null, with one more null after the last.
    std::wstring block;
    wchar_t* strings = ::GetEnvironmentStringsW();
    for (const wchar_t* entry = strings; *entry; entry += std::wcslen(entry) + 1) {
        const std::wstring text(entry);
        // Variable names have no case on Windows, so "Temp=" is dropped as well.
        if (_wcsnicmp(entry, L"TMP=", 4) == 0 || _wcsnicmp(entry, L"TEMP=", 5) == 0) continue;
        block += text + L'\0';
    }
    ::FreeEnvironmentStringsW(strings);
    if (!folder.empty()) {
        block += L"TMP=" + wide(folder) + L'\0';
        block += L"TEMP=" + wide(folder) + L'\0';
    }
    return block + L'\0';
}

// Opens by the wide path, so that a folder name outside the ANSI code page still works; a file
// that cannot be opened gives "".
std::string bytesOf(const std::string& path) {
    std::string bytes;
    if (std::FILE* file = ::_wfopen(wide(path).c_str(), L"rb")) {
        char buffer[65536];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
        std::fclose(file);
    }
    return bytes;
}

// The handle must be inheritable to serve as the child's output. The share modes let others read,
// write or delete the file while it is open.
HANDLE inheritableFile(const std::string& path) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return ::CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

// A null handle means that there is no process to wait for, end or close: it never started, or
// finish() has run.
struct RunningProcess::State {
    HANDLE process = nullptr;
};

RunningProcess::RunningProcess(const ProcessLaunch& launch, const std::string& captureFolder)
    : state_(new State), out_(captureFolder + "\\out"), err_(captureFolder + "\\err") {
    std::wstring commandLine = quoted(wide(launch.program));
    for (const std::string& arg : launch.args) commandLine += L" " + quoted(wide(arg));
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    // NUL as standard input gives the program an immediate end of file instead of the test's own
    // console.
    const HANDLE in =
        ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    const HANDLE out = inheritableFile(out_), err = inheritableFile(err_);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    std::wstring environment;
    // Left empty, the string makes the child inherit this process's environment. With tmpdir "" it
    // still holds at least the closing null, so the block without TMP and TEMP is passed.
    if (launch.tmpdir) environment = environmentWithTemporaryFolder(*launch.tmpdir);
    const std::wstring cwd = wide(launch.cwd);
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, hence the modifiable buffer. Handle
    // inheritance must be on for the three standard handles to reach the child.
    if (out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
        ::CreateProcessW(wide(launch.program).c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                         CREATE_UNICODE_ENVIRONMENT, environment.empty() ? nullptr : environment.data(),
                         cwd.empty() ? nullptr : cwd.c_str(), &startup, &process)) {
        ::CloseHandle(process.hThread);
        state_->process = process.hProcess;
    }
    // Closed here at once, so that a program started next inherits none of this one's files.
    for (HANDLE h : {in, out, err})
        if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
}

RunningProcess::~RunningProcess() {
    if (state_->process) {
        ::TerminateProcess(state_->process, 1);
        ::WaitForSingleObject(state_->process, INFINITE);
        ::CloseHandle(state_->process);
    }
    delete state_;
}

ProcessOutcome RunningProcess::finish(int seconds) {
    ProcessOutcome outcome;
    if (!state_->process) return outcome;
    // The wait is in milliseconds: 60 seconds become 60000.
    if (::WaitForSingleObject(state_->process, static_cast<DWORD>(seconds) * 1000) != WAIT_OBJECT_0) {
        ::TerminateProcess(state_->process, 1);
        ::WaitForSingleObject(state_->process, INFINITE);
        outcome.status = -2;
    } else {
        DWORD code = 0;
        ::GetExitCodeProcess(state_->process, &code);
        // A process ended by signal(9) reports 1009 here, the same number as on POSIX.
        outcome.status = static_cast<int>(code);
        outcome.out = bytesOf(out_);
    }
    ::CloseHandle(state_->process);
    // Cleared so that the destructor does not end and close the same handle again.
    state_->process = nullptr;
    outcome.err = bytesOf(err_);
    return outcome;
}

void RunningProcess::signal(int number) {
    // The handle stays open, so finish() can still collect the exit code and the output.
    if (state_->process) ::TerminateProcess(state_->process, static_cast<UINT>(1000 + number));
}

ProcessOutcome runProcess(const ProcessLaunch& launch, int seconds) {
    TempFolder capture;
    // The temporary RunningProcess is destroyed at the end of this statement, before `capture`, so
    // the folder outlives it.
    return RunningProcess(launch, capture.path()).finish(seconds);
}

}  // namespace orvtest
