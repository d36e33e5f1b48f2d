#pragma once

#include <string>

namespace orv::fsbrowse {

// Mount points in /proc/self/mountinfo escape blanks, tabs, new lines and backslashes as "\ooo": the text
// turned back into the path's bytes.
std::string unescapeMountPath(const std::string& text);

}  // namespace orv::fsbrowse
