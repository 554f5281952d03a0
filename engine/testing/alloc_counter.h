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

}  // namespace engine::test
