#include "engine/audio/mixer.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace engine {

Mixer::Mixer() {
    groups_ = {{"Master", -1, 0.0f, 0.0f}, {"Music", 0, 0.0f, 0.0f}, {"SFX", 0, 0.0f, 0.0f}};
    exposed_ = {{"master", 0}, {"music", 1}, {"sfx", 2}};
}

bool Mixer::load(std::string_view jsonText, std::string& error) {
    using nlohmann::json;
    std::vector<Group> groups;
    std::vector<Exposed> exposedParams;
    auto find = [&](const std::string& name) {
        for (std::size_t i = 0; i < groups.size(); ++i)
            if (groups[i].name == name) return static_cast<int>(i);
        return -1;
    };
    try {
        const json doc = json::parse(jsonText);
        for (const json& g : doc.at("groups")) {
            Group group;
            group.name = g.at("name").get<std::string>();
            group.authoredDb = group.db = g.value("volume", 0.0f);
            const std::string parent = g.value("parent", "");
            // Parents come before their children, so the tree has no cycles by construction.
            if (!parent.empty()) {
                group.parent = find(parent);
                if (group.parent < 0) {
                    error = "mixer group '" + group.name + "': unknown parent '" + parent + "'";
                    return false;
                }
            } else if (!groups.empty()) {
                error = "mixer group '" + group.name + "': only the first group may have no parent";
                return false;
            }
            if (find(group.name) >= 0) {
                error = "mixer group '" + group.name + "' declared twice";
                return false;
            }
            groups.push_back(std::move(group));
        }
        if (groups.empty()) {
            error = "a mixer needs a master group";
            return false;
        }
        if (doc.contains("exposed")) {
            for (const auto& [name, groupName] : doc.at("exposed").items()) {
                const int g = find(groupName.get<std::string>());
                if (g < 0) {
                    error = "exposed mixer parameter '" + name + "' names an unknown group";
                    return false;
                }
                exposedParams.push_back({name, g});
            }
        }
    } catch (const json::exception& ex) {
        error = std::string("mixer: ") + ex.what();
        return false;
    }
    groups_ = std::move(groups);
    exposed_ = std::move(exposedParams);
    return true;
}

const Mixer::Exposed* Mixer::exposed(std::string_view name) const {
    for (const Exposed& e : exposed_)
        if (e.name == name) return &e;
    return nullptr;
}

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

float Mixer::dbToGain(float dB) {
    if (dB <= kSilenceDb) return 0.0f;
    return std::pow(10.0f, dB / 20.0f);
}

float Mixer::groupGain(int group) const {
    float gain = 1.0f;
    for (int g = group; g >= 0 && static_cast<std::size_t>(g) < groups_.size();
         g = groups_[static_cast<std::size_t>(g)].parent)
        gain *= dbToGain(groups_[static_cast<std::size_t>(g)].db);
    return gain;
}

}  // namespace engine
