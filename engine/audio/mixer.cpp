/*
 * Keeps a flat list of volume groups linked by parent index, plus named parameters that each point
 * at one group. Volumes are stored in decibels and become linear gain only when groupGain walks
 * from a group up to the root. Loading builds new lists on the side and swaps them in only when
 * the whole document is valid, so lookups elsewhere can index the groups without checking.
 */
#include "engine/audio/mixer.h"

#include <cmath>

#include "engine/data/content_read.h"

namespace engine {

Mixer::Mixer() {
    // Exposed parameters hold positions in this list, and masterGroup() relies on the root being
    // at 0.
    groups_ = {{"Master", -1, 0.0f, 0.0f}, {"Music", 0, 0.0f, 0.0f}, {"SFX", 0, 0.0f, 0.0f}};
    exposed_ = {{"master", 0}, {"music", 1}, {"sfx", 2}};
}

// A successful load also discards volumes set at run time and may renumber groups, so an index
// obtained from groupIndex earlier may then name another group.
bool Mixer::load(std::string_view jsonText, std::string& error) {
    const StoredDocument doc = StoredDocument::content(jsonText);
    const StoredValue root = doc.root();
    std::vector<Group> groups;
    std::vector<Exposed> exposedParams;
    auto find = [&](const std::string& name) {
        for (std::size_t i = 0; i < groups.size(); ++i)
            if (groups[i].name == name) return static_cast<int>(i);
        return -1;
    };
    const StoredValue list = requiredMember(root, "groups");
    if (list.expectArray()) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const StoredValue g = list.element(i);
            if (!g.expectObject()) continue;
            Group group;
            group.name = requiredMember(g, "name").asText().value_or("");
            // Decibels: from silence up to a loud boost.
            group.authoredDb = group.db = static_cast<float>(g.number("volume", -1000.0, 100.0).value_or(0.0));
            const std::string parent = g.text("parent").value_or("");
            // Parents come before their children, so the tree has no cycles by construction.
            if (!parent.empty()) {
                // The search covers only groups already added, so a parent's index is always lower
                // than its child's and a group can't name itself. The walk in groupGain ends
                // because of this.
                group.parent = find(parent);
                if (group.parent < 0) g.member("parent").markWrong("unknown parent '" + parent + "' (a parent comes first)");
            } else if (!groups.empty()) {
                g.markWrong("only the first group may have no parent");
            }
            // Checked before the group is added, or it would match itself.
            if (!group.name.empty() && find(group.name) >= 0) g.member("name").markWrong("group '" + group.name + "' declared twice");
            groups.push_back(std::move(group));
        }
        if (list.size() == 0) list.markWrong("a mixer needs a master group");
    }
    const StoredValue exposed = root.member("exposed");
    if (exposed.expectObject()) {
        for (std::size_t i = 0; i < exposed.size(); ++i) {
            const StoredValue e = exposed.memberAt(i);
            const std::optional<std::string> groupName = e.asText();
            if (!groupName) continue;
            const int g = find(*groupName);
            // The -1 is still stored below, but marking the value makes the load fail before this
            // list is used.
            if (g < 0) e.markWrong("an unknown group '" + *groupName + "'");
            exposedParams.push_back({std::string(exposed.keyAt(i)), g});
        }
    }
    // Problems are gathered over the whole document and reported together, before any member
    // changes.
    error = contentErrors("audio/mixer.json", doc);
    if (!error.empty()) return false;
    groups_ = std::move(groups);
    exposed_ = std::move(exposedParams);
    return true;
}

const Mixer::Exposed* Mixer::exposed(std::string_view name) const {
    for (const Exposed& e : exposed_)
        if (e.name == name) return &e;
    return nullptr;
}

// NaN is refused because it would pass the silence test in dbToGain and spread into the gain of
// the group and its descendants. Other values are stored unclamped.
bool Mixer::setVolume(std::string_view parameter, float dB) {
    const Exposed* e = exposed(parameter);
    if (!e || std::isnan(dB)) return false;
    groups_[static_cast<std::size_t>(e->group)].db = dB;
    return true;
}

std::optional<float> Mixer::volume(std::string_view parameter) const {
    const Exposed* e = exposed(parameter);
    if (!e) return std::nullopt;
    return groups_[static_cast<std::size_t>(e->group)].db;
}

void Mixer::resetVolume(std::string_view parameter) {
    if (const Exposed* e = exposed(parameter)) {
        Group& g = groups_[static_cast<std::size_t>(e->group)];
        g.db = g.authoredDb;
    }
}

int Mixer::groupIndex(std::string_view name) const {
    for (std::size_t i = 0; i < groups_.size(); ++i)
        if (groups_[i].name == name) return static_cast<int>(i);
    return -1;
}

// 0 dB gives 1 and -20 dB gives 0.1. The cut-off yields a true zero where the formula would still
// give 0.0001 at -80 dB.
float Mixer::dbToGain(float dB) {
    if (dB <= kSilenceDb) return 0.0f;
    return std::pow(10.0f, dB / 20.0f);
}

// With a group and its parent both at -20 dB the result is 0.1 x 0.1 = 0.01, and one silent
// ancestor mutes the whole branch. An index outside the list, such as -1, gives 1.
float Mixer::groupGain(int group) const {
    float gain = 1.0f;
    for (int g = group; g >= 0 && static_cast<std::size_t>(g) < groups_.size();
         g = groups_[static_cast<std::size_t>(g)].parent)
        gain *= dbToGain(groups_[static_cast<std::size_t>(g)].db);
    return gain;
}

}  // namespace engine
