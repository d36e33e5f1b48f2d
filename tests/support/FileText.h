#pragma once

#include <string>

namespace orvtest {

// A file's bytes as they are on disk; "" when it cannot be read.
std::string readFile(const std::string& path);
// Replaces a file's bytes.
void writeFile(const std::string& path, const std::string& bytes);

}  // namespace orvtest
