#pragma once
// Private to the data folder and the main-thread queue: where their diagnostics go. Kept in one
// place so the lines can move to the engine log without touching the callers.
#include <string_view>

namespace engine::data_detail {

void info(std::string_view text);
void warning(std::string_view text);
void error(std::string_view text);
// A missing named content item or a similar broken promise of the content: counted by the runner.
void engineError(std::string_view text);

}  // namespace engine::data_detail
