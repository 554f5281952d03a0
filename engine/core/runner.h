#pragma once
// The runner: parses the command line, sets up the engine (seed, data folder, content, log
// switch, start scene, autopilot) and drives the frame loop with its clock until a quit request or
// the frame limit, headless on the virtual 60 Hz clock or in a desktop window (--window) on the
// wall clock. Prints scene changes, log lines, engine errors and a summary.
// Exit status: 0 clean, 1 after any engine error, 2 bad command line (a value out of its range, an
// unknown scene, autopilot or `--arg` value, a missing content folder), a window that cannot open
// or a data folder in use by another instance (the running game holds an OS lock on its data
// folder).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class FrameClock;

class Runner {
public:
    struct Options {
        uint64_t seed = 1;
        int64_t frames = -1;  // -1: until quit
        std::string dataDir = "./userdata";
        std::string contentDir;  // empty: the content default
        bool log = true;
        std::string scene;  // empty: the content's start scene
        std::string autopilot;
        int screenWidth = 0, screenHeight = 0;  // 0: the presentation default
        std::map<std::string, std::string> args;
        bool failFast = false;
        bool help = false;
        bool list = false;  // --list: the registered scenes and autopilots
        bool window = false;  // --window: a desktop window; --headless (the default): none
    };

    // A desktop window the runner drives in place of the headless clock (engine/display
    // provides it). Opened before the run hooks begin, closed after they end.
    class Window {
    public:
        virtual ~Window() = default;
        // False with `error` naming what is missing (no display, no OpenGL 3.3, ...).
        virtual bool open(const Options& options, std::string& error) = 0;
        virtual FrameClock& clock() = 0;
        // After each frame: shows it, paces the next one and collects the window's events.
        virtual void endFrame() = 0;
        virtual void close() = 0;
        // Writes the next drawn frame as a PNG of `supersize` times the screen size.
        virtual bool requestCapture(const std::string& path, int supersize, std::string& error) = 0;
    };
    using WindowFactory = std::unique_ptr<Window> (*)();
    static void setWindowFactory(WindowFactory factory);
    // The open window of the run in progress, or null (headless, or outside a run).
    static Window* window();

    // Parses argv (without the program name); on failure returns none and sets `error`.
    static std::optional<Options> parse(const std::vector<std::string>& argv, std::string& error);
    static const char* usage();
    // The --list text: every registered scene (playable ones first, test fixtures marked) and
    // autopilot, one line each.
    static std::string listing();
    // The frame limit's range (--frames, and --seconds at 60 frames a second).
    static constexpr int64_t maxFrames = 1'000'000'000;
    // The whole program: parse, run, exit status. `defaultContentDir` is used when neither
    // --content nor $SHOOTER_SOURCE_DIR says where the content is.
    static int main(int argc, char** argv, const char* defaultContentDir = nullptr);

    explicit Runner(Options options, std::unique_ptr<FrameClock> clock = nullptr);
    ~Runner();
    int run();

    // `--arg key=value` values, for game and content code (e.g. the level a match starts with).
    static std::optional<std::string> arg(std::string_view key);
    static void setArg(std::string_view key, std::string_view value);
    static void clearArgs();
    // The `--screen` size of the run in progress, or 0 x 0.
    static int screenWidth();
    static int screenHeight();
    // The user data folder of the run in progress (the `--data` folder), empty outside a run.
    static const std::string& dataDir();

    // Areas that need the run's settings (data folder, services) register a hook; hooks run in
    // registration order once the log, prefs and content are set up, before the first scene loads,
    // and their `end` in reverse order after the last frame.
    struct RunHook {
        void (*begin)(const Options&) = nullptr;
        void (*end)() = nullptr;
    };
    static void addRunHook(RunHook hook);

    // A check of `--arg` values (read with arg()), registered by the code that reads them (the
    // level a match starts with). Checks run before the first scene loads, with the content
    // folder set; an error text refuses the run (exit status 2). `scene` is the scene the run
    // starts with.
    using ArgCheck = std::string (*)(const std::string& scene);
    static void addArgCheck(ArgCheck check);

private:
    Options options_;
    std::unique_ptr<FrameClock> clock_;
    std::unique_ptr<Window> window_;
};

}  // namespace engine
