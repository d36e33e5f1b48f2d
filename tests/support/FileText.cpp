/*
 * Reads and writes whole files in binary mode, so that Windows translates no line ends.
 */
#include "support/FileText.h"

#include <fstream>
#include <iterator>

#include "support/SystemForms.h"

namespace orvtest {

std::string readFile(const std::string& path) {
    std::ifstream in(fsPath(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes) {
    // The temporary stream is flushed and closed when this statement ends.
    std::ofstream(fsPath(path), std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace orvtest
