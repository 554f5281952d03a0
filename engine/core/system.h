#pragma once
// An engine area (physics, navigation, animation, presentation, platform) plugs into the frame
// loop by deriving from System and registering one instance (ENGINE_SYSTEM). The loop calls the
// phases in the fixed frame order; see engine/README.md.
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
    virtual void sceneActivating(Scene&) {}  // phase 18, before a newly active scene's first wake
    virtual void sceneUnloaded(Scene&) {}    // phase 18, after a scene's teardown
    virtual void reset() {}                  // engine torn down or recreated (tests)
};

// Registration order decides the order within a phase (render stage: renderOrder first).
void registerSystem(System& system);
void unregisterSystem(System& system);

}  // namespace engine

#define ENGINE_SYSTEM_CAT2(a, b) a##b
#define ENGINE_SYSTEM_CAT(a, b) ENGINE_SYSTEM_CAT2(a, b)
// ENGINE_SYSTEM(Type) in a .cpp: one static instance, registered at start-up.
#define ENGINE_SYSTEM(Type)                                                          \
    static Type& ENGINE_SYSTEM_CAT(engineSystemInstance_, __LINE__) = [] () -> Type& { \
        static Type instance;                                                        \
        ::engine::registerSystem(instance);                                          \
        return instance;                                                             \
    }();
