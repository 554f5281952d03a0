/*
 * Keeps a list of service calls in memory, in the order they were recorded. One mutex guards the
 * switch and the list, and queries return copies, so a caller can walk a result while other
 * threads go on recording.
 */
#include "engine/platform/sdk/platform_journal.h"

#include <mutex>

namespace engine {

struct PlatformJournal::State {
    mutable std::mutex mutex;
    bool enabled = false;
    std::vector<JournalEntry> entries;
};

PlatformJournal::PlatformJournal() : state(std::make_unique<State>()) {}
// Defined here because State must be a complete type where it is destroyed.
PlatformJournal::~PlatformJournal() = default;

// Switching off stops new entries but keeps the old ones; clear removes them.
void PlatformJournal::setEnabled(bool on) {
    std::lock_guard lock(state->mutex);
    state->enabled = on;
}

bool PlatformJournal::enabled() const {
    std::lock_guard lock(state->mutex);
    return state->enabled;
}

void PlatformJournal::record(JournalEntry entry) {
    std::lock_guard lock(state->mutex);
    // Tested under the lock because the journal may have been switched off since the caller asked
    // enabled().
    if (state->enabled) state->entries.push_back(std::move(entry));
}

std::vector<JournalEntry> PlatformJournal::entries() const {
    std::lock_guard lock(state->mutex);
    return state->entries;
}

// An empty operation matches every operation of the service.
std::vector<JournalEntry> PlatformJournal::find(const std::string& service, const std::string& operation) const {
    std::lock_guard lock(state->mutex);
    std::vector<JournalEntry> out;
    for (const auto& e : state->entries)
        if (e.service == service && (operation.empty() || e.operation == operation)) out.push_back(e);
    return out;
}

std::size_t PlatformJournal::count(const std::string& service, const std::string& operation) const {
    // find takes the lock itself; locking here as well would deadlock.
    return find(service, operation).size();
}

void PlatformJournal::clear() {
    std::lock_guard lock(state->mutex);
    state->entries.clear();
}

}  // namespace engine
