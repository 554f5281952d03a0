/*
 * Carries out the device service on a desktop or with no window at all. Links pass through
 * linkIsAcceptable against a list loaded once at construction, and only then reach xdg-open. Paths
 * given to capture and the directory calls go through resolveScreenshotPath, which keeps a refused
 * path usable by falling back to a plain name at the root. A capture is handed to the host's
 * window when it offers one; otherwise writeSolidPng writes an image of the clear colour.
 */
#include "engine/platform/device/simulated_device.h"

#include <png.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

// The process environment, which posix_spawnp passes on so that the opener sees the same desktop
// session variables.
extern char** environ;

namespace engine {

namespace fs = std::filesystem;

// Splits the path, judges the parts, then joins them again under root. "sub/b.png" gives
// root/sub/b.png with ok true; "sub/../../x.png" gives root/x.png with ok false. It works on text
// alone and never looks at the disk.
ScreenshotPath resolveScreenshotPath(const std::string& root, const std::string& relativePath) {
    // Both separators count, so a Windows path cannot smuggle a parent step past us.
    std::vector<std::string> parts;
    std::string current;
    for (char c : relativePath) {
        if (c == '/' || c == '\\') {
            parts.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    // The last component has no separator after it, so it is added here. An empty path therefore
    // gives one empty part.
    parts.push_back(current);

    // An empty path counts as refused as well and ends up as capture.png.
    bool ok = !relativePath.empty() && relativePath[0] != '/' && relativePath[0] != '\\';
    if (relativePath.size() >= 2 && relativePath[1] == ':') ok = false;  // drive letter
    std::vector<std::string> kept;
    // Any ".." refuses the path, even one that would stay inside, such as "a/../b.png". Empty
    // parts and "." are merely dropped, so "a//./b.png" becomes a/b.png.
    for (const auto& p : parts) {
        if (p == "..") ok = false;
        if (p.find(':') != std::string::npos) ok = false;
        if (!p.empty() && p != ".") kept.push_back(p);
    }
    fs::path out(root);
    if (ok) {
        for (const auto& p : kept) out /= p;
    } else {
        // Only the last part survives a refusal, cut after its last colon: "C:x.png" becomes
        // x.png. If nothing usable is left, as with ".." or "C:", the name is capture.png.
        std::string name = kept.empty() ? std::string() : kept.back();
        if (auto colon = name.rfind(':'); colon != std::string::npos) name = name.substr(colon + 1);
        out /= name.empty() || name == ".." ? std::string("capture.png") : name;
    }
    return {out.string(), ok};
}

// The first rule broken decides the reason; why is left untouched when the link passes. The list
// is matched as exact text, so a trailing slash makes a different link. The cast to unsigned char
// lets bytes from 0x80 up pass the blank check; as negative chars they would count as control
// characters.
bool linkIsAcceptable(const std::string& url, const std::vector<std::string>& allowList, std::string& why) {
    if (url.size() > 2048) why = "longer than 2048 characters";
    else if (std::any_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; }))
        why = "contains blanks or control characters";
    else if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) why = "not an http or https link";
    else if (std::find(allowList.begin(), allowList.end(), url) == allowList.end()) why = "not in the content's link list";
    else return true;
    return false;
}

// Takes the colour as 0xRRGGBBAA and overwrites an existing file. The width must not be negative,
// because it sizes the row buffer; capture passes sides from 1 to 8192.
bool writeSolidPng(const std::string& path, int width, int height, unsigned rgba) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // One row is built and written height times, so memory depends on the width only: 2560 pixels
    // need 10240 bytes. It is built before setjmp, so a jump back from libpng does not skip its
    // construction or destruction.
    std::vector<png_byte> row(static_cast<std::size_t>(width) * 4);
    for (int x = 0; x < width; ++x) {
        row[x * 4 + 0] = static_cast<png_byte>(rgba >> 24);
        row[x * 4 + 1] = static_cast<png_byte>(rgba >> 16);
        row[x * 4 + 2] = static_cast<png_byte>(rgba >> 8);
        row[x * 4 + 3] = static_cast<png_byte>(rgba);
    }
    bool ok = png && info;
    // With no error callback given, libpng reports a failure by jumping back to this point with a
    // nonzero value. The write then ends as false and goes on to the cleanup below.
    if (ok && setjmp(png_jmpbuf(png))) ok = false;
    else if (ok) {
        png_init_io(png, f);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGBA,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) png_write_row(png, row.data());
        png_write_end(png, nullptr);
    }
    // Runs on success and failure alike; libpng accepts null here when a structure was never
    // created.
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // fclose stands first so that the file is closed even after a failure. It also flushes
    // buffered bytes, so a full disk may show up only here.
    ok = std::fclose(f) == 0 && ok;
    // A half-written picture is removed, so a failed call leaves no broken file behind.
    if (!ok) std::remove(path.c_str());
    return ok;
}

namespace {

class SimulatedDevice final : public DeviceService {
public:
    explicit SimulatedDevice(PlatformContext& c) : ctx(c), screenshots((fs::path(c.host.dataFolder) / "screenshots").string()) {
        const auto path = fs::path(c.host.contentFolder) / "platform" / "links.json";
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // Parsing without exceptions turns absent or malformed text into a value that is not an
        // object, which leads to the error line below.
        auto root = nlohmann::json::parse(text.str(), nullptr, false);
        if (root.is_object() && root.contains("links") && root["links"].is_array()) {
            // Entries that are not text are skipped without a line. An empty array is accepted and
            // refuses every link.
            for (const auto& l : root["links"])
                if (l.is_string()) allowList.push_back(l.get<std::string>());
        } else {
            ctx.log(PlatformLogLevel::Error, "device: no link list at " + path.string() + "; every link is refused");
        }
    }

