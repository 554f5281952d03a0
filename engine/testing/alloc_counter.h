#pragma once
// Counts heap allocations made by the test binary (it replaces the global operator new), so a
// test can check that steady-state frames allocate nothing.
#include <cstdint>

namespace engine::test {

// Allocations on any thread since the process started.
uint64_t allocationCount();

// Allocations made while this scope lives.
class AllocationScope {
public:
    AllocationScope() : start_(allocationCount()) {}
    uint64_t count() const { return allocationCount() - start_; }

private:
    uint64_t start_;
};

// Calls of malloc on this thread while this scope lives: what Bullet, Detour and SQLite allocate,
// which operator new never sees. Only the sanitizer build can watch malloc (`watching()`).
class MallocScope {
public:
    MallocScope();
    ~MallocScope();
    MallocScope(const MallocScope&) = delete;
    MallocScope& operator=(const MallocScope&) = delete;
    static bool watching();
    long count() const;

private:
    long start_;
    bool outer_;
};

}  // namespace engine::test
