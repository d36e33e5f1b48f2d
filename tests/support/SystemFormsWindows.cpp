/*
 * Answers the tests through the wide Win32 calls, with wide and narrow converting from and to
 * UTF-8 at the edges. ScopedVariable reads the earlier value before it sets the new one, and its
 * destructor passes the saved one to the same setter.
 */
#include "support/SystemForms.h"

#include <windows.h>

#include <cstdlib>
#include <vector>

namespace orvtest {

namespace {

std::wstring wide(const std::string& utf8) {
    // The first call only measures. The length is given, so no terminator is counted: the two
    // bytes of "д" give n = 1.
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), n);
    return text;
}

std::string narrow(const wchar_t* text, int size) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, size, out.data(), n, nullptr, nullptr);
    return out;
}

// The system's environment block and the C runtime's copy of it both: the program reads the first, the
// C library's getenv the second.
void setVariable(const std::string& name, const std::optional<std::string>& value) {
    const std::wstring wname = wide(name);
    // A null pointer removes the variable from the system's block, an empty string from the C
    // runtime's copy, so no value becomes an empty wvalue.
    const std::wstring wvalue = value ? wide(*value) : std::wstring();
    ::SetEnvironmentVariableW(wname.c_str(), value ? wvalue.c_str() : nullptr);
    ::_wputenv_s(wname.c_str(), wvalue.c_str());
}

}  // namespace

std::string systemText(int code) {
    wchar_t buffer[1024];
    // Without arguments to insert, sequences such as %1 must stay as they are. An unknown code
    // gives n = 0 and so an empty text.
    const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                     static_cast<DWORD>(code), 0, buffer, 1024, nullptr);
    std::string text = narrow(buffer, static_cast<int>(n));
    while (!text.empty() && (text.back() == '.' || text.back() == ' ' || text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    return text;
}

bool makeFifo(const std::string&) { return false; }

bool makeSymbolicLink(const std::string& target, const std::string& link) {
    const std::wstring wlink = wide(link), wtarget = wide(target);
    // Windows tells folder links from file links, so the target is looked at first; one that does
    // not exist gets a file link.
    const DWORD targetAttributes = ::GetFileAttributesW(wtarget.c_str());
    DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    if (targetAttributes != INVALID_FILE_ATTRIBUTES && (targetAttributes & FILE_ATTRIBUTE_DIRECTORY))
        flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
    // Wine answers success and makes nothing: the link must be there afterwards.
    if (!::CreateSymbolicLinkW(wlink.c_str(), wtarget.c_str(), flags)) return false;
    // These are the attributes of the link itself, so a link whose target is absent still counts
    // as made.
    const DWORD attributes = ::GetFileAttributesW(wlink.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

ScopedVariable::ScopedVariable(const std::string& name, const std::optional<std::string>& value) : name_(name) {
    const std::wstring wname = wide(name);
    std::vector<wchar_t> buffer(32768);
    const DWORD n = ::GetEnvironmentVariableW(wname.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    // When the buffer is too small the call returns the size it needs, so only a smaller n means
    // that text was copied.
    if (n > 0 && n < buffer.size()) saved_ = narrow(buffer.data(), static_cast<int>(n));
    setVariable(name_, value);
}

ScopedVariable::~ScopedVariable() { setVariable(name_, saved_); }

}  // namespace orvtest
