#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

enum class TaskState { Pending, Completed, Faulted, Cancelled };

using MainThreadPoster = std::function<void(std::function<void()>)>;

// The result of an SDK operation that finishes later. A routine waits on it with the predicate
// wait (`done()` is safe from any thread); continuations run either on the thread that finishes
// the task (the SDK thread) or posted to the main thread.
template <class T>
class PlatformTask {
public:
    PlatformTask() = default;

    bool done() const { return state && state->read([](const Shared& s) { return s.state != TaskState::Pending; }); }
    TaskState status() const {
        return state ? state->read([](const Shared& s) { return s.state; }) : TaskState::Pending;
    }
    bool completed() const { return status() == TaskState::Completed; }
    bool faulted() const { return status() == TaskState::Faulted; }
    bool cancelled() const { return status() == TaskState::Cancelled; }
    // The value of a completed task; a default value otherwise.
    T value() const {
        return state ? state->read([](const Shared& s) { return s.value.value_or(T{}); }) : T{};
    }
    // The error text of a faulted task; empty otherwise.
    std::string error() const {
        return state ? state->read([](const Shared& s) { return s.error; }) : std::string{};
    }

    // Runs `fn` on the thread that finishes the task, or at once if it is already done.
    void then(std::function<void(const PlatformTask&)> fn) const { attach(std::move(fn), false); }
    // Posts `fn` to the main thread once the task is done.
    void thenOnMain(std::function<void(const PlatformTask&)> fn) const { attach(std::move(fn), true); }

private:
    template <class>
    friend class PlatformTaskSource;

    struct Continuation {
        std::function<void(const PlatformTask&)> fn;
        bool onMain;
    };
    struct Shared {
        TaskState state = TaskState::Pending;
        std::optional<T> value;
        std::string error;
        std::vector<Continuation> continuations;
    };
    struct Box {
        mutable std::mutex mutex;
        Shared shared;
        MainThreadPoster post;
        template <class F>
        auto read(F f) const {
            std::lock_guard lock(mutex);
            return f(shared);
        }
    };

    explicit PlatformTask(std::shared_ptr<Box> b) : state(std::move(b)) {}

    void attach(std::function<void(const PlatformTask&)> fn, bool onMain) const {
        if (!state) return;
        {
            std::lock_guard lock(state->mutex);
            if (state->shared.state == TaskState::Pending) {
                state->shared.continuations.push_back({std::move(fn), onMain});
                return;
            }
        }
        dispatch(Continuation{std::move(fn), onMain});
    }

    void dispatch(Continuation c) const {
        if (c.onMain && state->post) {
            PlatformTask self = *this;
            state->post([self, fn = std::move(c.fn)] { fn(self); });
        } else {
            c.fn(*this);
        }
    }

    std::shared_ptr<Box> state;
};

// The producing side: the service keeps it and finishes the task exactly once.
template <class T>
class PlatformTaskSource {
public:
    explicit PlatformTaskSource(MainThreadPoster post = {}) : box(std::make_shared<Box>()) {
        box->post = std::move(post);
    }

    PlatformTask<T> task() const { return PlatformTask<T>(box); }

    bool complete(T value) { return finish(TaskState::Completed, std::move(value), {}); }
    bool fault(std::string message) { return finish(TaskState::Faulted, std::nullopt, std::move(message)); }
    bool cancel() { return finish(TaskState::Cancelled, std::nullopt, {}); }

private:
    using Box = typename PlatformTask<T>::Box;
    using Continuation = typename PlatformTask<T>::Continuation;

    bool finish(TaskState s, std::optional<T> value, std::string message) {
        std::vector<Continuation> continuations;
        {
            std::lock_guard lock(box->mutex);
            if (box->shared.state != TaskState::Pending) return false;
            box->shared.state = s;
            box->shared.value = std::move(value);
            box->shared.error = std::move(message);
            continuations.swap(box->shared.continuations);
        }
        PlatformTask<T> t(box);
        for (auto& c : continuations) t.dispatch(std::move(c));
        return true;
    }

    std::shared_ptr<Box> box;
};

// A task that carries no value.
using PlatformTaskVoid = PlatformTask<std::monostate>;

}  // namespace engine
