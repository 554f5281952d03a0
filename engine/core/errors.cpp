/*
 * Funnels engine errors through one function that counts, logs, notifies the listener and, with
 * fail-fast on, requests quit. Exceptions caught by guardedCall are formatted here and take the
 * same path.
 */
#include "engine/core/errors.h"

#include <string>

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/reset.h"
#include "engine/core/scene_object.h"

namespace engine {
namespace {
int g_errors = 0;
bool g_failFast = false;
EngineErrorListener g_listener = nullptr;
// The listener is left in place, so one installed before Engine::reset also hears errors reported
// during it.
void resetErrors() {
    g_errors = 0;
    g_failFast = false;
}
ON_ENGINE_RESET(resetErrors)
}  // namespace

void reportEngineError(std::string_view text) {
    ++g_errors;
    logEngineError(std::string("engine error: ") + std::string(text));
    if (g_listener) g_listener(text);
    // Only requests the quit, so the caller carries on and the frame finishes.
    if (g_failFast) App::quit();
}

int engineErrorCount() { return g_errors; }
void setFailFast(bool on) { g_failFast = on; }
void setEngineErrorListener(EngineErrorListener listener) { g_listener = listener; }

void reportCallException(const Component& component, std::string_view kind, std::string_view what) {
    std::string text = "exception in ";
    text += kind;
    text += " of ";
    text += component.object().path();
    text += " (";
    text += component.type().name;
    text += "): ";
    text += what;
    reportEngineError(text);
}

namespace detail {
// These two bypass the count, the listener and fail-fast.
void errorLine(std::string_view text) { logEngineDiagnostic(LogLevel::Error, text); }
void warningLine(std::string_view text) { logEngineDiagnostic(LogLevel::Warning, text); }
}  // namespace detail
}  // namespace engine
