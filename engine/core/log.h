#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// Game and engine diagnostics. Written while the log is on (Log::setEnabled).
void logInfo(std::string_view text);
void logWarning(std::string_view text);
void logError(std::string_view text);

// Runner lines and engine errors: always written, whatever the switch says.
void logEngine(std::string_view text);
void logEngineError(std::string_view text);
void logAlways(LogLevel level, std::string_view text);

// Forms taking a callable that returns the text: it is only called when the line is wanted,
// so a switched-off log costs no formatting.
template <std::invocable F>
void logInfo(F&& makeText);
template <std::invocable F>
void logWarning(F&& makeText);
template <std::invocable F>
void logError(F&& makeText);

// Where lines are echoed besides the log file. The headless runner echoes to stdout so they
// are part of its transcript.
enum class LogConsole { Stderr, Stdout, None };

struct LogLine {
    LogLevel level = LogLevel::Info;
    std::string text;    // without the frame/time prefix
    bool muted = false;  // a game line dropped because the log was off
};

class Log {
public:
    // The one switch for game lines (runner and engine-error lines ignore it).
    static void setEnabled(bool on);
    static bool enabled();

    // Starts writing `<dataDir>/log.txt`; the previous run's file is kept as log.previous.txt.
    // Returns false (and keeps logging to the console only) when the file cannot be opened.
    // A file about to pass 10 MB starts again: the full one becomes log.previous.txt. A text
    // longer than 4 KB is cut there, with "… (N more bytes)" (files, console and captures alike).
    static bool openFile(const std::string& dataDir);
    static void closeFile();
    // The size at which log.txt starts again (0: the 10 MB default, as after resetForTests).
    static void setRotationSize(std::size_t bytes);

    static void setConsole(LogConsole console);

    // The prefix of every line written from now on.
    static void setFrameInfo(std::uint64_t frame, double realTime);

    // Writes buffered lines to the console and the file. Called at frame end.
    static void flush();

    // Back to the start state: on, no file (flushed first), console stderr, frame 0.
    static void resetForTests();

    // Game lines written at error level since the start (or the last reset), for the run's
    // summary; engine errors are counted apart (engineErrorCount).
    static std::uint64_t gameErrorCount();

    // True when a game line at this moment would be written or captured (the callable
    // overloads use it).
    static bool wants();
};

// Collects the lines written while it lives (innermost and outer captures all see them).
// Muted game lines are collected too when asked for.
class LogCapture {
public:
    explicit LogCapture(bool includeMuted = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines() const;
    // Lines at this level (muted ones included when collected).
    int count(LogLevel level) const;
    // True when some collected line contains `fragment`.
    bool contains(std::string_view fragment) const;
    void clear();

    // Internal: called by the log under its lock.
    void add(const LogLine& line);
    bool includesMuted() const { return includeMuted_; }

private:
    bool includeMuted_;
    std::vector<LogLine> lines_;
};

namespace test {
using engine::LogCapture;
}

namespace detail {
void logMuted(LogLevel level, std::string_view text);
// An engine diagnostic under the game switch: written like a game line, but not counted as one.
void logEngineDiagnostic(LogLevel level, std::string_view text);
}

template <std::invocable F>
void logInfo(F&& makeText) {
    if (Log::wants()) {
        const std::string text{makeText()};
        if (Log::enabled()) logInfo(text); else detail::logMuted(LogLevel::Info, text);
    }
}
template <std::invocable F>
void logWarning(F&& makeText) {
    if (Log::wants()) {
        const std::string text{makeText()};
        if (Log::enabled()) logWarning(text); else detail::logMuted(LogLevel::Warning, text);
    }
}
template <std::invocable F>
void logError(F&& makeText) {
    if (Log::wants()) {
        const std::string text{makeText()};
        if (Log::enabled()) logError(text); else detail::logMuted(LogLevel::Error, text);
    }
}

}  // namespace engine
