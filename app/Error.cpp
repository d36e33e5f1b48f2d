/*
 * Builds the program's errors from system codes, class-library codes or fixed texts. The file
 * errors end in the overloads taking a reason text, so the same words close the message and stand
 * alone as reason(). System descriptions pass through systemReason, which strips the final period
 * that messageBoxText may add again.
 */
#include "app/Error.h"

#include "app/Frame.h"
#include "app/Platform.h"

namespace orv {

namespace {

std::string fileMessage(const char* what, const std::string& path, const std::string& reason) {
    return std::string(what) + " \"" + absoluteName(path) + "\". " + reason;
}

}  // namespace

const char* const NotARegularFile = "Not a regular file";

Error cannotCreateFile(const std::string& path, int err) { return cannotCreateFile(path, systemReason(err)); }

Error cannotOpenFile(const std::string& path, int err) { return cannotOpenFile(path, systemReason(err)); }

Error cannotCreateFile(const std::string& path, const std::string& reason) {
    return Error(fileMessage("Cannot create file", path, reason), reason);
}

Error cannotOpenFile(const std::string& path, const std::string& reason) {
    return Error(fileMessage("Cannot open file", path, reason), reason);
}

// Zero means there is no system code, so no description is looked up and reason() stays empty.
Error streamWriteError(int err) { return Error("Stream write error", err != 0 ? systemReason(err) : std::string()); }

Error streamReadError() { return Error("Stream read error"); }

Error inOutError(int code) {
    switch (code) {
    case 2: return Error("File not found");
    case 3: return Error("Invalid filename");
    case 4: return Error("Too many open files");
    case 5: return Error("File access denied");
    case 100: return Error("Read beyond end of file");
    case 101: return Error("Disk full");
    case 106: return Error("Invalid numeric input");
    default: return Error("I/O error " + std::to_string(code));
    }
}

Error ioError(int err) {
    // A system code without a class-library code is shown by its own number: passing it through
    // inOutError would let ENETDOWN (100) read "Read beyond end of file".
    const int code = platform::inOutCode(err);
    // Only the text of inOutError's result is reused: that error has an empty reason(), so a new
    // one is built to carry the system's.
    return Error(code != 0 ? inOutError(code).what() : "I/O error " + std::to_string(err), systemReason(err));
}

std::string systemReason(int err) {
    std::string reason = platform::systemMessage(err);
    // Strips a mixed tail one character at a time: "Denied.\r\n" loses "\n", "\r", then ".". The
    // empty test keeps back() valid.
    while (!reason.empty()) {
        const char c = reason.back();
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '.') break;
        reason.pop_back();
    }
    return reason;
}

std::string messageBoxText(const std::string& message) {
    // Compared unsigned, so a UTF-8 byte of 0x80 or above counts as higher than "." even where
    // char is signed; ")" (0x29) is lower and gains no period.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
        return message + ".";
    return message;
}

}  // namespace orv
