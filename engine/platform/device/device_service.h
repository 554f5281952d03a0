#pragma once
#include <string>
#include <vector>

namespace engine {

// Device facilities: web links, quitting, screen captures and their folders.
class DeviceService {
public:
    virtual ~DeviceService() = default;

    // Opens a link from the content allow-list (http or https, at most 2048 characters, no
    // blanks or control characters); anything else is refused with an error line.
    virtual bool openLink(const std::string& url) = 0;
    // Asks the runner to quit; repeats do nothing more.
    virtual void quit() = 0;
    virtual bool quitRequested() const = 0;

    // Writes a PNG of the screen size × supersize (below 1 → 1; a side over 8192 → refused).
    // Paths resolve inside screenshots/ in the data folder.
    virtual bool capture(const std::string& relativePath, int supersize) = 0;
    virtual bool directoryExists(const std::string& relativePath) = 0;
    virtual bool createDirectories(const std::string& relativePath) = 0;
};

// Where a screenshot path lands: inside `root`, never outside it. Absolute paths, drive letters
// and ".." are refused (ok = false) and fall back to the last component at the root.
struct ScreenshotPath {
    std::string path;
    bool ok = true;
};
ScreenshotPath resolveScreenshotPath(const std::string& root, const std::string& relativePath);

// A link the content allows and that is safe to hand to the desktop's opener.
bool linkIsAcceptable(const std::string& url, const std::vector<std::string>& allowList, std::string& why);

}  // namespace engine
