#include "engine/anim/anim_content.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/anim/anim_clip.h"
#include "engine/anim/anim_controller.h"
#include "engine/anim/humanoid.h"
#include "engine/core/reset.h"

namespace engine {

namespace {

std::string defaultFolder() {
    if (const char* root = std::getenv("SHOOTER_SOURCE_DIR")) return std::string(root) + "/content";
    return "content";
}

struct ContentState {
    std::string folder = defaultFolder();
    std::unique_ptr<ClipLibrary> clips;
    std::map<std::string, std::shared_ptr<const AnimControllerDef>, std::less<>> controllers;
    std::map<std::string, BoneMap, std::less<>> boneMaps;
};

ContentState& state() {
    static ContentState s;
    return s;
}

void resetContent() {
    ContentState& s = state();
    s.folder = defaultFolder();
    s.clips.reset();
    s.controllers.clear();
    s.boneMaps.clear();
}
ON_ENGINE_RESET(resetContent)

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path);
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

}  // namespace

bool isPlainContentName(std::string_view name) {
    return !name.empty() && name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

void AnimContent::setContentFolder(std::string folder) {
    resetContent();
    state().folder = std::move(folder);
}

const std::string& AnimContent::contentFolder() { return state().folder; }

ClipLibrary& AnimContent::clips() {
    ContentState& s = state();
    if (!s.clips) s.clips = std::make_unique<ClipLibrary>(s.folder + "/clips");
    return *s.clips;
}

std::shared_ptr<const AnimControllerDef> AnimContent::controller(std::string_view name, std::string& error) {
    ContentState& s = state();
    if (auto it = s.controllers.find(name); it != s.controllers.end()) return it->second;
    std::string text;
    if (!isPlainContentName(name) || !readFile(s.folder + "/animators/" + std::string(name) + ".json", text)) {
        error = "unknown animator controller '" + std::string(name) + "'";
        return nullptr;
    }
    auto def = parseController(name, text, clips(), error);
    if (def) s.controllers.emplace(std::string(name), def);
    return def;
}

const BoneMap* AnimContent::boneMap(std::string_view model, std::string& error) {
    ContentState& s = state();
    if (auto it = s.boneMaps.find(model); it != s.boneMaps.end()) return &it->second;
    std::string text;
    if (!isPlainContentName(model) || !readFile(s.folder + "/bones/" + std::string(model) + ".json", text)) {
        error = "unknown bone map '" + std::string(model) + "'";
        return nullptr;
    }
    auto map = BoneMap::parse(text, error);
    if (!map) return nullptr;
    return &s.boneMaps.emplace(std::string(model), std::move(*map)).first->second;
}

}  // namespace engine
