#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// One call into a service or one callback out of it.
struct JournalEntry {
    double time = 0.0;      // platform time
    std::string thread;     // "main", "sdk" or "other"
    std::string service;    // "ads", "consent", "analytics", ...
    std::string operation;  // "load", "opened", ...
    std::string arguments;  // free text, already masked where it holds identifiers
};

// Every call and callback, kept for tests; off in the app unless the configuration turns it on.
class PlatformJournal {
public:
    PlatformJournal();
    ~PlatformJournal();

    void setEnabled(bool on);
    bool enabled() const;
    void record(JournalEntry entry);

    std::vector<JournalEntry> entries() const;
    // Entries of one service (and operation, unless empty), in order.
    std::vector<JournalEntry> find(const std::string& service, const std::string& operation = {}) const;
    std::size_t count(const std::string& service, const std::string& operation) const;
    void clear();

private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace engine
