#pragma once
// Routines: C++20 coroutines hosted by a component. `host.startRoutine(r)` runs the routine to its
// first wait before returning. A routine stops when its host's object goes inactive or the host is
// destroyed (not when the host is merely disabled), when stopped by handle, name or all, or when
// it throws (an engine error).
//
// Awaiting: the waits that hold a callable (`WaitUntil`, `WaitWhile`, and what returns one, such
// as `tweenDone`) are declared as named locals and the local is awaited, because GCC 12 miscompiles
// a co_await on such a temporary: `WaitUntil ready([&] { return done; }); co_await ready;`. Every
// other wait is awaited directly: `co_await waitSeconds(0.5f);`, `co_await nextFrame();`. A named
// wait of the other kinds only where one object is awaited again in a loop.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>

namespace engine {

class Component;

class Routine {
public:
    struct promise_type {
        uint32_t record = 0xffffffffu;
        bool threw = false;
        std::exception_ptr error;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : h_(other.h_) { other.h_ = nullptr; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();  // a routine never started is discarded

    Handle release() {
        Handle h = h_;
        h_ = nullptr;
        return h;
    }

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

// Names a started routine. Non-empty once assigned from a start, and stays so after the end;
// done() tells whether it has ended (or was refused).
class RoutineHandle {
public:
    RoutineHandle() = default;
    bool done() const;
    bool empty() const { return generation_ == 0; }
    explicit operator bool() const { return !empty(); }
    friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;

    // Awaiting a handle resumes right after that routine ends or is stopped (at once if it has).
    bool await_ready() const noexcept { return done(); }
    void await_suspend(Routine::Handle waiter) const;
    void await_resume() const noexcept {}

private:
    friend struct RoutineAccess;
    RoutineHandle(uint32_t index, uint32_t generation) : index_(index), generation_(generation) {}
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

namespace detail {
enum class WaitKind : uint8_t { None, NextFrame, Scaled, Real, Until, While, EndOfFrame, PhysicsStep, Routine };
void beginWait(Routine::Handle h, WaitKind kind, double seconds, const std::function<bool()>* predicate);
}  // namespace detail

// Waits. Each await measures afresh, so a wait object can be awaited again.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::beginWait(h, detail::WaitKind::NextFrame, 0, nullptr); }
    void await_resume() const noexcept {}
};
inline NextFrame nextFrame() { return {}; }

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::beginWait(h, detail::WaitKind::EndOfFrame, 0, nullptr); }
    void await_resume() const noexcept {}
};
inline EndOfFrame endOfFrame() { return {}; }

struct NextPhysicsStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::beginWait(h, detail::WaitKind::PhysicsStep, 0, nullptr); }
    void await_resume() const noexcept {}
};
inline NextPhysicsStep nextPhysicsStep() { return {}; }

// Scaled seconds: resumes at the first routine phase with time() >= start + seconds (never while
// the time scale is 0); seconds <= 0 waits for the next frame.
struct WaitSeconds {
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::beginWait(h, detail::WaitKind::Scaled, seconds, nullptr); }
    void await_resume() const noexcept {}
};
inline WaitSeconds waitSeconds(float seconds) { return {seconds}; }

struct WaitRealSeconds {
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::beginWait(h, detail::WaitKind::Real, seconds, nullptr); }
    void await_resume() const noexcept {}
};
inline WaitRealSeconds waitRealSeconds(float seconds) { return {seconds}; }

// Checked once per routine phase from the next frame on.
class WaitUntil {
public:
    explicit WaitUntil(std::function<bool()> condition) : condition_(std::move(condition)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::beginWait(h, detail::WaitKind::Until, 0, &condition_); }
    void await_resume() const noexcept {}

private:
    std::function<bool()> condition_;
};

class WaitWhile {
public:
    explicit WaitWhile(std::function<bool()> condition) : condition_(std::move(condition)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::beginWait(h, detail::WaitKind::While, 0, &condition_); }
    void await_resume() const noexcept {}

private:
    std::function<bool()> condition_;
};

namespace detail {
// Number of routines currently alive (tests, diagnostics).
int liveRoutineCount();
}  // namespace detail

}  // namespace engine
