#include "support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

#include "app/Platform.h"
#include "support/SystemForms.h"

namespace fs = std::filesystem;

namespace orvtest {

TempFolder::TempFolder() {
    // A new folder of a random name, made by this process alone (create_directory fails on one that is
    // there), as mkdtemp makes it, on every system.
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0;; ++attempt) {
        const fs::path folder = fs::temp_directory_path() / ("orvista-test-" + std::to_string(random() % 1000000000));
        std::error_code ec;
        if (fs::create_directory(folder, ec)) {
            // The real path, so that it compares with what the system gives back; readable by everyone,
            // for the parts run as another user.
            path_ = utf8Of(fs::canonical(folder));
            fs::permissions(folder,
                            fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec,
                            ec);
            return;
        }
        if (attempt >= 100)
            throw std::runtime_error("cannot make a temporary folder under " + utf8Of(fs::temp_directory_path()));
    }
}

TempFolder::~TempFolder() {
    std::error_code ec;
    const fs::path folder = fsPath(path_);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (!it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(folder, ec);
}

std::string TempFolder::at(const std::string& relative) const {
    return relative.empty() ? path_ : path_ + orv::platform::Separator + native(relative);
}

std::string TempFolder::mkdirs(const std::string& relative) const {
    fs::create_directories(fsPath(at(relative)));
    return at(relative);
}

std::string TempFolder::put(const std::string& relative, const std::string& content) const {
    fs::create_directories(fsPath(at(relative)).parent_path());
    std::ofstream(fsPath(at(relative)), std::ios::binary) << content;
    return at(relative);
}

CurrentDirectoryGuard::CurrentDirectoryGuard() : saved_(orv::platform::currentDirectory()) {}

CurrentDirectoryGuard::~CurrentDirectoryGuard() { orv::platform::changeDirectory(saved_); }

}  // namespace orvtest
