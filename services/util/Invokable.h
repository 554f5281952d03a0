#pragma once
#include <functional>
#include <type_traits>
#include <utility>

#include "engine/core/ref.h"

// A parameterless call, optionally tied to the object or component it works on: once that
// target is gone the call does nothing, so a scheduled call never reaches a destroyed owner.
class Invokable {
public:
    Invokable() = default;
    template <class F>
        requires std::is_invocable_r_v<void, F&> && (!std::is_same_v<std::decay_t<F>, Invokable>)
    Invokable(F&& fn) : fn_(std::forward<F>(fn)) {}   // NOLINT: a plain call converts
    Invokable(engine::RefBase target, std::function<void()> fn)
        : fn_(std::move(fn)), target_(target), hasTarget_(true) {}

    // Set, and its target (when it has one) still alive.
    bool canRun() const;
    explicit operator bool() const { return static_cast<bool>(fn_); }
    // Runs the call when it can; does nothing otherwise.
    void operator()() const {
        if (canRun()) fn_();
    }

private:
    std::function<void()> fn_;
    engine::RefBase target_;
    bool hasTarget_ = false;
};
