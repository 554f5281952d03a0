/*
 * Turns command-line text into run options and carries one run from setup to exit status. main()
 * passes the arguments through parse(), answers help and listing requests itself, and hands other
 * options to a Runner, whose run() refuses bad input before it takes the data folder. After that
 * run() opens the window, log and preferences, calls the registered hooks, loads the scene and
 * steps frames until the engine quits. Settings that other code reads during a run, such as args,
 * screen size, data folder and window, live in file-level state that run() fills and, at its
 * normal end, mostly clears again. The hook, check and window registrations outlive a run, so they
 * must be in place before run() is called.
 */
#include "engine/core/runner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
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
// The map sits inside a function so that it is built on first use, whatever the order in which
// files are initialised. std::less<> lets arg() look up a string_view without building a
// std::string.
std::map<std::string, std::string, std::less<>>& args() {
    static std::map<std::string, std::string, std::less<>> a;
    return a;
}
int g_screenW = 0, g_screenH = 0;
// A plain pointer with a constant initial value, so a registration made during static
// initialisation is not overwritten later.
Runner::WindowFactory g_windowFactory = nullptr;
const DateTime headlessStartDate(2026, 1, 1, 10, 0, 0);   // where a headless run's wall clock starts
// Not an owner: window_ of the running Runner holds the object. It is set only after open()
// succeeded and cleared before the object is freed.
Runner::Window* g_window = nullptr;

constexpr int kMaxScreenSide = 16384;
// --seconds within the frame range: 0.01 s is one frame, 16666666 s just under the frame limit.
constexpr double kMinSeconds = 0.01;
// At 60 frames a second this gives 999999960 frames, just inside maxFrames, so the conversion in
// parse() needs no check of its own.
constexpr double kMaxSeconds = 16666666.0;

// NotWhole and OutOfRange are kept apart because wholeError() words them differently: one shows
// the bad text, the other also the allowed range.
enum class Whole { Ok, NotWhole, OutOfRange };

// A whole number in [min, max]: an optional '-' and digits, nothing else.
template <class T>
Whole readWhole(const std::string& text, T min, T max, T& out) {
    const bool negative = !text.empty() && text[0] == '-';
    // A lone "-" leaves no digits here and is refused on the next line, as are "+5", " 5" and
    // "1e3".
    const std::string_view digits = std::string_view(text).substr(negative ? 1 : 0);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return Whole::NotWhole;
    uint64_t magnitude = 0;
    const auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    // The text is known to be digits only, so a failure here means a value above the 64-bit
    // maximum, such as 18446744073709551616. That is a range error, not a malformed number.
    if (ec != std::errc() || p != digits.data() + digits.size()) return Whole::OutOfRange;
    // "-0" takes the other branch and is read as plain 0, even for unsigned types.
    if (negative && magnitude > 0) {
        if constexpr (std::is_unsigned_v<T>) {
            return Whole::OutOfRange;
        } else {
            // -magnitude fits T when magnitude <= |min| (computed without overflow).
            if (min >= 0 || magnitude - 1 > static_cast<uint64_t>(-(min + 1))) return Whole::OutOfRange;
            // Negating magnitude - 1 and then subtracting 1 reaches the lowest value without
            // overflow. For int64_t, 9223372036854775808 becomes 9223372036854775807, then its
            // negative, then one less, which is the minimum; the positive magnitude itself would
            // not fit.
            out = static_cast<T>(-static_cast<T>(magnitude - 1) - 1);
        }
    } else {
        // Compared as 64 bits before the cast, because a narrowing cast first could turn
        // 4294967297 into the int 1 and accept it. This relies on max not being negative.
        if (magnitude > static_cast<uint64_t>(max)) return Whole::OutOfRange;
        out = static_cast<T>(magnitude);
    }
    // Catches what the branches let through, such as 0 where min is 1. By now `out` has been
    // written, so callers may use it only after Ok.
    if (out < min || out > max) return Whole::OutOfRange;
    return Whole::Ok;
}

