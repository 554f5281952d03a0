#include "engine/anim/anim_clip.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace engine {

using nlohmann::json;

float FloatCurve::evaluate(float t) const {
    if (keys.empty()) return 0.0f;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // Keys are few; a linear scan beats a binary search for the usual 2-6 keys.
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const CurveKey& b = keys[i];
        if (t <= b.time) {
            const CurveKey& a = keys[i - 1];
            const float span = b.time - a.time;
            if (span <= 0.0f) return b.value;
            return a.value + (b.value - a.value) * ((t - a.time) / span);
        }
    }
    return keys.back().value;
}

const FloatCurve* ClipDef::curve(std::string_view target) const {
    for (const FloatCurve& c : curves)
        if (c.target == target) return &c;
    return nullptr;
}

namespace {

bool parseEventArg(const json& e, EventArg& arg, std::string& error) {
    int kinds = 0;
    if (e.contains("int")) {
        arg.kind = EventArg::Kind::Int;
        arg.intValue = e.at("int").get<int>();
        ++kinds;
    }
    if (e.contains("float")) {
        arg.kind = EventArg::Kind::Float;
        arg.floatValue = e.at("float").get<float>();
        ++kinds;
    }
    if (e.contains("string")) {
        arg.kind = EventArg::Kind::String;
        arg.text = e.at("string").get<std::string>();
        ++kinds;
    }
    if (e.contains("asset")) {
        arg.kind = EventArg::Kind::Asset;
        arg.text = e.at("asset").get<std::string>();
        ++kinds;
    }
    if (kinds > 1) {
        error = "an event takes at most one argument";
        return false;
    }
    return true;
}

}  // namespace

std::shared_ptr<const ClipDef> parseClip(std::string_view name, std::string_view jsonText,
                                         std::string& error) {
    auto clip = std::make_shared<ClipDef>();
    clip->name = std::string(name);
    try {
        const json doc = json::parse(jsonText);
        clip->length = doc.value("length", 1.0f);
        clip->loop = doc.value("loop", false);
        if (!(clip->length > 0.0f)) {
            error = "clip '" + clip->name + "': length must be positive";
            return nullptr;
        }
        if (doc.contains("curves")) {
            for (const auto& [target, keys] : doc.at("curves").items()) {
                FloatCurve curve;
                curve.target = target;
                for (const json& k : keys) curve.keys.push_back({k.at(0).get<float>(), k.at(1).get<float>()});
                if (curve.keys.empty()) {
                    error = "clip '" + clip->name + "': curve '" + target + "' has no keys";
                    return nullptr;
                }
                std::stable_sort(curve.keys.begin(), curve.keys.end(),
                                 [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
                clip->curves.push_back(std::move(curve));
            }
        }
        if (doc.contains("rootMotion")) {
            const json& rm = doc.at("rootMotion");
            if (rm.contains("velocity"))
                for (int i = 0; i < 3; ++i) clip->rootMotion.velocity[i] = rm.at("velocity").at(i).get<float>();
            clip->rootMotion.yawRate = rm.value("yawRate", 0.0f);
            if (rm.contains("scale")) {
                static const char* const keys[4] = {"x", "y", "z", "yaw"};
                for (int i = 0; i < 4; ++i) clip->rootMotion.scale[i] = rm.at("scale").value(keys[i], "");
            }
        }
        if (doc.contains("events")) {
            for (const json& e : doc.at("events")) {
                ClipEvent ev;
                ev.time = e.at("time").get<float>();
                ev.method = e.at("method").get<std::string>();
                if (ev.method.empty()) {
                    error = "clip '" + clip->name + "': event without a method name";
                    return nullptr;
                }
                if (!parseEventArg(e, ev.arg, error)) {
                    error = "clip '" + clip->name + "': " + error;
                    return nullptr;
                }
                clip->events.push_back(std::move(ev));
            }
            std::stable_sort(clip->events.begin(), clip->events.end(),
                             [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
        }
    } catch (const json::exception& ex) {
        error = "clip '" + clip->name + "': " + ex.what();
        return nullptr;
    }
    return clip;
}

void ClipLibrary::add(std::shared_ptr<const ClipDef> clip) {
    if (clip) clips_[clip->name] = std::move(clip);
}

bool ClipLibrary::addJson(std::string_view name, std::string_view jsonText, std::string& error) {
    auto clip = parseClip(name, jsonText, error);
    if (!clip) return false;
    add(std::move(clip));
    return true;
}

std::shared_ptr<const ClipDef> ClipLibrary::find(std::string_view name, std::string& error) {
    if (auto it = clips_.find(name); it != clips_.end()) return it->second;
    // Clip names come from content; refuse anything that could step outside the clip folder.
    const bool plainName = !name.empty() && name.find('/') == std::string_view::npos &&
                           name.find('\\') == std::string_view::npos && name.find("..") == std::string_view::npos;
    if (folder_.empty() || !plainName) {
        error = "unknown clip '" + std::string(name) + "'";
        return nullptr;
    }
    std::ifstream in(folder_ + "/" + std::string(name) + ".json");
    if (!in) {
        error = "unknown clip '" + std::string(name) + "'";
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    auto clip = parseClip(name, text.str(), error);
    if (clip) clips_[std::string(name)] = clip;
    return clip;
}

}  // namespace engine