    // True means the link was accepted. It stays true without a window, where nothing is started,
    // and when the opener fails to start, which is only logged.
    bool openLink(const std::string& url) override {
        std::string why;
        // Noted before the check, so refused links are recorded too, cut to 200 characters.
        ctx.note("device", "open link", url.substr(0, 200));
        if (!linkIsAcceptable(url, allowList, why)) {
            ctx.log(PlatformLogLevel::Error, "device: link refused (" + why + ")");
            return false;
        }
        ctx.log(PlatformLogLevel::Info, "device: open link " + url + (ctx.host.hasWindow ? "" : " (headless: not opened)"));
        if (ctx.host.hasWindow) launchOpener(url);
        return true;
    }

    void quit() override {
        // The exchange sets the flag and reads its old value in one step, so only one caller gets
        // past it, even with several threads.
        if (quitting.exchange(true)) return;
        ctx.note("device", "quit");
        ctx.log(PlatformLogLevel::Info, "device: quit requested");
        // The host's callback is optional; without it the request still shows in quitRequested().
        if (ctx.host.quit) ctx.host.quit();
    }

    bool quitRequested() const override { return quitting.load(); }

    // Refuses bad sizes before touching the disk, then either asks the window for the frame or
    // writes the solid image itself.
    bool capture(const std::string& relativePath, int supersize) override {
        ctx.note("device", "capture", relativePath + " x" + std::to_string(supersize));
        const int scale = std::max(1, supersize);
        int screenWidth = ctx.host.screenWidth, screenHeight = ctx.host.screenHeight;
        // Both callbacks are needed to use the window: one gives the real frame size for the limit
        // check, the other takes the picture.
        const bool windowed = ctx.host.captureFrame && ctx.host.frameSize;
        if (windowed) ctx.host.frameSize(screenWidth, screenHeight);
        // Multiplied as 64-bit, because a large supersize would overflow int: 1280 × 2000000 is
        // 2560000000.
        const long long width = static_cast<long long>(screenWidth) * scale;
        const long long height = static_cast<long long>(screenHeight) * scale;
        if (width > 8192 || height > 8192 || width < 1 || height < 1) {
            ctx.log(PlatformLogLevel::Error, "device: capture of " + std::to_string(width) + " x " + std::to_string(height) +
                                                 " refused (sides are limited to 8192)");
            return false;
        }
        ScreenshotPath target = resolve(relativePath);
        std::error_code ec;
        // Makes "sub/b.png" work when sub does not exist yet. The error is not examined here; a
        // folder that could not be made shows up when the file is opened.
        fs::create_directories(fs::path(target.path).parent_path(), ec);
        if (windowed) {
            // The window writes the frame it draws next (and says so in its own line).
            std::string why;
            if (ctx.host.captureFrame(target.path, scale, why)) return true;
            ctx.log(PlatformLogLevel::Error, "device: cannot capture " + target.path + " (" + why + ")");
            return false;
        }
        // Narrowing to int loses nothing, as both sides are known to lie between 1 and 8192.
        if (!writeSolidPng(target.path, static_cast<int>(width), static_cast<int>(height), ctx.host.clearColour)) {
            ctx.log(PlatformLogLevel::Error, "device: cannot write capture " + target.path);
            return false;
        }
        ctx.log(PlatformLogLevel::Info, "device: captured " + fs::path(target.path).filename().string() + " " +
                                            std::to_string(width) + " x " + std::to_string(height) +
                                            " (nothing is drawn here: the image holds the camera's clear colour)");
        return true;
    }

    bool directoryExists(const std::string& relativePath) override {
        std::error_code ec;
        // The overload with an error code answers false on a file system error instead of
        // throwing.
        return fs::is_directory(resolve(relativePath).path, ec);
    }

    bool createDirectories(const std::string& relativePath) override {
        std::error_code ec;
        const std::string dir = resolve(relativePath).path;
        fs::create_directories(dir, ec);
        // Asks the disk for the result, because create_directories returns false for a folder that
        // already exists, which counts as success here.
        return fs::is_directory(dir, ec);
    }

private:
    // Shared by capture and both directory calls, so a refused path is logged and redirected the
    // same way in each.
    ScreenshotPath resolve(const std::string& relativePath) {
        ScreenshotPath p = resolveScreenshotPath(screenshots, relativePath);
        if (!p.ok)
            ctx.log(PlatformLogLevel::Error, "device: path \"" + relativePath +
                                                 "\" leaves the screenshots folder; using " + fs::path(p.path).filename().string() +
                                                 " at its root");
        return p;
    }

    // The desktop's opener, started directly with the link as its one argument: no shell.
    void launchOpener(const std::string& url) {
        std::string program = "xdg-open";
        std::vector<char*> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
        pid_t pid = 0;
        // posix_spawnp returns an error number directly, so anything but 0 is a failure.
        if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ) != 0) {
            ctx.log(PlatformLogLevel::Error, "device: cannot start xdg-open");
            return;
        }
        // Without waitpid the finished child would remain as a zombie. The pid is copied because
        // the detached thread can outlive this call.
        std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();  // reap it, never wait for it
    }

    PlatformContext& ctx;
    const std::string screenshots;
    std::vector<std::string> allowList;
    // Atomic, so quitRequested() can be read on one thread while another calls quit().
    std::atomic<bool> quitting{false};
};

}  // namespace

// The service keeps a reference to ctx, so the context must outlive it.
std::unique_ptr<DeviceService> makeSimulatedDevice(PlatformContext& ctx) { return std::make_unique<SimulatedDevice>(ctx); }

}  // namespace engine
