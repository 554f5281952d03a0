#pragma once
// Questions tests ask of the lines a LogCapture collected.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"

namespace engine::test {

// Lines that contain `fragment` (of any level, or of `level` only).
int linesWith(const LogCapture& log, std::string_view fragment);
int linesWith(const LogCapture& log, LogLevel level, std::string_view fragment);
// The texts of those lines, in the order written.
std::vector<std::string> textsWith(const LogCapture& log, std::string_view fragment);
std::vector<std::string> textsWith(const LogCapture& log, LogLevel level, std::string_view fragment);
// Lines that read exactly `text`.
int linesExactly(const LogCapture& log, std::string_view text);
inline bool hasLine(const LogCapture& log, std::string_view text) { return linesExactly(log, text) > 0; }

}  // namespace engine::test
