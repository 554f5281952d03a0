/*
 * Builds log lines into one process-wide buffer and sends that buffer to the console and log.txt
 * as a batch. A line gets its frame and time prefix under the mutex, goes at once to the live
 * captures, and waits in the buffer until a flush, a full buffer, a console change or closing the
 * file. Game lines pass the on/off switch first; when it is off they reach only captures that
 * asked for muted lines. Functions ending in Locked, and LogCapture::add, rely on the caller
 * holding the mutex, which is not recursive, so they must not lock it themselves.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <mutex>

namespace engine {

namespace {

// log.txt is started again (the full one kept as log.previous.txt) before it passes this size.
constexpr std::size_t kRotateBytes = 10u * 1024 * 1024;
// A longer text is cut: one line never floods the file or the console.
constexpr std::size_t kMaxLineBytes = 4096;

struct LogState {
    std::mutex mutex;
    bool enabled = true;
    LogConsole console = LogConsole::Stderr;
    std::FILE* file = nullptr;
    std::string fileDir;         // the data folder of the open file
    std::size_t fileBytes = 0;   // written to the open file
    std::size_t rotateBytes = kRotateBytes;
    std::uint64_t frame = 0;
    double realTime = 0.0;
    std::string pending;  // keeps its capacity, so steady-state logging does not allocate
    // Not owned: each capture adds itself when constructed and removes itself when destroyed.
    std::vector<LogCapture*> captures;
    bool exitHookInstalled = false;
};

// Built on first use, so code that logs during static initialisation still finds a constructed
// state.
LogState& state() {
    static LogState s;
    return s;
}

// Lines accumulate until flush; a run of errors within one frame should not grow without bound.
constexpr std::size_t kFlushThreshold = 256 * 1024;

namespace fs = std::filesystem;

// Closes a full log.txt, keeps it as log.previous.txt (replacing the one kept at start) and opens a
// new one.
void rotateLocked(LogState& s) {
    // The file must be closed before the rename and fileBytes must restart at 0, or the next batch
    // would rotate again. If the reopen fails, file stays null and later batches go to the console
    // only.
    std::fclose(s.file);
    s.file = nullptr;
    s.fileBytes = 0;
    std::error_code ec;
    const fs::path dir(s.fileDir);
    fs::rename(dir / "log.txt", dir / "log.previous.txt", ec);
    s.file = std::fopen((dir / "log.txt").string().c_str(), "wb");
}

// Echoes to the console first, then appends to the file. The buffer is cleared even when neither
// target is set, so it cannot pile up.
void writePendingLocked(LogState& s) {
    if (s.pending.empty()) return;
    if (s.console == LogConsole::Stderr) {
        std::fwrite(s.pending.data(), 1, s.pending.size(), stderr);
        std::fflush(stderr);
    } else if (s.console == LogConsole::Stdout) {
        std::fwrite(s.pending.data(), 1, s.pending.size(), stdout);
        std::fflush(stdout);
    }
    // Checked before writing, so a batch is never split over two files: with a limit of 1000, 960
    // bytes written and 60 pending, the 60 open the new file. Requiring fileBytes > 0 lets a batch
    // larger than the limit go whole into an empty file instead of rotating an empty one.
    if (s.file && s.fileBytes > 0 && s.fileBytes + s.pending.size() > s.rotateBytes) rotateLocked(s);
    if (s.file) {
        std::fwrite(s.pending.data(), 1, s.pending.size(), s.file);
        std::fflush(s.file);
        s.fileBytes += s.pending.size();
    }
    s.pending.clear();
}

// Writes out what is pending and closes log.txt, if it is open.
void closeFileLocked(LogState& s) {
    writePendingLocked(s);
    if (!s.file) return;
    std::fclose(s.file);
    s.file = nullptr;
}

void flushAtExit() { Log::flush(); }

const char* levelLabel(LogLevel level) {
    switch (level) {
        case LogLevel::Warning: return "Warning: ";
        case LogLevel::Error: return "Error: ";
        case LogLevel::Info: break;
    }
    return "";
}

// The first `kMaxLineBytes` of the text, not splitting a UTF-8 character; all of a shorter one.
std::string_view keptPart(std::string_view text) {
    if (text.size() <= kMaxLineBytes) return text;
    // text[n] is the first byte left out, and it exists because the text is longer than n. If it
    // continues a character, n steps back to that character's lead byte: with 4094 ASCII bytes and
    // then a three-byte character, n goes 4096, 4095, 4094.
    std::size_t n = kMaxLineBytes;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;  // a continuation byte
    return text.substr(0, n);
}

// "… (N more bytes)" after a cut text.
void appendCutNote(std::string& out, std::size_t cut) {
    // A 64-bit count has at most 20 digits. to_chars adds no terminator, so the end pointer marks
    // the length.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, cut).ptr;
    out.append("\xE2\x80\xA6 (");
    out.append(digits, end);
    out.append(" more bytes)");
}

// Ignores the switch; callers that must respect it go through writeGame.
void write(LogLevel level, std::string_view fullText) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    const std::string_view text = keptPart(fullText);
    const std::size_t cut = fullText.size() - text.size();
    // Registered after state() has been constructed. Exit handlers and static destructors run in
    // reverse order, so the last flush happens while the state still exists.
    if (!s.exitHookInstalled) {
        s.exitHookInstalled = true;
        std::atexit(flushAtExit);
    }
    // Captures see the line before any flush, with the cut applied but without prefix or level
    // label.
    if (!s.captures.empty()) {
        LogLine line{level, std::string(text), false};
        if (cut > 0) appendCutNote(line.text, cut);
        for (LogCapture* c : s.captures) c->add(line);
    }
    // "[frame seconds] ", written without the C locale so the text is the same everywhere.
    char prefix[64];
    char* p = prefix;
    *p++ = '[';
    p = std::to_chars(p, prefix + 30, s.frame).ptr;
    *p++ = ' ';
    // Frame 12 at 0.2 s gives "[12 0.200] ". A time too long for the space left makes to_chars
    // fail, and p then stays put, leaving the time blank rather than copying unspecified bytes.
    const auto time = std::to_chars(p, prefix + 60, s.realTime, std::chars_format::fixed, 3);
    p = time.ec == std::errc() ? time.ptr : p;
    *p++ = ']';
    *p++ = ' ';
    s.pending.append(prefix, p);
    s.pending.append(levelLabel(level));
    s.pending.append(text);
    if (cut > 0) appendCutNote(s.pending, cut);
    s.pending.push_back('\n');
    if (s.pending.size() > kFlushThreshold) writePendingLocked(s);
}

// Relaxed order is enough because no other data is published through this counter.
std::atomic<std::uint64_t> g_gameErrors{0};

// Log::enabled() locks and releases the mutex before write() or logMuted() locks it again, so the
// switch may change in between. Passing counted as false keeps engine diagnostics out of the game
// error total.
void writeGame(LogLevel level, std::string_view text, bool counted = true) {
    if (Log::enabled()) {
        if (counted && level == LogLevel::Error) g_gameErrors.fetch_add(1, std::memory_order_relaxed);
        write(level, text);
    } else {
        detail::logMuted(level, text);
    }
}

}  // namespace

void detail::logMuted(LogLevel level, std::string_view text) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    // Looks for an interested capture first, so the text is copied only when one will take it.
    bool anyWants = false;
    for (LogCapture* c : s.captures) anyWants = anyWants || c->includesMuted();
    if (!anyWants) return;
    const LogLine line{level, std::string(text), true};
    for (LogCapture* c : s.captures)
        if (c->includesMuted()) c->add(line);
}

void logInfo(std::string_view text) { writeGame(LogLevel::Info, text); }
void logWarning(std::string_view text) { writeGame(LogLevel::Warning, text); }
void logError(std::string_view text) { writeGame(LogLevel::Error, text); }
void detail::logEngineDiagnostic(LogLevel level, std::string_view text) { writeGame(level, text, false); }
void logEngine(std::string_view text) { write(LogLevel::Info, text); }
void logEngineError(std::string_view text) { write(LogLevel::Error, text); }
void logAlways(LogLevel level, std::string_view text) { write(level, text); }

void Log::setEnabled(bool on) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.enabled = on;
}

bool Log::enabled() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    return s.enabled;
}

bool Log::wants() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.enabled) return true;
    return std::any_of(s.captures.begin(), s.captures.end(),
                       [](const LogCapture* c) { return c->includesMuted(); });
}

bool Log::openFile(const std::string& dataDir) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    // Closing first sends lines still pending to the old file, and lets that file be renamed when
    // the same folder is opened again.
    closeFileLocked(s);
    std::error_code ec;
    const fs::path dir(dataDir);
    fs::create_directories(dir, ec);
    const fs::path current = dir / "log.txt";
    if (fs::exists(current, ec)) fs::rename(current, dir / "log.previous.txt", ec);
    s.file = std::fopen(current.string().c_str(), "wb");
    s.fileDir = dir.string();
    s.fileBytes = 0;
    return s.file != nullptr;
}

void Log::closeFile() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    closeFileLocked(s);
}

void Log::setRotationSize(std::size_t bytes) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.rotateBytes = bytes > 0 ? bytes : kRotateBytes;
}

void Log::setConsole(LogConsole console) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    // Lines already buffered go to the console that was set when they were logged.
    writePendingLocked(s);
    s.console = console;
}

void Log::setFrameInfo(std::uint64_t frame, double realTime) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    // The prefix is built when a line is written, so pending lines keep their earlier frame and
    // time.
    s.frame = frame;
    s.realTime = realTime;
}

void Log::flush() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    writePendingLocked(s);
}

void Log::resetForTests() {
    // Runs before the lock is taken because closeFile() locks the mutex itself. Registered
    // captures stay registered and keep their lines.
    closeFile();
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.enabled = true;
    s.console = LogConsole::Stderr;
    s.rotateBytes = kRotateBytes;
    s.frame = 0;
    s.realTime = 0.0;
    g_gameErrors.store(0, std::memory_order_relaxed);
}

std::uint64_t Log::gameErrorCount() { return g_gameErrors.load(std::memory_order_relaxed); }

LogCapture::LogCapture(bool includeMuted) : includeMuted_(includeMuted) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.captures.push_back(this);
}

LogCapture::~LogCapture() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.captures.erase(std::remove(s.captures.begin(), s.captures.end(), this), s.captures.end());
}

void LogCapture::add(const LogLine& line) { lines_.push_back(line); }

// Returns a copy made under the lock, so the caller can walk it while other threads keep logging.
std::vector<LogLine> LogCapture::lines() const {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    return lines_;
}

int LogCapture::count(LogLevel level) const {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                          [level](const LogLine& l) { return l.level == level; }));
}

bool LogCapture::contains(std::string_view fragment) const {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    return std::any_of(lines_.begin(), lines_.end(), [fragment](const LogLine& l) {
        return l.text.find(fragment) != std::string::npos;
    });
}

void LogCapture::clear() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    lines_.clear();
}

}  // namespace engine
