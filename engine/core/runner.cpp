#include "engine/core/runner.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/core/app.h"
#include "engine/core/autopilot.h"
#include "engine/core/datetime.h"
#include "engine/core/engine.h"
#include "engine/core/errors.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/data/content.h"
#include "engine/data/folder_lock.h"
#include "engine/data/prefs.h"

namespace engine {
namespace {
std::map<std::string, std::string, std::less<>>& args() {
    static std::map<std::string, std::string, std::less<>> a;
    return a;
}
int g_screenW = 0, g_screenH = 0;
Runner::WindowFactory g_windowFactory = nullptr;
const DateTime headlessStartDate(2026, 1, 1, 10, 0, 0);   // where a headless run's wall clock starts
Runner::Window* g_window = nullptr;

template <class T>
bool parseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end;
}

bool parseSeconds(const std::string& text, double& out) {
    // Decimal seconds without locale: digits with an optional fraction.
    size_t i = 0;
    double whole = 0, frac = 0, scale = 1;
    bool any = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, any = true) whole = whole * 10 + (text[i] - '0');
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, any = true) {
            scale /= 10;
            frac += (text[i] - '0') * scale;
        }
    }
    if (!any || i != text.size()) return false;
    out = whole + frac;
    return true;
}

void printSceneChange(const std::string& change) {
    logEngine("scene " + change + " (frame " + std::to_string(frameCount()) + ")");
}
}  // namespace

const char* Runner::usage() {
    return "usage: app [flags]\n"
           "  --seed N            random seed (default 1)\n"
           "  --frames N          run N frames, then quit\n"
           "  --seconds S         run S seconds (60 frames each), then quit\n"
           "  --data DIR          user data folder (default ./userdata)\n"
           "  --content DIR       content folder\n"
           "  --log on|off        game log lines (default on)\n"
           "  --scene NAME        first scene (default: the content's start scene)\n"
           "  --autopilot NAME    drive the run with a registered autopilot\n"
           "  --screen WxH        screen size in pixels\n"
           "  --arg key=value     a value game code reads with Runner::arg (repeatable)\n"
           "  --fail-fast         quit at the first engine error\n"
           "  --window            play in a desktop window on the wall clock (needs a display)\n"
           "  --headless          no window, the virtual 60 Hz clock (the default; tests, CI)\n"
           "  --help              this text\n"
           "tools/play adds --window when a display is present (DISPLAY or WAYLAND_DISPLAY set) and\n"
           "neither flag is given. Without arguments it plays the start scene: in a window for a person\n"
           "to play, with no autopilot and no time limit; headless, the road autopilot GameRoad\n"
           "(--autopilot GameRoad --seconds 300 --seed 1), which ends at the game's quit.\n";
}

std::optional<Runner::Options> Runner::parse(const std::vector<std::string>& argv, std::string& error) {
    Options o;
    bool limitSet = false;
    bool displaySet = false;
    for (size_t i = 0; i < argv.size(); ++i) {
        const std::string& flag = argv[i];
        auto value = [&]() -> const std::string* {
            if (i + 1 >= argv.size()) {
                error = flag + " needs a value";
                return nullptr;
            }
            return &argv[++i];
        };
        if (flag == "--help" || flag == "-h") {
            o.help = true;
        } else if (flag == "--fail-fast") {
            o.failFast = true;
        } else if (flag == "--window" || flag == "--headless") {
            if (displaySet) return error = "give --window or --headless once", std::nullopt;
            displaySet = true;
            o.window = flag == "--window";
        } else if (flag == "--seed") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            if (!parseNumber(*v, o.seed)) return error = "--seed needs a whole number, not " + *v, std::nullopt;
        } else if (flag == "--frames" || flag == "--seconds") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            if (limitSet) return error = "give --frames or --seconds once", std::nullopt;
            limitSet = true;
            if (flag == "--frames") {
                if (!parseNumber(*v, o.frames) || o.frames < 0)
                    return error = "--frames needs a whole number, not " + *v, std::nullopt;
            } else {
                double s = 0;
                if (!parseSeconds(*v, s)) return error = "--seconds needs a number, not " + *v, std::nullopt;
                o.frames = static_cast<int64_t>(s * 60.0 + 0.5);
            }
        } else if (flag == "--data") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            o.dataDir = *v;
        } else if (flag == "--content") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            o.contentDir = *v;
        } else if (flag == "--log") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            if (*v != "on" && *v != "off") return error = "--log takes on or off", std::nullopt;
            o.log = *v == "on";
        } else if (flag == "--scene") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            o.scene = *v;
        } else if (flag == "--autopilot") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            o.autopilot = *v;
        } else if (flag == "--screen") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            const size_t x = v->find('x');
            int w = 0, h = 0;
            if (x == std::string::npos || !parseNumber(v->substr(0, x), w) || !parseNumber(v->substr(x + 1), h) ||
                w <= 0 || h <= 0)
                return error = "--screen takes WxH, e.g. 1920x1080", std::nullopt;
            o.screenWidth = w;
            o.screenHeight = h;
        } else if (flag == "--arg") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            const size_t eq = v->find('=');
            if (eq == std::string::npos || eq == 0) return error = "--arg takes key=value", std::nullopt;
            o.args[v->substr(0, eq)] = v->substr(eq + 1);
        } else {
            error = "unknown flag " + flag;
            return std::nullopt;
        }
    }
    return o;
}

