#pragma once
// engine::test::World: a fresh engine per test on the headless virtual clock (1/60 s frames, the
// first frame lasting 0), seed 1, preferences in memory. Everything is torn down on destruction.
#include <string_view>

#include "engine/core/scene_object.h"

namespace engine::test {

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // A new active root object in the active scene with one component T.
    template <class T>
    Ref<T> spawn(std::string_view name) {
        Ref<SceneObject> o = SceneObject::create(name);
        return Ref<T>(&o->add<T>());
    }
    Ref<SceneObject> spawnObject(std::string_view name) { return SceneObject::create(name); }

    void frame();
    void runFrames(int count);
    // Runs frames until the unscaled clock reaches `seconds` (never hangs at time scale 0).
    void runUntil(double seconds);
};

// Whether a scene of this name is loaded.
bool sceneLoaded(std::string_view name);

}  // namespace engine::test
