#pragma once

#include <stdexcept>
#include <string>

namespace orv {

// The one error type of the program. Its message is exactly the text the user sees in the message box
// (before the final-period rule), built where the failure happens, path and system reason included.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// "Cannot create file "<path>". <reason>"; the path is made absolute against the current directory and the
// reason is strerror(err) without trailing blanks, line breaks and periods.
Error cannotCreateFile(const std::string& path, int err);
// "Cannot open file "<path>". <reason>", filled the same way.
Error cannotOpenFile(const std::string& path, int err);
// "Stream write error".
Error streamWriteError();
// The message of the line-by-line write and of entering a folder, chosen by errno:
// ENOENT "File not found"; ENOTDIR, ENAMETOOLONG, EINVAL "Invalid filename"; EMFILE, ENFILE "Too many open
// files"; EACCES, EPERM, EROFS "File access denied"; ENOSPC, EDQUOT "Disk full"; any other "I/O error <errno>".
Error ioError(int err);
// The system's description of err without trailing blanks, line breaks and periods.
std::string systemReason(int err);

// The text the message box shows: "." appended when the message's last character has a higher code than "."
// ("File access denied" gains one, "Disk full." stays as it is).
std::string messageBoxText(const std::string& message);

}  // namespace orv
