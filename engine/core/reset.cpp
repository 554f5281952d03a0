/*
 * Keeps reset functions in one list and runs a sorted copy of it, so a function registered during
 * a run waits for the next one.
 */
#include "engine/core/reset.h"

#include <algorithm>
#include <vector>

namespace engine {
namespace {
struct Entry {
    ResetFn fn;
    int priority;
    int sequence;
};
// Built on first use, so registrars in other .cpp files can run in any order.
std::vector<Entry>& entries() {
    static std::vector<Entry> list;
    return list;
}
}  // namespace

void registerReset(ResetFn fn, int priority) {
    auto& list = entries();
    list.push_back({fn, priority, static_cast<int>(list.size())});
}

void runResets() {
    std::vector<Entry> sorted = entries();
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Entry& a, const Entry& b) { return a.priority > b.priority; });
    for (const Entry& e : sorted) e.fn();
}
}  // namespace engine
