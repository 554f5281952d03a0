/*
 * Keeps one process-wide list of conflict texts. Registrations may add to it before the engine
 * starts; the report at start marks the engine as started and sends each text as an error. The
 * list is not emptied, so a later start repeats them.
 */
#include "engine/core/builder_registry.h"

#include "engine/core/errors.h"

namespace engine::detail {
namespace {
struct Conflicts {
    std::vector<std::string> texts;
    bool started = false;
};
Conflicts& conflicts() {
    static Conflicts* c = new Conflicts();  // registrations run during static initialisation
    return *c;
}
}  // namespace

void addRegistrationConflict(std::string text, bool reportNow) {
    if (reportNow) reportEngineError(text);
    conflicts().texts.push_back(std::move(text));
}

void reportRegistrationConflicts() {
    conflicts().started = true;
    for (const std::string& t : conflicts().texts) reportEngineError(t);
}

const std::vector<std::string>& registrationConflicts() { return conflicts().texts; }

bool engineStarted() { return conflicts().started; }

// Strips every leading "../" or "./": "../../game/a.cpp" and 12 give "game/a.cpp:12".
std::string registrationPlace(const char* file, int line) {
    if (!file) return "run time";
    std::string_view f(file);
    while (f.substr(0, 3) == "../" || f.substr(0, 2) == "./") f.remove_prefix(f[1] == '/' ? 2 : 3);
    return std::string(f) + ":" + std::to_string(line);
}

}  // namespace engine::detail
