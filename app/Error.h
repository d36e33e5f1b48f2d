#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace orv {

// The one error type of the program. Its message is exactly the text the user sees in the message box
// (before the final-period rule), built where the failure happens, path and system reason included.
// Where the failure has a reason of the system's own ("Permission denied"), it is kept apart as well: a
// command-line tool says the path and that reason, as cp and find do, where the window shows the message.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message, std::string reason = {})
        : std::runtime_error(message), reason_(std::move(reason)) {}
    // The system's reason alone, without a final period; empty when the message is the program's own.
    const std::string& reason() const { return reason_; }

private:
    std::string reason_;
};

// An error about one folder whose message does not name it (entering or reading the folder): the message is
// what the message box shows, and the folder is kept beside it for those who name it, as the command's error
// line does.
class FolderError : public Error {
public:
    FolderError(std::string folder, const Error& error, int code = 0)
        : Error(error), folder_(std::move(folder)), code_(code) {}
    const std::string& folder() const { return folder_; }
    // The system's code of the failure, where it came from one; 0 otherwise.
    int code() const { return code_; }

private:
    std::string folder_;
    int code_ = 0;
};

// "Cannot create file "<path>". <reason>"; the path is made absolute against the current directory and the
// reason is the system's description of the error code (errno on POSIX, GetLastError() on Windows) without
// trailing blanks, line breaks and periods. The reason is the error's reason() too.
Error cannotCreateFile(const std::string& path, int err);
// "Cannot open file "<path>". <reason>", filled the same way.
Error cannotOpenFile(const std::string& path, int err);
// The same two messages with a reason of the program's own in place of the system's.
Error cannotCreateFile(const std::string& path, const std::string& reason);
Error cannotOpenFile(const std::string& path, const std::string& reason);
// The reason given for a name that stands for a FIFO, device or socket where a file was expected.
extern const char* const NotARegularFile;
// "Stream write error", with the system's reason of `err` (none when it is 0) as the error's reason(): the
// windows show the message as it is, the command says the reason after the file's path.
Error streamWriteError(int err = 0);
// "Stream read error": a file that opened but could not be read to its end.
Error streamReadError();
// The message of the line-by-line write and of entering a folder, chosen by the system's error code
// (platform::inOutCode): on POSIX ENOENT "File not found"; ENOTDIR, ENAMETOOLONG, EINVAL "Invalid filename";
// EMFILE, ENFILE "Too many open files"; EACCES, EPERM, EROFS "File access denied"; ENOSPC, EDQUOT "Disk
// full"; on Windows the codes 2 to 5 are the class library's own and a full disk is "Disk full"; any other
// code gives "I/O error <code>". The system's own description is its reason().
Error ioError(int err);
// The class library's message for its own I/O error code: 2 "File not found", 3 "Invalid filename", 4 "Too
// many open files", 5 "File access denied", 100 "Read beyond end of file", 101 "Disk full", 106 "Invalid
// numeric input", any other "I/O error <code>". ioError maps the system's codes onto these.
Error inOutError(int code);
// The system's description of an error code without trailing blanks, line breaks and periods.
std::string systemReason(int err);

// The text the message box shows: "." appended when the message's last character has a higher code than "."
// ("File access denied" gains one, "Disk full." stays as it is).
std::string messageBoxText(const std::string& message);

}  // namespace orv
