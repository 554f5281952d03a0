#pragma once
// One running game per data folder: an exclusive OS file lock on "<folder>/game.lock", which also
// holds the holder's process id. The OS releases the lock when the holder ends, however it ends
// (a kill included), so a stale lock file never blocks a later start.
#include <string>

namespace engine {

class DataFolderLock {
public:
    enum class Result {
        Locked,       // this object holds the folder
        Busy,         // another process holds it; `holder` is its process id (or "unknown")
        Unavailable,  // no lock can be taken here (a folder that cannot be written); `holder` says why
    };

    DataFolderLock() = default;
    ~DataFolderLock() { release(); }
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    Result acquire(const std::string& folder, std::string& holder);
    void release();
    bool held() const { return fd_ >= 0; }

    static constexpr const char* fileName = "game.lock";

private:
    int fd_ = -1;
};

}  // namespace engine
