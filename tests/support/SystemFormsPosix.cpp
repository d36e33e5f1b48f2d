/*
 * Answers the tests through plain C library calls, a refused FIFO or link coming back as false.
 * ScopedVariable saves the old value before setting the new one, and its destructor hands the
 * saved one to the same setter.
 */
#include "support/SystemForms.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace orvtest {

std::string systemText(int code) {
    std::string text = std::strerror(code);
    while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
    return text;
}

bool makeFifo(const std::string& path) { return ::mkfifo(path.c_str(), 0644) == 0; }

bool makeSymbolicLink(const std::string& target, const std::string& link) {
    return ::symlink(target.c_str(), link.c_str()) == 0;
}

namespace {

void setVariable(const std::string& name, const std::optional<std::string>& value) {
    if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name.c_str());
}

}  // namespace

ScopedVariable::ScopedVariable(const std::string& name, const std::optional<std::string>& value) : name_(name) {
    // Copied before the set, since setenv may change what getenv points to. A variable that was
    // not set leaves saved_ without a value, so the destructor removes it.
    if (const char* old = std::getenv(name.c_str())) saved_ = old;
    setVariable(name_, value);
}

ScopedVariable::~ScopedVariable() { setVariable(name_, saved_); }

}  // namespace orvtest
