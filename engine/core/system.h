#pragma once
// An engine area (physics, navigation, animation, presentation, platform) plugs into the frame
// loop by deriving from System and registering one instance (ENGINE_SYSTEM). The loop calls the
// phases in the fixed frame order; see engine/README.md.
#include "engine/core/detail/token_paste.h"

namespace engine {

class Scene;

class System {
public:
    virtual ~System() = default;

    virtual void platformStep() {}           // phase 2, before the main-thread queue drains
    virtual void sampleInput() {}            // phase 4
    virtual void pointerEvents() {}          // phase 4, after input sampling
    virtual void physicsStep(float /*dt*/) {}  // phase 6, once per fixed step
    virtual void navigationUpdate() {}       // phase 12
    virtual void tweenUpdate() {}            // phase 13
    virtual void animationUpdate() {}        // phase 14
    virtual void renderStage() {}            // phase 16, systems in ascending renderOrder()
    virtual int renderOrder() const { return 0; }
    // Phase 18, a background load has built its scene: dormant, its objects not yet awake. Work
    // for it can start here and run during the loading frames.
    virtual void scenePrepared(Scene&) {}
    // Phase 18, asked each frame once a prepared scene could activate: it activates only when every
    // system says ready (its operation's progress stays at 0.9 meanwhile). Synchronous loads never ask.
    virtual bool sceneReadyToActivate(const Scene&) { return true; }
    virtual void sceneActivating(Scene&) {}  // phase 18, before a newly active scene's first wake
    // Phase 18, after a scene's teardown; also for a prepared scene dropped without activating
    // (cancelled, or still loading at quit), so every scenePrepared is matched by one of these.
    virtual void sceneUnloaded(Scene&) {}
    virtual void reset() {}                  // engine torn down or recreated (tests)
};

// Registration order decides the order within a phase (render stage: renderOrder first).
void registerSystem(System& system);
void unregisterSystem(System& system);

}  // namespace engine

// ENGINE_SYSTEM(Type) in a .cpp: one static instance, registered at start-up.
#define ENGINE_SYSTEM(Type)                                                     \
    static Type& ENGINE_CAT(engineSystemInstance_, __COUNTER__) = [] () -> Type& { \
        static Type instance;                                                   \
        ::engine::registerSystem(instance);                                     \
        return instance;                                                        \
    }();