// The error of a whole-number flag, empty when `text` is fine.
template <class T>
std::string wholeError(const std::string& flag, const std::string& text, T min, T max, T& out) {
    // `out` is passed straight through, so on success the option is already stored and the empty
    // string only signals that.
    switch (readWhole(text, min, max, out)) {
        case Whole::Ok: return {};
        case Whole::NotWhole: return flag + " needs a whole number, not " + text;
        case Whole::OutOfRange: break;
    }
    return flag + " must be between " + std::to_string(min) + " and " + std::to_string(max) + ", not " + text;
}

bool parseSeconds(const std::string& text, double& out) {
    // Decimal seconds without locale: digits with an optional fraction.
    size_t i = 0;
    // For "2.25", whole becomes 2, scale drops to 0.1 and frac to 0.2, then scale to 0.01 and frac
    // to 0.25, which gives 2.25. A very long run of digits grows to infinity, which parse()
    // rejects with its isfinite test.
    double whole = 0, frac = 0, scale = 1;
    // Set by a digit on either side of the point: "5." and ".5" are accepted, while "." and an
    // empty text are not.
    bool any = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, any = true) whole = whole * 10 + (text[i] - '0');
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, any = true) {
            scale /= 10;
            frac += (text[i] - '0') * scale;
        }
    }
    // Leftover characters make the text invalid, which also rules out signs and exponents such as
    // "-1" or "1e3".
    if (!any || i != text.size()) return false;
    out = whole + frac;
    return true;
}

// Edit distance of two names, ignoring case.
size_t nameDistance(std::string_view a, std::string_view b) {
    // Folds only ASCII letters, so the result does not depend on the locale.
    auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); };
    // One row of the edit-distance table is enough: before each pass row[j] is the distance from
    // the previous prefix of `a` to the first j characters of `b`.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // Keeps the upper-left cell, which the inner loop is about to overwrite.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            // The three candidates are deleting a character, inserting one, and replacing or
            // matching one. Swapped letters count as two replacements, so "Raod" and "Road" are 2
            // apart.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// "; closest: A, B" with the (at most three) names nearest to `wanted`, or "" when none is near.
std::string closestNames(const std::string& wanted, const std::vector<std::string>& names) {
    auto lower = [](std::string t) {
        for (char& c : t) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return t;
    };
    const std::string w = lower(wanted);
    std::vector<std::pair<size_t, std::string>> near;
    for (const std::string& name : names) {
        const size_t d = nameDistance(wanted, name);
        const std::string n = lower(name);
        // An empty `wanted` would be found inside every name, so it is excluded here.
        const bool contained = !w.empty() && (n.find(w) != std::string::npos || w.find(n) != std::string::npos);
        // The tolerance grows with length: 2 edits for up to 8 characters, 4 for 12. A contained
        // name counts as distance 0, so "road" suggests "GameRoad" although 4 letters are missing.
        if (d <= std::max<size_t>(2, wanted.size() / 3) || contained) near.emplace_back(contained ? 0 : d, name);
    }
    // A stable sort keeps equally near names in the order they were given, so the suggestions do
    // not vary between runs.
    std::stable_sort(near.begin(), near.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::string out;
    for (size_t i = 0; i < near.size() && i < 3; ++i) out += (i ? ", " : "; closest: ") + near[i].second;
    return out;
}

// run() installs this as the scene change listener for the length of a run.
void printSceneChange(const std::string& change) {
    logEngine("scene " + change + " (frame " + std::to_string(frameCount()) + ")");
}
}  // namespace

