#pragma once

#include <functional>
#include <string>

namespace orvtest {

// What a test compares when it expects no error: no message of the program reads so.
inline const char* const NoError = "(no error)";

// The message of the orv::Error that `operation` throws; NoError when it throws none. Any other exception
// passes through.
std::string messageOf(const std::function<void()>& operation);

}  // namespace orvtest