int Runner::main(int argc, char** argv, const char* defaultContentDir) {
    std::vector<std::string> list(argv + 1, argv + argc);
    std::string error;
    std::optional<Options> o = parse(list, error);
    if (!o) {
        std::fprintf(stderr, "app: %s\n%s", error.c_str(), usage());
        return 2;
    }
    if (o->help) {
        std::fputs(usage(), stdout);
        return 0;
    }
    if (o->contentDir.empty() && defaultContentDir && !std::getenv("SHOOTER_SOURCE_DIR"))
        o->contentDir = defaultContentDir;
    Runner runner(std::move(*o));
    return runner.run();
}

Runner::Runner(Options options, std::unique_ptr<FrameClock> clock)
    : options_(std::move(options)), clock_(std::move(clock)) {
    if (!clock_) clock_ = std::make_unique<HeadlessClock>();
}

Runner::~Runner() = default;

namespace {
std::vector<Runner::RunHook>& runHooks() {
    static std::vector<Runner::RunHook> hooks;
    return hooks;
}
std::string& currentDataDir() {
    static std::string dir;
    return dir;
}
}  // namespace

void Runner::addRunHook(RunHook hook) { runHooks().push_back(hook); }
void Runner::setWindowFactory(WindowFactory factory) { g_windowFactory = factory; }
Runner::Window* Runner::window() { return g_window; }
const std::string& Runner::dataDir() { return currentDataDir(); }

int Runner::run() {
    Engine::reset();
    clearArgs();
    for (const auto& [k, v] : options_.args) setArg(k, v);
    g_screenW = options_.screenWidth;
    g_screenH = options_.screenHeight;

    const std::string scene = options_.scene.empty() ? Scenes::startScene() : options_.scene;
    if (scene.empty() || !Scenes::exists(scene)) {
        std::fprintf(stderr, "app: unknown scene \"%s\"\n", scene.c_str());
        return 2;
    }
    std::unique_ptr<Autopilot> autopilot;
    if (!options_.autopilot.empty()) {
        autopilot = Autopilots::create(options_.autopilot);
        if (!autopilot) {
            std::fprintf(stderr, "app: unknown autopilot \"%s\"\n", options_.autopilot.c_str());
            return 2;
        }
    }

    // One game per data folder: a second one would interleave its saves and logs with the first.
    std::error_code ec;
    std::filesystem::create_directories(options_.dataDir, ec);
    DataFolderLock folderLock;
    std::string holder;
    const DataFolderLock::Result locked = folderLock.acquire(options_.dataDir, holder);
    if (locked == DataFolderLock::Result::Busy) {
        std::fprintf(stderr, "app: the data folder %s is in use by another instance of the game (process %s)\n",
                     options_.dataDir.c_str(), holder.c_str());
        return 2;
    }

    if (options_.window) {
        if (!g_windowFactory) {
            std::fprintf(stderr, "app: this build has no desktop window; run with --headless\n");
            return 2;
        }
        window_ = g_windowFactory();
        std::string error;
        if (!window_->open(options_, error)) {
            window_.reset();
            std::fprintf(stderr, "app: cannot open a window: %s; run with --headless to play without one\n",
                         error.c_str());
            return 2;
        }
        g_window = window_.get();
    }
    FrameClock& clock = window_ ? window_->clock() : *clock_;

    Log::setConsole(LogConsole::Stdout);
    Log::setEnabled(options_.log);
    if (!Log::openFile(options_.dataDir)) logEngine("log file not writable in " + options_.dataDir);
    if (locked == DataFolderLock::Result::Unavailable)
        logEngine("the data folder " + options_.dataDir + " cannot be locked (" + holder +
                  "); nothing stops a second instance from using it");
    Prefs::open(options_.dataDir);
    if (!options_.contentDir.empty()) Content::setRoot(options_.contentDir);
    Random::seed(options_.seed);
    // The headless run's wall clock is virtual too, so its transcript never holds today's date.
    if (!window_) Clock::setVirtualStart(headlessStartDate);
    setFailFast(options_.failFast);
    Scenes::setChangeListener(&printSceneChange);
    Engine::setAutopilot(autopilot.get());

    currentDataDir() = options_.dataDir;
    for (const RunHook& hook : runHooks())
        if (hook.begin) hook.begin(options_);

    logEngine("seed " + std::to_string(options_.seed));
    Scenes::load(scene);
    int64_t frames = 0;
    while (!Engine::hasQuit()) {
        Engine::frame(clock.nextFrameSeconds());
        ++frames;
        if (window_) window_->endFrame();
        if (options_.frames >= 0 && frames >= options_.frames && !Engine::hasQuit()) {
            Engine::quitNow();
        }
    }
    const int errors = engineErrorCount();
    const int status = errors > 0 ? 1 : 0;
    logEngine("summary: frames " + std::to_string(frames) + ", engine errors " + std::to_string(errors) +
              ", exit " + std::to_string(status));
    Log::flush();
    for (auto it = runHooks().rbegin(); it != runHooks().rend(); ++it)
        if (it->end) it->end();
    currentDataDir().clear();
    g_screenW = g_screenH = 0;
    Engine::setAutopilot(nullptr);
    Scenes::setChangeListener(nullptr);
    Log::closeFile();
    Prefs::close();
    if (window_) {
        window_->close();
        g_window = nullptr;
        window_.reset();
    }
    return status;
}

std::optional<std::string> Runner::arg(std::string_view key) {
    auto it = args().find(key);
    if (it == args().end()) return std::nullopt;
    return it->second;
}
void Runner::setArg(std::string_view key, std::string_view value) { args()[std::string(key)] = value; }
void Runner::clearArgs() { args().clear(); }
int Runner::screenWidth() { return g_screenW; }
int Runner::screenHeight() { return g_screenH; }

}  // namespace engine
