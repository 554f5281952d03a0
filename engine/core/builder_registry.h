#pragma once
// Internal to engine/core: named builders of scenes and templates. A name is registered once; a
// second registration under it is an engine error naming both places (reported when the engine
// starts, since most registrations run before it), and the first one stays. A test stand-in
// replaces a builder only through an override, which wins whatever order the two run in.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine::detail {

// Records a conflict text; reported at once when the engine is already running, and at every
// engine start.
void addRegistrationConflict(std::string text, bool reportNow);
// Reports every recorded conflict as one engine error each.
void reportRegistrationConflicts();
const std::vector<std::string>& registrationConflicts();
// "file:line" without the leading "../" of out-of-tree builds; "run time" when unknown.
std::string registrationPlace(const char* file, int line);
bool engineStarted();

template <class Builder>
class BuilderRegistry {
public:
    explicit BuilderRegistry(const char* kind, const char* overrideMacro) : kind_(kind), overrideMacro_(overrideMacro) {}

    void add(std::string_view name, Builder builder, std::string place, bool isOverride) {
        auto it = entries_.find(name);
        if (it == entries_.end()) {
            entries_.emplace(std::string(name), Entry{builder, std::move(place), isOverride});
            return;
        }
        Entry& e = it->second;
        if (e.builder == builder && e.place == place) return;  // the same registration again
        if (isOverride && !e.overridden) {
            e = Entry{builder, std::move(place), true};
            return;
        }
        if (!isOverride && e.overridden) return;  // the stand-in stays
        addRegistrationConflict(std::string(kind_) + " \"" + std::string(name) + "\" is registered twice: at " + e.place +
                                    " and at " + place + " (a test stand-in replaces one with " + overrideMacro_ + ")",
                                engineStarted());
    }
    Builder find(std::string_view name) const {
        auto it = entries_.find(name);
        return it == entries_.end() ? nullptr : it->second.builder;
    }
    bool contains(std::string_view name) const { return entries_.find(name) != entries_.end(); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& [name, e] : entries_) out.push_back(name);
        return out;
    }

private:
    struct Entry {
        Builder builder;
        std::string place;
        bool overridden;
    };
    const char* kind_;
    const char* overrideMacro_;
    std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace engine::detail
