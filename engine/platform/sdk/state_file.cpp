#include "engine/platform/sdk/state_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace engine {

namespace fs = std::filesystem;

StateFile::StateFile(std::string dir, std::string fileName, PlatformLogSink sink)
    : folder(std::move(dir)), fullPath((fs::path(folder) / fileName).string()), log(std::move(sink)) {}

std::string StateFile::load() {
    std::error_code ec;
    if (folder.empty() || !fs::exists(fullPath, ec)) return "{}";
    std::ifstream in(fullPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = nlohmann::json::parse(text.str(), nullptr, false);
    if (!in.bad() && !parsed.is_discarded() && parsed.is_object()) return text.str();

    // Damaged: keep it for a person to look at, start again from nothing.
    std::string aside = fullPath + ".damaged";
    for (int n = 1; fs::exists(aside, ec); ++n) aside = fullPath + ".damaged" + std::to_string(n);
    fs::rename(fullPath, aside, ec);
    if (log)
        log(PlatformLogLevel::Error, "platform: " + fs::path(fullPath).filename().string() +
                                         " was damaged; moved aside to " + fs::path(aside).filename().string() +
                                         ", starting empty");
    return "{}";
}

bool StateFile::save(const std::string& jsonText) {
    bool ok = !folder.empty();
    const std::string temp = fullPath + ".tmp";
    if (ok) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << jsonText;
        out.flush();
        ok = out.good();
        out.close();
        if (ok) {
            fs::rename(temp, fullPath, ec);
            ok = !ec;
        }
        if (!ok) fs::remove(temp, ec);
    }
    if (!ok && !reportedWriteFailure) {
        reportedWriteFailure = true;
        if (log)
            log(PlatformLogLevel::Error, "platform: cannot write " + fs::path(fullPath).filename().string() +
                                             "; its state stays in memory this session");
    }
    return ok;
}

bool appendLine(const std::string& path, const std::string& line) {
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) return false;
    bool ok = std::fputs(line.c_str(), f) >= 0 && std::fputc('\n', f) != EOF;
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

}  // namespace engine
