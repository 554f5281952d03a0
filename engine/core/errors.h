#pragma once
// Engine errors: an exception escaping an engine-to-game call, a broken invariant, a missing named
// content item or method. Each is logged (always, whatever the log switch) and counted; the
// runner exits with status 1 after any. Game error lines are not engine errors.
#include <exception>
#include <string_view>

namespace engine {

class Component;

void reportEngineError(std::string_view text);
int engineErrorCount();
// With fail-fast on, the first engine error requests quit.
void setFailFast(bool on);
// Called for each engine error after it is logged (the runner prints and counts through it).
using EngineErrorListener = void (*)(std::string_view text);
void setEngineErrorListener(EngineErrorListener listener);

// "exception in <kind> of <object path> (<Type>): <what>"
void reportCallException(const Component& component, std::string_view kind, std::string_view what);

// Runs one engine-to-game call; an escaping exception becomes an engine error.
template <class Fn>
bool guardedCall(const Component& component, std::string_view kind, Fn&& fn) {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        reportCallException(component, kind, e.what());
    } catch (...) {
        reportCallException(component, kind, "unknown exception");
    }
    return false;
}

namespace detail {
// Error-level diagnostic lines of the engine that are not engine errors.
void errorLine(std::string_view text);
void warningLine(std::string_view text);
}  // namespace detail
}  // namespace engine
