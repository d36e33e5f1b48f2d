#include "support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace orvtest {

TempFolder::TempFolder()
{
    std::string pattern = (fs::temp_directory_path() / "orvista-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder under " + fs::temp_directory_path().string());
    path_ = fs::canonical(pattern).string();
    ::chmod(path_.c_str(), 0755);
}

TempFolder::~TempFolder()
{
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (!it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

std::string TempFolder::at(const std::string& relative) const
{
    return relative.empty() ? path_ : path_ + "/" + relative;
}

std::string TempFolder::mkdirs(const std::string& relative) const
{
    fs::create_directories(at(relative));
    return at(relative);
}

std::string TempFolder::put(const std::string& relative, const std::string& content) const
{
    fs::create_directories(fs::path(at(relative)).parent_path());
    std::ofstream(at(relative), std::ios::binary) << content;
    return at(relative);
}

CurrentDirectoryGuard::CurrentDirectoryGuard() : saved_(fs::current_path().string()) {}

CurrentDirectoryGuard::~CurrentDirectoryGuard()
{
    std::error_code ec;
    fs::current_path(saved_, ec);
}

}  // namespace orvtest
