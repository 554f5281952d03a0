#pragma once
// A throw-away folder for a test (a user data folder, a cache), removed with the object, with
// any immutable flag or missing permission a test set on it undone first. Its name holds the
// process id and a counter, so tests running in parallel never share one.
#include <string>

namespace engine::test {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return dir; }
    std::string file(const std::string& name) const;

private:
    std::string dir;
};

// The whole file as bytes ("" when it cannot be read).
std::string fileText(const std::string& path);

// Sets or clears the immutable flag of a file or folder (chattr), so that every write to it
// fails even for root. False when the flag cannot be set here (not root, no support): tests that
// need it skip.
bool setImmutable(const std::string& path, bool on);

}  // namespace engine::test
