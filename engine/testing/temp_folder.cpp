/*
 * Creates uniquely named temp folders and deletes them even after a test has locked them down. The
 * destructor lifts immutable flags and restores owner rights through the tree, then removes it.
 * setImmutable, which tests can also call, changes the flag by ioctl.
 */
#include "engine/testing/temp_folder.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace engine::test {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
    static std::atomic<int> counter{0};
    const fs::path base = fs::temp_directory_path();
    std::string name = "engine_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    dir = (base / name).string();
    fs::remove_all(dir);
    fs::create_directories(dir);
}

TempFolder::~TempFolder() {
    // Errors go into ec, since an exception leaving a destructor would end the program.
    std::error_code ec;
    setImmutable(dir, false);
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        setImmutable(it->path().string(), false);
        // The iterator enters a folder on the next increment, so its rights must be back by then.
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
}

std::string TempFolder::file(const std::string& name) const { return (fs::path(dir) / name).string(); }

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool setImmutable(const std::string& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    // Writing only on a difference lets clearing an unset flag succeed without the privilege that
    // changing it takes.
    if (ok && ((flags & FS_IMMUTABLE_FL) != 0) != on) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

}  // namespace engine::test
