/*
 * Loads controllers, clips and bone maps from the content root on first use and keeps them in one
 * process-wide cache. The AnimContent functions go through state(), which empties the cache when
 * the root has changed, then answer from it or read, parse and store the file. Controllers are
 * parsed against the shared clip library, so loading one can load clips too. An engine reset also
 * empties the cache, and a registered check loads all listed content to report faults early.
 */
#include "engine/anim/anim_content.h"

#include <map>

#include "engine/anim/anim_clip.h"
#include "engine/anim/anim_controller.h"
#include "engine/anim/humanoid.h"
#include "engine/core/reset.h"
#include "engine/data/content.h"

namespace engine {

namespace {

struct ContentState {
    std::string root;   // the content root the caches were read from
    std::unique_ptr<ClipLibrary> clips;
    std::map<std::string, std::shared_ptr<const AnimControllerDef>, std::less<>> controllers;
    std::map<std::string, BoneMap, std::less<>> boneMaps;

    void clear() {
        root.clear();
        clips.reset();
        controllers.clear();
        boneMaps.clear();
    }
};

// A function-local static is built on first call, so it is ready even if used while other statics
// are still being initialised.
ContentState& storage() {
    static ContentState s;
    return s;
}

// The caches follow the content root: a new root drops them.
ContentState& state() {
    // Comparing on each access means a reference from clips() or a pointer from boneMap() must not
    // be kept across a change of root: clearing destroys what it refers to. Controllers are shared
    // pointers and live on with their holders.
    ContentState& s = storage();
    if (s.root != Content::root()) {
        s.clear();
        s.root = Content::root();
    }
    return s;
}

void resetContent() { storage().clear(); }
ON_ENGINE_RESET(resetContent)

// Every clip, animator and bone map of the content, read at start.
void checkAnimContent() {
    // A faulty file is reported and the loops carry on, so one run covers every listed name.
    std::string error;
    for (const std::string& name : Content::list("clips", ".json"))
        if (!AnimContent::clips().find(name, error)) Content::reportEngineError(error);
    for (const std::string& name : Content::list("animators", ".json"))
        if (!AnimContent::controller(name, error)) Content::reportEngineError(error);
    for (const std::string& name : Content::list("bones", ".json"))
        if (!AnimContent::boneMap(name, error)) Content::reportEngineError(error);
}
// The value is unused; initialising it registers the check before main.
const bool kAnimChecked = (Content::addCheck(&checkAnimContent), true);

}  // namespace

bool isPlainContentName(std::string_view name) {
    // Any ".." is refused, even inside a name such as "a..b", while a single dot is accepted.
    return !name.empty() && name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

ClipLibrary& AnimContent::clips() {
    ContentState& s = state();
    if (!s.clips) s.clips = std::make_unique<ClipLibrary>(s.root + "/clips");
    return *s.clips;
}

std::shared_ptr<const AnimControllerDef> AnimContent::controller(std::string_view name, std::string& error) {
    ContentState& s = state();
    if (auto it = s.controllers.find(name); it != s.controllers.end()) return it->second;
    // A name that is not plain skips the read and gets the same "unknown" error as a missing file.
    const auto text = isPlainContentName(name) ? Content::readFile("animators/" + std::string(name) + ".json")
                                               : std::optional<std::string>{};
    if (!text) {
        error = "unknown animator controller '" + std::string(name) + "'";
        return nullptr;
    }
    auto def = parseController(name, *text, clips(), error);
    // Failures are not cached, so a corrected file is picked up by the next call.
    if (def) s.controllers.emplace(std::string(name), def);
    return def;
}

const BoneMap* AnimContent::boneMap(std::string_view model, std::string& error) {
    ContentState& s = state();
    if (auto it = s.boneMaps.find(model); it != s.boneMaps.end()) return &it->second;
    const auto text = isPlainContentName(model) ? Content::readFile("bones/" + std::string(model) + ".json")
                                                : std::optional<std::string>{};
    if (!text) {
        error = "unknown bone map '" + std::string(model) + "'";
        return nullptr;
    }
    auto map = BoneMap::parse(*text, error);
    if (!map) return nullptr;
    // Entries of a std::map do not move when others are added, so the returned pointer holds until
    // the cache is cleared.
    return &s.boneMaps.emplace(std::string(model), std::move(*map)).first->second;
}

}  // namespace engine
