#include "engine/data/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace engine {

DataFolderLock::Result DataFolderLock::acquire(const std::string& folder, std::string& holder) {
    release();
    const std::string path = (std::filesystem::path(folder) / fileName).string();
    // Close-on-exec: a program the game starts must not keep the folder locked.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        holder = std::strerror(errno);
        return Result::Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        if (code != EWOULDBLOCK) {
            holder = std::strerror(code);
            ::close(fd);
            return Result::Unavailable;
        }
        // The holder's id, as digits only: the file is anyone's to write.
        char buf[32] = {};
        const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
        holder.clear();
        for (ssize_t i = 0; i < n && buf[i] >= '0' && buf[i] <= '9'; ++i) holder.push_back(buf[i]);
        if (holder.empty()) holder = "unknown";
        ::close(fd);
        return Result::Busy;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
        // Held all the same; only the id for a second instance's message is missing.
    }
    fd_ = fd;
    return Result::Locked;
}

void DataFolderLock::release() {
    if (fd_ < 0) return;
    ::close(fd_);  // closing drops the lock
    fd_ = -1;
}

}  // namespace engine
