#include "engine/data/data_log.h"

#include <cstdio>
#include <mutex>

namespace engine::data_detail {
namespace {

std::mutex& lineMutex() {
    static std::mutex m;
    return m;
}

void write(const char* level, std::string_view text) {
    std::lock_guard lock(lineMutex());
    std::fprintf(stderr, "[%s] %.*s\n", level, static_cast<int>(text.size()), text.data());
}

}  // namespace

void info(std::string_view text) { write("info", text); }
void warning(std::string_view text) { write("warning", text); }
void error(std::string_view text) { write("error", text); }
void engineError(std::string_view text) { write("engine error", text); }

}  // namespace engine::data_detail
