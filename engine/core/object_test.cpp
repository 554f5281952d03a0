/*
 * Tests the life of scene objects and components: which hooks run and in what order, when a
 * destroy takes effect, what searches return, and how pause, quit and exceptions pass through a
 * frame. A test builds a fresh world, spawns small components, often steps some frames, then looks
 * at handles, search results or recorded calls. Handles turn empty once their target is gone,
 * which is how destruction is observed. The recorded frame order lives in one static list that
 * outlasts a world, so tests that read it clear it first.
 */
#include <gtest/gtest.h>

#include <unordered_map>

#include "engine/core/app.h"
#include "engine/core/engine.h"
#include "engine/core/errors.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scenes.h"
#include "engine/core/tags.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/testing/trace.h"
#include "engine/testing/world.h"

using namespace engine;

namespace {

struct Base : Component {
    ENGINE_COMPONENT(Base, Component)
public:
    void onFrame() override { order().push_back(name()); }
    static std::vector<std::string>& order() {
        static std::vector<std::string> o;
        return o;
    }
};
struct Derived : Base {
    ENGINE_COMPONENT(Derived, Base)
};
struct EarlyHub : Component {
    ENGINE_COMPONENT(EarlyHub, Component)
public:
    void onFrame() override { Base::order().push_back("hub"); }
};
ENGINE_EXECUTION_ORDER(EarlyHub, -100)

struct Plain : Component {
    ENGINE_COMPONENT(Plain, Component)
};

struct Interface {
    virtual ~Interface() = default;
    virtual int value() const = 0;
};
struct Implementer : Component, Interface {
    ENGINE_COMPONENT(Implementer, Component)
public:
    int value() const override { return 7; }
};

TEST(CoreObjects, HookMaskHasOnlyOverriddenHooksIncludingInherited) {
    test::World world;
    // Derived declares no hook itself; its Frame hook comes from Base.
    auto d = world.spawn<Derived>("D");
    EXPECT_TRUE(d->hasHook(Hook::Frame));
    EXPECT_FALSE(d->hasHook(Hook::Start));
    auto p = world.spawn<Plain>("P");
    EXPECT_FALSE(p->hasHook(Hook::Frame));
    EXPECT_TRUE(world.spawn<test::Probe>("T")->hasHook(Hook::Destroy));
}

TEST(CoreObjects, PerFrameCallsGoByOrderThenCreation) {
    test::World world;
    Base::order().clear();
    world.spawn<Base>("first");
    world.spawn<Derived>("second");
    // Spawned last, yet first in the list because of its execution order of -100. The other two
    // keep their creation order, whether base or derived.
    world.spawn<EarlyHub>("H");
    world.runFrames(1);
    EXPECT_EQ(Base::order(), (std::vector<std::string>{"hub", "first", "second"}));
}

TEST(CoreObjects, RefsEmptyWhenDestroyTakesEffect) {
    test::World world;
    auto a = world.spawn<Plain>("A");
    auto b = world.spawn<Plain>("B");
    Ref<SceneObject> objA = &a->object();
    destroy(objA);
    EXPECT_TRUE(a);  // deferred: still there until frame end
    EXPECT_TRUE(objA->isDestroyMarked());
    destroyNow(b->object());
    EXPECT_FALSE(b);
    world.runFrames(1);
    EXPECT_FALSE(a);
    EXPECT_FALSE(objA);
    // A new object in a reused slot is not reached through the stale handle.
    auto c = world.spawn<Plain>("C");
    // c may sit in the slot that a had, so sharing a slot must not make two handles equal.
    EXPECT_NE(Ref<Component>(c), Ref<Component>(a));
    EXPECT_EQ(a.get(), nullptr);
}

// Requests inside one another's subtrees, in either order: each object goes once, with its
// ancestor (a child asked for first once freed memory twice).
TEST(CoreObjects, NestedDestroyRequestsInOneFrameFreeEachObjectOnce) {
    for (const bool childFirst : {true, false}) {
        SCOPED_TRACE(childFirst ? "child first" : "parent first");
        test::World world;
        Ref<SceneObject> parent = SceneObject::create("Parent");
        Ref<SceneObject> child = SceneObject::create("Child", *parent);
        Ref<SceneObject> grandchild = SceneObject::create("Grandchild", *child);
        Ref<Plain> kept = world.spawn<Plain>("Kept");
        if (childFirst) {
            destroy(*grandchild);
            destroy(*child);
            destroy(*parent);
        } else {
            // child is not asked for in this branch and has to go along with its parent.
            destroy(*parent);
            destroy(*grandchild);
        }
        world.runFrames(1);
        EXPECT_FALSE(parent);
        EXPECT_FALSE(child);
        EXPECT_FALSE(grandchild);
        EXPECT_TRUE(kept);
    }
}

TEST(CoreObjects, TimedDestroyCountsScaledTimeEvenWhileInactive) {
    test::World world;
    auto a = world.spawnObject("A");
    destroy(*a, 0.5f);
    a->setActive(false);
    // 0.5 s is 30/60 s, which the clock reaches in frame 31, so the object must outlive frame 30.
    world.runFrames(30);  // time 29/60 s at the end of frame 30
    EXPECT_TRUE(a);
    world.runFrames(1);
    EXPECT_FALSE(a);
    auto b = world.spawnObject("B");
    // 20 frames are 0.33 s at normal speed, well past the 0.1 s asked for, but with scaled time
    // stopped the countdown does not move.
    setTimeScale(0.0f);
    destroy(*b, 0.1f);
    world.runFrames(20);
    EXPECT_TRUE(b);
}

TEST(CoreObjects, StaleMapKeysFindNothing) {
    test::World world;
    std::unordered_map<Ref<Plain>, int> seen;
    auto a = world.spawn<Plain>("A");
    seen[a] = 1;
    destroyNow(a->object());
    auto b = world.spawn<Plain>("B");  // may reuse the freed slot
    // The dead entry stays in the map under its old key. A lookup must miss it even when b has the
    // same slot, or the new object would inherit the value 1.
    EXPECT_EQ(seen.count(b), 0u);
    EXPECT_EQ(seen.begin()->first.get(), nullptr);
}

TEST(CoreObjects, FindByTypeBaseInterfaceAndHierarchy) {
    test::World world;
    auto root = world.spawnObject("Root");
    auto child = SceneObject::create("Child", *root);
    auto grandchild = SceneObject::create("Grand", *child);
    auto& d = child->add<Derived>();
    auto& i = grandchild->add<Implementer>();
    EXPECT_EQ(root->findInChildren<Base>(), &d);
    EXPECT_EQ(root->findInChildren<Interface>(), &i);
    EXPECT_EQ(grandchild->findInParents<Base>(), &d);
    EXPECT_EQ(root->find<Base>(), nullptr);
    child->setActive(false);
    // The default search skips an inactive child; passing true includes it.
    EXPECT_EQ(root->findInChildren<Base>(), nullptr);
    EXPECT_EQ(root->findInChildren<Base>(true), &d);
    EXPECT_EQ(findFirstOfType<Base>(), nullptr);
    EXPECT_EQ(findFirstOfType<Base>(true), &d);
    // An object counts as inactive while its parent is, so the parent has to be active again
    // before the default search below can find i.
    child->setActive(true);
    EXPECT_EQ(findFirstOfType<Interface>(), &i);
    EXPECT_EQ(findObject("Root/Child/Grand"), grandchild.get());
    EXPECT_EQ(findObject("Grand"), grandchild.get());
    EXPECT_EQ(findObject("Root/Nope"), nullptr);
}

// The reference answer: walk the scenes in search order.
template <class T>
T* walkFirst(bool includeInactive) {
    T* found = nullptr;
    // The callback writes its result through ctx and returns true on a hit to end the walk. A walk
    // that went on would overwrite found with null at the next object without a T.
    detail::visitObjects(
        includeInactive, [](SceneObject& o, void* ctx) { return (*static_cast<T**>(ctx) = o.find<T>()) != nullptr; },
        &found);
    return found;
}

TEST(CoreObjects, FindFirstOfTypeFollowsSearchOrderWithFewInstances) {
    test::World world;
    auto a = world.spawnObject("A");
    auto a1 = SceneObject::create("A1", *a);
    auto a2 = SceneObject::create("A2", *a);
    auto b = world.spawnObject("B");
    auto kept = world.spawnObject("Kept");
    keepAcrossLoads(*kept);
    a2->add<Derived>();
    b->add<Base>();
    kept->add<Base>();
    // Runs after each change to the tree, so an answer left over from before the change would show
    // up as a mismatch with the walk.
    auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(findFirstOfType<Base>(), walkFirst<Base>(false));
        EXPECT_EQ(findFirstOfType<Base>(true), walkFirst<Base>(true));
    };
    check("three instances");
    a1->add<Base>();
    check("an earlier sibling");
    a1->setActive(false);
    check("earlier sibling inactive");
    a2->transform().setAsFirstSibling();
    check("siblings reordered");
    a->add<Derived>();
    check("on the ancestor");
    // This hides a1 and a2 too, so the active search has to move on to another root while the
    // inclusive one still answers with a.
    a->setActive(false);
    check("first root inactive");
    b->transform().setAsFirstSibling();
    check("roots reordered");
    // check compares two searches with each other; this names the answer outright: b is now the
    // first root, and it is active.
    EXPECT_EQ(findFirstOfType<Base>(), b->find<Base>());
}

