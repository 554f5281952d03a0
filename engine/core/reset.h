#pragma once
// Test isolation: every folder's global state registers a reset function here; the engine calls
// them all when it is torn down or recreated (the test fixture does this for each test).
#include "engine/core/detail/token_paste.h"

namespace engine {

using ResetFn = void (*)();
void registerReset(ResetFn fn, int priority = 0);
// Runs every registered reset function (higher priority first, then registration order).
void runResets();

namespace detail {
struct ResetRegistrar {
    ResetRegistrar(ResetFn fn, int priority = 0) { registerReset(fn, priority); }
};
}  // namespace detail
}  // namespace engine

// ON_ENGINE_RESET(fn) or ON_ENGINE_RESET(fn, priority): at namespace scope in a .cpp; fn is a
// void() function. Higher priorities run first (default 0).
#define ON_ENGINE_RESET(...) \
    static ::engine::detail::ResetRegistrar ENGINE_CAT(engineReset_, __COUNTER__){__VA_ARGS__};
