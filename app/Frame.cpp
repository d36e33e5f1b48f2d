#include "app/Frame.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

namespace orv {

const char* const ApplicationTitle = "Орвиста 2.11";

namespace {

std::string& programFolderOverride()
{
    static std::string folder;
    return folder;
}

// The running executable's full name as the system reports it for this process, never from the command line.
std::string executableName()
{
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            break;
        if (static_cast<std::size_t>(n) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

}  // namespace

std::string ProgramFolder()
{
    if (!programFolderOverride().empty())
        return programFolderOverride();
    // Cutting after the last "/" keeps the folder also when the file was replaced while running and the
    // system reports its name with " (deleted)" after it.
    const std::string exe = executableName();
    const std::size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

std::string SystemFolder() { return ProgramFolder() + "system/"; }

void overrideProgramFolderForTests(const std::string& folder) { programFolderOverride() = folder; }

std::string currentDirectory()
{
    std::vector<char> buffer(4096);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr)
            return std::string(buffer.data());
        if (errno != ERANGE)
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

std::string absoluteName(const std::string& name)
{
    if (!name.empty() && name.front() == '/')
        return name;
    const std::string dir = currentDirectory();
    if (dir.empty())  // the current directory is gone: the name is all there is
        return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

}  // namespace orv