// The limits and defaults in this text are typed in, not computed. A change to Options, maxFrames,
// kMaxScreenSide or the seconds range has to be repeated here.
const char* Runner::usage() {
    return "usage: app [flags]\n"
           "  --list              every scene and autopilot, with what each is for\n"
           "  --seed N            random seed (default 1)\n"
           "  --frames N          run N frames (1 to 1000000000), then quit\n"
           "  --seconds S         run S seconds (60 frames each, 0.01 to 16666666), then quit\n"
           "  --data DIR          user data folder (default ./userdata)\n"
           "  --content DIR       content folder\n"
           "  --log on|off        game log lines (default on)\n"
           "  --scene NAME        first scene (default: the content's start scene; see --list)\n"
           "  --autopilot NAME    drive the run with a registered autopilot (see --list)\n"
           "  --screen WxH        screen size in pixels (each side 1 to 16384)\n"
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

std::string Runner::listing() {
    struct Group {
        SceneKind kind;
        const char* title;
        const char* mark;
    };
    // The order of this table is the order of the output. A scene is listed only if its kind has a
    // row, so a new SceneKind needs one.
    static constexpr Group kGroups[] = {
        {SceneKind::Playable, "Scenes to play (--scene NAME):", ""},
        {SceneKind::Demo, "Demos of the engine areas:", ""},
        {SceneKind::MatchPart, "Scenes of a match (loaded by another scene; alone they lack the rest):", ""},
        {SceneKind::Fixture, "Test fixtures (scenes for tests and golden runs, most with an autopilot):",
         "[test fixture] "},
        {SceneKind::Unsorted, "Other scenes:", ""},
    };
    const std::vector<std::string> scenes = Scenes::registeredNames();
    const std::vector<std::string> pilots = Autopilots::names();
    // One width for scenes and autopilots, so the descriptions line up across all sections.
    size_t width = 0;
    for (const std::string& n : scenes) width = std::max(width, n.size());
    for (const std::string& n : pilots) width = std::max(width, n.size());
    auto line = [&](std::string& out, const std::string& name, const std::string& text) {
        // The subtraction is unsigned and cannot wrap, because width is at least the length of
        // every listed name. With width 8, a name of 4 letters gets 6 spaces.
        out += "  " + name + std::string(width + 2 - name.size(), ' ');
        out += (text.empty() ? std::string("(no description)") : text) + "\n";
    };
    std::string out;
    for (const Group& g : kGroups) {
        std::string lines;
        for (const std::string& name : scenes) {
            const SceneInfo info = Scenes::info(name);
            if (info.kind != g.kind) continue;
            std::string text = info.description;
            // The start scene always ends up with some text, even when its own description is
            // empty.
            if (name == Scenes::startScene()) text = "the start scene (the default): " + text;
            // An empty text is passed on without the mark, so that line() can still recognise it
            // and print "(no description)".
            line(lines, name, text.empty() ? text : g.mark + text);
        }
        // Lines are gathered first so that a group without scenes leaves no bare title.
        if (!lines.empty()) out += std::string(g.title) + "\n" + lines;
    }
    if (!pilots.empty()) {
        out += "Autopilots (--autopilot NAME):\n";
        for (const std::string& name : pilots) line(out, name, Autopilots::description(name));
    }
    return out;
}

std::optional<Runner::Options> Runner::parse(const std::vector<std::string>& argv, std::string& error) {
    Options o;
    // Shared by --frames and --seconds, since both write o.frames; a second one of either kind is
    // refused rather than silently winning.
    bool limitSet = false;
    bool displaySet = false;
    for (size_t i = 0; i < argv.size(); ++i) {
        const std::string& flag = argv[i];
        // Moves i past the value, so the loop does not read it as a flag. The next argument is
        // taken whatever it looks like: "--scene --list" asks for a scene called "--list". `flag`
        // was bound before the step and still names the flag in errors.
        auto value = [&]() -> const std::string* {
            if (i + 1 >= argv.size()) {
                error = flag + " needs a value";
                return nullptr;
            }
            return &argv[++i];
        };
        // Parsing goes on after --help and --list, so a bad flag later in the line is still an
        // error.
        if (flag == "--help" || flag == "-h") {
            o.help = true;
        } else if (flag == "--list") {
            o.list = true;
        } else if (flag == "--fail-fast") {
            o.failFast = true;
        } else if (flag == "--window" || flag == "--headless") {
            // The comma expression sets `error` first and then returns none; the same form is used
            // for the other one-line refusals below.
            if (displaySet) return error = "give --window or --headless once", std::nullopt;
            displaySet = true;
            o.window = flag == "--window";
        } else if (flag == "--seed") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            error = wholeError<uint64_t>(flag, *v, 0, UINT64_MAX, o.seed);
            if (!error.empty()) return std::nullopt;
        } else if (flag == "--frames" || flag == "--seconds") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            if (limitSet) return error = "give --frames or --seconds once", std::nullopt;
            limitSet = true;
            if (flag == "--frames") {
                error = wholeError<int64_t>(flag, *v, 1, maxFrames, o.frames);
                if (!error.empty()) return std::nullopt;
            } else {
                double s = 0;
                if (!parseSeconds(*v, s)) return error = "--seconds needs a number, not " + *v, std::nullopt;
                if (!std::isfinite(s) || s < kMinSeconds || s > kMaxSeconds)
                    return error = "--seconds must be between 0.01 and 16666666 (1 to " + std::to_string(maxFrames) +
                                   " frames), not " + *v,
                           std::nullopt;
                // Rounds to the nearest frame: 2.5 s gives 150.5 and is cut to 150, and the
                // smallest value, 0.01 s, gives 1.1 and so 1 frame.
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
            // Splits at the first 'x'. "1920x1080x2" fails because the right part still holds an
            // 'x', and "x1080" because the left part is empty.
            const size_t x = v->find('x');
            int w = 0, h = 0;
            const std::string range = "--screen takes WxH with each side between 1 and " +
                                      std::to_string(kMaxScreenSide) + ", e.g. 1920x1080, not " + *v;
            if (x == std::string::npos) return error = range, std::nullopt;
            if (readWhole(v->substr(0, x), 1, kMaxScreenSide, w) != Whole::Ok ||
                readWhole(v->substr(x + 1), 1, kMaxScreenSide, h) != Whole::Ok)
                return error = range, std::nullopt;
            o.screenWidth = w;
            o.screenHeight = h;
        } else if (flag == "--arg") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            const size_t eq = v->find('=');
            // Only the key must be non-empty. "k=" stores an empty value, and "a=b=c" stores "b=c"
            // under "a".
            if (eq == std::string::npos || eq == 0) return error = "--arg takes key=value", std::nullopt;
            // A repeated key keeps its last value.
            o.args[v->substr(0, eq)] = v->substr(eq + 1);
        } else {
            error = "unknown flag " + flag;
            return std::nullopt;
        }
    }
    return o;
}