TEST(CoreObjects, TagsLayersAndMainCamera) {
    test::World world;
    auto cam = world.spawn<Camera>("Cam");
    // An enabled camera is not enough, it also needs the MainCamera tag; further down, the tag
    // without an enabled camera is not enough either.
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_TRUE(cam->object().setTag("MainCamera"));
    EXPECT_EQ(Camera::main(), cam.get());
    cam->setEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    const int errors = engineErrorCount();
    EXPECT_FALSE(cam->object().setTag("maincamera"));  // case-sensitive, unknown
    EXPECT_EQ(engineErrorCount(), errors + 1);
    EXPECT_EQ(cam->object().tag(), "MainCamera");
    // Finds the object although its camera is disabled, since the object itself is still active.
    EXPECT_EQ(findWithTag("MainCamera"), &cam->object());
    EXPECT_EQ(Layers::nameToLayer("Default"), 0);
    EXPECT_EQ(Layers::nameToLayer("NoSuchLayer"), -1);
    EXPECT_FALSE(Layers::defaultLayers().contains(2));
    EXPECT_TRUE(Layers::defaultLayers().contains(0));
}

struct PauseListener : Component {
    ENGINE_COMPONENT(PauseListener, Component)
public:
    std::vector<std::string> calls;
    void onAppPause(bool paused) override { calls.push_back(paused ? "paused" : "resumed"); }
    void onAppQuit() override { calls.push_back("quit"); }
};

