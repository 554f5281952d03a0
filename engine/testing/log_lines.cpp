/*
 * Filters captured log lines by text and optionally by level. The fragment queries share one
 * collecting pass and return either its texts or their number, so both always agree; exact
 * matching has its own loop.
 */
#include "engine/testing/log_lines.h"

#include <optional>

namespace engine::test {

namespace {
std::vector<std::string> collect(const LogCapture& log, std::optional<LogLevel> level, std::string_view fragment) {
    std::vector<std::string> found;
    for (const LogLine& line : log.lines())
        if ((!level || line.level == *level) && line.text.find(fragment) != std::string::npos)
            found.push_back(line.text);
    return found;
}
}  // namespace

int linesWith(const LogCapture& log, std::string_view fragment) {
    return static_cast<int>(collect(log, std::nullopt, fragment).size());
}

int linesWith(const LogCapture& log, LogLevel level, std::string_view fragment) {
    return static_cast<int>(collect(log, level, fragment).size());
}

std::vector<std::string> textsWith(const LogCapture& log, std::string_view fragment) {
    return collect(log, std::nullopt, fragment);
}

std::vector<std::string> textsWith(const LogCapture& log, LogLevel level, std::string_view fragment) {
    return collect(log, level, fragment);
}

int linesExactly(const LogCapture& log, std::string_view text) {
    int n = 0;
    // Compares the whole text, so "door" does not count "door jammed".
    for (const LogLine& line : log.lines()) n += line.text == text ? 1 : 0;
    return n;
}

}  // namespace engine::test
