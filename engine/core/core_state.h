#pragma once
// Internal to engine/core: the state behind objects, components and the frame loop.
#include <cstdint>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"

namespace engine {

// Reaches the private bookkeeping of objects and components.
struct CoreAccess {
    static uint32_t slot(const Object& o) { return o.slot_; }
    static void setDestroyMarked(Object& o) { o.destroyMarked_ = true; }
    static SceneObject*& owner(Component& c) { return c.owner_; }
    static uint32_t& routineHead(Component& c) { return c.routineHead_; }
    static uint32_t& pendingCalls(Component& c) { return c.pendingCalls_; }
    static uint64_t sequence(const Component& c) { return c.sequence_; }
    static bool woke(const Component& c) { return c.woke_; }
    static std::vector<Component*>& components(SceneObject& o) { return o.components_; }
    static Scene*& sceneOf(SceneObject& o) { return o.scene_; }
    static bool& activeInHierarchy(SceneObject& o) { return o.activeInHierarchy_; }
    static std::vector<SceneObject*>& roots(Scene& s) { return s.roots_; }
    static bool& live(Scene& s) { return s.live_; }
    static bool& unloading(Scene& s) { return s.unloading_; }
    static SceneObject* newObject(std::string_view name);
    static bool& dying(SceneObject& o) { return o.dying_; }
    static bool& destroyCalled(Component& c) { return c.destroyCalled_; }
    static bool& startQueued(Component& c) { return c.startQueued_; }
    static uint64_t& startSequence(Component& c) { return c.startSequence_; }
    static bool& started(Component& c) { return c.started_; }
    static void detachFromParent(Transform& t);
    static void attachChild(Transform& parent, Transform& child, int index);
    // Scenes
    static Scene* makeScene();
    static std::string& sceneName(Scene& s) { return s.name_; }
    static uint32_t& sceneHandle(Scene& s) { return s.handle_; }
    static bool& persistentFlag(Scene& s) { return s.persistent_; }
    static void finishOperation(SceneOperation& op);
    static void cancelOperation(SceneOperation& op);
    static bool cancelled(const SceneOperation& op);
    static void setProgress(SceneOperation& op, float p);
    static std::string& operationName(SceneOperation& op) { return op.sceneName_; }
    static Transform*& parent(Transform& t) { return t.parent_; }
    static std::vector<Transform*>& children(Transform& t) { return t.children_; }

    // Lifecycle steps
    static void wake(Component& c);
    static void enable(Component& c);
    static void disable(Component& c);
    static void attachComponent(SceneObject& o, Component* c);
    static void forgetInstance(Component& c);
};

namespace detail {
// Ordered call list for per-frame, late and physics-step calls; tolerates changes while running.
class CallList {
public:
    void add(Component* c);
    void remove(Component* c);
    template <class Fn>
    void run(Fn&& fn);
    size_t size() const { return items_.size(); }  // holes included until the next run
    void clear() {
        items_.clear();
        pending_.clear();
        holes_ = false;
    }

private:
    struct Entry {
        int order;
        uint64_t sequence;
        Component* component;
    };
    void settle();
    std::vector<Entry>::iterator find(int order, uint64_t sequence);  // first entry not below the key
    void insert(const Entry& e);
    std::vector<Entry> items_;
    std::vector<Entry> pending_;
    int running_ = 0;
    bool holes_ = false;
};

template <class Fn>
void CallList::run(Fn&& fn) {
    ++running_;
    const size_t n = items_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = items_[i].component;
        if (c) fn(*c);
    }
    --running_;
    if (running_ == 0) settle();
}

struct Core {
    std::vector<Slot> slots;
    std::vector<uint32_t> freeSlots;
    uint64_t nextId = 1;
    uint64_t nextSequence = 1;

    CallList frameCalls;
    CallList lateCalls;
    CallList physicsCalls;
    CallList guiCalls;

    // Components waiting for their start; an entry is stale once the component died or left
    // the queue (its start sequence no longer matches).
    struct StartEntry {
        RefBase component;
        int order;
        uint64_t sequence;
    };
    std::vector<StartEntry> startQueue;
    std::vector<StartEntry> startBatch;

    std::vector<RefBase> destroyObjects;
    std::vector<RefBase> destroyComponents;
    struct TimedDestroy {
        double due;
        uint64_t sequence;
        RefBase target;
    };
    std::vector<TimedDestroy> timedDestroys;
    bool destroyPassRunning = false;

    // Objects created while a scene is being built go to it (dormant until it activates).
    Scene* buildingScene = nullptr;
};
Core& core();

// Called when a component becomes enabled-and-active, or stops being so.
void componentWentLive(Component& c);
void componentWentDead(Component& c);
// Recomputes active-in-hierarchy of an object subtree after a parent, scene or flag change.
void refreshActivity(SceneObject& o);
// Removes o from its scene's roots or from its parent's children (no activity change).
void startSweep();
void markDueTimedDestroys();
void destroyPass();
void destroyAllNow(std::vector<SceneObject*>& objects);  // disable all, then destroy all
// Scenes (scenes.cpp)
std::vector<Scene*>& loadedScenes();
Scene& persistentScene();
Scene& activeSceneOrDefault();
void removeRoot(SceneObject& o);
void addRoot(Scene& s, SceneObject& o);
void processSceneChanges();
void scenesBeginFrame();
void destroyEverything();
// Routines and delayed calls drop what a component hosted.
void routinesHostGone(Component& c);
void routinesHostInactive(Component& c);
void callsHostGone(Component& c);
// Frame phases of routines and delayed calls.
void routinesAfterPhysicsStep();
void routinesFramePhase();
void routinesEndOfFrame();
void delayedCallsPhase();
}  // namespace detail
}  // namespace engine