TEST(CoreObjects, PauseCallsAtThePausePhaseAndQuitCallsAtFrameEnd) {
    test::World world;
    auto listener = world.spawn<PauseListener>("L");
    std::vector<std::string>* calls = &listener->calls;
    // Both changes are queued and delivered in order within one frame, even though the second
    // undoes the first.
    App::setPaused(true);
    App::setPaused(false);
    EXPECT_TRUE(calls->empty());  // queued for the next frame
    world.runFrames(1);
    EXPECT_EQ(*calls, (std::vector<std::string>{"paused", "resumed"}));
    std::vector<std::string> seen;
    listener->calls.clear();
    App::quit();
    test::Probe::nextLabel = "q";
    auto& probe = listener->object().add<test::Probe>();
    // Copies the list while the objects are being destroyed, because the listener is gone by the
    // time runFrames returns. Had the quit call come after the unload, the copy would be empty.
    probe.onHook[test::Probe::Destroy] = [&](test::Probe&) { seen = listener->calls; };
    world.runFrames(3);
    EXPECT_TRUE(Engine::hasQuit());
    EXPECT_EQ(seen, (std::vector<std::string>{"quit"}));  // quit calls before the unload
    EXPECT_FALSE(listener);
}

TEST(CoreObjects, ExceptionInHookIsAnEngineErrorAndTheFrameGoesOn) {
    test::World world;
    auto p = world.spawnObject("Thrower");
    auto& probe = test::addProbe(*p, "T");
    probe.onHook[test::Probe::Frame] = [](test::Probe&) { throw std::runtime_error("boom"); };
    world.spawn<Base>("Other");
    Base::order().clear();
    const int errors = engineErrorCount();
    world.runFrames(2);
    // One error for each of the two frames: throwing once does not stop the component's later
    // calls.
    EXPECT_EQ(engineErrorCount(), errors + 2);
    EXPECT_EQ(Base::order().size(), 2u);
}

}  // namespace