int Runner::main(int argc, char** argv, const char* defaultContentDir) {
    // Skips the program name, so argc must be at least 1.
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
    if (o->list) {
        std::fputs(listing().c_str(), stdout);
        return 0;
    }
    // --content comes first, then the environment variable, then the built-in default. With the
    // variable set, contentDir stays empty and run() leaves the content root untouched.
    if (o->contentDir.empty() && defaultContentDir && !std::getenv("SHOOTER_SOURCE_DIR"))
        o->contentDir = defaultContentDir;
    Runner runner(std::move(*o));
    return runner.run();
}

Runner::Runner(Options options, std::unique_ptr<FrameClock> clock)
    : options_(std::move(options)), clock_(std::move(clock)) {
    // The headless clock is the fallback even for a windowed run, where run() uses the window's
    // clock instead.
    if (!clock_) clock_ = std::make_unique<HeadlessClock>();
}

// Defined here because the header only forward-declares FrameClock, and destroying a unique_ptr
// needs the complete type.
Runner::~Runner() = default;

namespace {
// Like args(), this list and the two statics below are built on first use, so other files can
// register from their own static initialisers.
std::vector<Runner::ArgCheck>& argChecks() {
    static std::vector<Runner::ArgCheck> checks;
    return checks;
}
std::vector<Runner::RunHook>& runHooks() {
    static std::vector<Runner::RunHook> hooks;
    return hooks;
}
std::string& currentDataDir() {
    static std::string dir;
    return dir;
}
}  // namespace

