#pragma once
// Scenes: named builders registered by content, loaded at the frame's scene-change point (Replace
// unloads every scene but the persistent one; Add keeps them), optionally in the background with
// held activation. The persistent scene holds the objects kept across loads.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/detail/token_paste.h"

namespace engine {

class SceneObject;

class Scene {
public:
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    // Unique per load (a scene loaded twice has two handles).
    uint32_t handle() const { return handle_; }
    bool isLoaded() const { return live_ && !unloading_; }
    bool isPersistent() const { return persistent_; }
    size_t rootCount() const { return roots_.size(); }
    SceneObject& root(size_t index) const { return *roots_[index]; }

private:
    friend struct CoreAccess;
    friend class Scenes;
    Scene() = default;
    std::string name_;
    uint32_t handle_ = 0;
    bool live_ = false;        // activated: its objects can be active
    bool persistent_ = false;
    bool unloading_ = false;
    std::vector<SceneObject*> roots_;
};

enum class LoadMode { Replace, Add };

// A background load or unload. Progress runs 0..0.9 while loading and reads 1 when done.
class SceneOperation {
public:
    float progress() const { return progress_; }
    bool done() const { return done_; }
    bool allowActivation() const { return allowActivation_; }
    void setAllowActivation(bool allow) { allowActivation_ = allow; }
    // Called once when the operation completes (at once if it already has).
    void onCompleted(std::function<void(SceneOperation&)> callback);
    const std::string& sceneName() const { return sceneName_; }

private:
    friend class Scenes;
    friend struct CoreAccess;
    std::string sceneName_;
    float progress_ = 0.0f;
    bool done_ = false;
    bool allowActivation_ = true;
    bool cancelled_ = false;
    std::function<void(SceneOperation&)> completed_;
};

using SceneBuilder = void (*)();
using SceneChangeListener = void (*)(const std::string& change);

// What a registered scene is for, as the app's --list shows it: scenes a person plays first,
// then demos of the engine areas, scenes that only make sense inside a match (loaded by another
// scene), and test fixtures (driven by an autopilot for a test or a golden run).
enum class SceneKind { Playable, Demo, MatchPart, Fixture, Unsorted };
struct SceneInfo {
    SceneKind kind = SceneKind::Unsorted;
    const char* description = "";
};

class Scenes {
public:
    // Registry (content registers builders at start-up; see ENGINE_SCENE). A name registered
    // twice is an engine error at start naming both places; the first registration stays.
    static void registerBuilder(std::string_view name, SceneBuilder builder, const char* file = nullptr,
                                int line = 0, SceneInfo info = {});
    // A test stand-in: replaces the scene of that name wherever and whenever it is registered
    // (see ENGINE_SCENE_OVERRIDE).
    static void overrideBuilder(std::string_view name, SceneBuilder builder, const char* file = nullptr,
                                int line = 0);
    static bool exists(std::string_view name);
    static std::vector<std::string> registeredNames();
    // What the registration says of the scene (Unsorted and no description when it says nothing).
    static SceneInfo info(std::string_view name);
    // The content's start scene (the runner's default).
    static void setStartScene(std::string_view name);
    static const std::string& startScene();

    // Loading. An unknown name is an engine error and returns false / null.
    static bool load(std::string_view name, LoadMode mode = LoadMode::Replace);
    static std::shared_ptr<SceneOperation> loadInBackground(std::string_view name,
                                                            LoadMode mode = LoadMode::Replace);
    static std::shared_ptr<SceneOperation> unloadInBackground(Scene& scene);
    // Frames a background load takes before it can activate (default 2).
    static void setBackgroundLoadFrames(int frames);

    // Loaded scenes in load order (the persistent scene is not listed).
    static size_t count();
    static Scene& at(size_t index);
    static Scene* byName(std::string_view name);
    static Scene* active();
    static bool setActive(Scene& scene);
    static Scene& persistent();
    // While scenes are torn down (loads, quit): disable handlers may skip teardown work.
    static bool isUnloading();
    static bool isQuitting();
    // Told "loaded X", "loaded additively X", "unloaded X" (the runner prints them).
    static void setChangeListener(SceneChangeListener listener);
};

// Moves the root of `object` (with its children) to the persistent scene.
void keepAcrossLoads(SceneObject& object);

}  // namespace engine

// ENGINE_SCENE(Name) { ...build objects... } registers a scene builder under "Name". A shipped
// scene also says what it is, a SceneKind value and one line for --list:
//     ENGINE_SCENE(PhysicsPlayground, Demo, "bodies, joints, a ragdoll and an explosion") { ... }
#define ENGINE_SCENE(Name, ...)                                                                  \
    static void ENGINE_CAT(buildScene_, Name)();                                                 \
    static const bool ENGINE_CAT(sceneRegistered_, Name) =                                       \
        (::engine::Scenes::registerBuilder(#Name, &ENGINE_CAT(buildScene_, Name), __FILE__, __LINE__ \
                                           __VA_OPT__(, ::engine::SceneInfo{::engine::SceneKind::__VA_ARGS__})), \
         true);                                                                                  \
    static void ENGINE_CAT(buildScene_, Name)()
// ENGINE_SCENE_OVERRIDE(Name) { ... }: a test's stand-in for the scene "Name" of the content.
#define ENGINE_SCENE_OVERRIDE(Name)                                                                           \
    static void ENGINE_CAT(buildScene_, Name)();                                                              \
    static const bool ENGINE_CAT(sceneRegistered_, Name) =                                                    \
        (::engine::Scenes::overrideBuilder(#Name, &ENGINE_CAT(buildScene_, Name), __FILE__, __LINE__), true); \
    static void ENGINE_CAT(buildScene_, Name)()