// Hooks and checks are appended without looking for duplicates; one added twice runs twice.
void Runner::addRunHook(RunHook hook) { runHooks().push_back(hook); }
void Runner::addArgCheck(ArgCheck check) { argChecks().push_back(check); }
void Runner::setWindowFactory(WindowFactory factory) { g_windowFactory = factory; }
Runner::Window* Runner::window() { return g_window; }
const std::string& Runner::dataDir() { return currentDataDir(); }

int Runner::run() {
    Engine::reset();
    clearArgs();
    // The args must be in place before the registered checks run, because those read them through
    // arg().
    for (const auto& [k, v] : options_.args) setArg(k, v);
    g_screenW = options_.screenWidth;
    g_screenH = options_.screenHeight;

    if (!options_.contentDir.empty()) {
        std::error_code dirError;
        // The error_code overloads report failure as false instead of throwing, so an unreadable
        // path also ends in the message below.
        if (!std::filesystem::is_directory(options_.contentDir, dirError)) {
            std::fprintf(stderr, "app: the content folder %s %s\n", options_.contentDir.c_str(),
                         std::filesystem::exists(options_.contentDir, dirError) ? "is not a folder" : "does not exist");
            return 2;
        }
        // Set before the start scene is looked up and before the arg checks, both of which may
        // depend on the content.
        Content::setRoot(options_.contentDir);
    }
    const std::string scene = options_.scene.empty() ? Scenes::startScene() : options_.scene;
    // The name can be empty when neither the flag nor the content supplies one.
    if (scene.empty() || !Scenes::exists(scene)) {
        std::fprintf(stderr, "app: unknown scene \"%s\"%s (app --list names every scene)\n", scene.c_str(),
                     closestNames(scene, Scenes::registeredNames()).c_str());
        return 2;
    }
    // This local owns the autopilot for the whole run, while the engine gets only a raw pointer.
    std::unique_ptr<Autopilot> autopilot;
    if (!options_.autopilot.empty()) {
        autopilot = Autopilots::create(options_.autopilot);
        if (!autopilot) {
            std::fprintf(stderr, "app: unknown autopilot \"%s\"%s (app --list names every autopilot)\n",
                         options_.autopilot.c_str(), closestNames(options_.autopilot, Autopilots::names()).c_str());
            return 2;
        }
    }
    // The first check that returns a text ends the run. Everything up to here happens before the
    // data folder is created or locked, so a bad command line leaves no trace in it.
    for (ArgCheck check : argChecks()) {
        const std::string error = check(scene);
        if (!error.empty()) {
            std::fprintf(stderr, "app: %s\n", error.c_str());
            return 2;
        }
    }

    // One game per data folder: a second one would interleave its saves and logs with the first.
    std::error_code ec;
    // `ec` is there to avoid an exception. A folder that cannot be made does not stop the run at
    // this point; saves that then fail count as engine errors and give status 1.
    std::filesystem::create_directories(options_.dataDir, ec);
    DataFolderLock folderLock;
    std::string holder;
    // `holder` has two uses: the process that holds the folder when the result is Busy, and the
    // reason in the log line further down when it is Unavailable. Only Busy refuses the run. The
    // lock is a local of run(), so it outlives the closing of log and preferences.
    const DataFolderLock::Result locked = folderLock.acquire(options_.dataDir, holder);
    if (locked == DataFolderLock::Result::Busy) {
        std::fprintf(stderr, "app: the data folder %s is in use by another instance of the game (process %s)\n",
                     options_.dataDir.c_str(), holder.c_str());
        return 2;
    }

    // Opened before the log, so a failure is reported on stderr and the existing log files are
    // left as they were.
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
    // A reference into the window or this Runner, so window_ may be released only after the last
    // frame.
    FrameClock& clock = window_ ? window_->clock() : *clock_;

    Log::setConsole(LogConsole::Stdout);
    Log::setEnabled(options_.log);
    // A log file that cannot be opened is reported, but the run goes on.
    if (!Log::openFile(options_.dataDir)) logEngine("log file not writable in " + options_.dataDir);
    if (locked == DataFolderLock::Result::Unavailable)
        logEngine("the data folder " + options_.dataDir + " cannot be locked (" + holder +
                  "); nothing stops a second instance from using it");
    Prefs::open(options_.dataDir);
    Random::seed(options_.seed);
    // The headless run's wall clock is virtual too, so its transcript never holds today's date.
    if (!window_) Clock::setVirtualStart(headlessStartDate);
    setFailFast(options_.failFast);
    Scenes::setChangeListener(&printSceneChange);
    Engine::setAutopilot(autopilot.get());

    // Set before the hooks begin, so they can already ask for dataDir().
    currentDataDir() = options_.dataDir;
    // A baseline, so that errors from opening the log or preferences are not reported as content
    // errors. They still count towards the exit status, which uses the full count.
    const int errorsBeforeStart = engineErrorCount();
    const std::uint64_t gameErrorsBefore = Log::gameErrorCount();
    // Either half of a hook may be null.
    for (const RunHook& hook : runHooks())
        if (hook.begin) hook.begin(options_);
    // Every asset and configuration file is read now, so all content errors show at once; with
    // any, the run ends after its first frame.
    Content::checkAll();
    const int startErrors = engineErrorCount() - errorsBeforeStart;
    if (startErrors > 0)
        logEngine("the content has " + std::to_string(startErrors) + (startErrors == 1 ? " error" : " errors") +
                  " (above); the run ends after its first frame");

    logEngine("seed " + std::to_string(options_.seed));
    Scenes::load(scene);
    int64_t frames = 0;
    // If the engine has already quit by now, no frame runs and the summary says 0.
    while (!Engine::hasQuit()) {
        Engine::frame(clock.nextFrameSeconds());
        ++frames;
        // Comes before the limit test, so the last frame is shown too.
        if (window_) window_->endFrame();
        // With --frames 5, the count reaches 5 after the fifth frame and the loop ends there; the
        // default of -1 never triggers the limit. The hasQuit() test avoids a second quit when the
        // frame itself asked for one.
        if (((options_.frames >= 0 && frames >= options_.frames) || startErrors > 0) && !Engine::hasQuit()) {
            Engine::quitNow();
        }
    }
    // Taken before the end hooks run, so the exit status matches the summary line.
    const int errors = engineErrorCount();
    const int status = errors > 0 ? 1 : 0;
    logEngine("summary: frames " + std::to_string(frames) + ", engine errors " + std::to_string(errors) +
              ", game errors " + std::to_string(Log::gameErrorCount() - gameErrorsBefore) + ", exit " +
              std::to_string(status));
    Log::flush();
    // Reverse order lets a hook rely, while it ends, on those registered before it. The data
    // folder name is cleared only afterwards, so they can still read it.
    for (auto it = runHooks().rbegin(); it != runHooks().rend(); ++it)
        if (it->end) it->end();
    currentDataDir().clear();
    g_screenW = g_screenH = 0;
    // The engine has to drop its pointer before `autopilot` is destroyed on return.
    Engine::setAutopilot(nullptr);
    Scenes::setChangeListener(nullptr);
    Log::closeFile();
    Prefs::close();
    if (window_) {
        // The order matters: close the window, withdraw the shared pointer, then free the object,
        // so window() never returns a dangling pointer.
        window_->close();
        g_window = nullptr;
        window_.reset();
    }
    return status;
}

// Returns a copy, so a later setArg() or clearArgs() does not affect it. A key given as "k="
// yields an empty string, which differs from none for a missing key.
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
