/*
 * Exercises the singleton handles inside a test world: when a handle is taken, which of two copies
 * keeps it, and when a missing one is logged. Small component types declare handles with different
 * hooks and keep rules; the tests spawn, toggle and destroy them or load scenes, then read the
 * handles. The handles are static and outlive a test, so each test builds a world of its own, and
 * one test checks that a new world starts with empty handles and nothing marked as reported.
 */
#include "engine/core/instance.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/testing/world.h"

using namespace engine;

namespace {

// Both scenes are empty, so loading them brings no component that could take a handle.
ENGINE_SCENE(InstanceNextScene) {}
ENGINE_SCENE(InstanceEmptyAddedScene) {}

// Takes its handle at wake, the latest wins; records what the handle read inside its own wake.
class WakeLatest : public Component {
    ENGINE_COMPONENT(WakeLatest, Component)

public:
    // The two strings end up in the error line, which reads "WakeLatest.instance is missing: shown
    // nothing".
    static inline Instance<WakeLatest> instance{"instance", "shown nothing"};
    bool heldAtOwnWake = false;

protected:
    // Comes out false if the engine handed the handle over after the hook instead of before it.
    void onWake() override { heldAtOwnWake = instance.get() == this; }
};

// Overrides no hook at all: the engine still hands the handle over.
class WakeLatestDerived : public WakeLatest {
    // Declares no handle of its own. claimInstances climbs from this type to its base and finds
    // the slot there.
    ENGINE_COMPONENT(WakeLatestDerived, WakeLatest)
};

class WakeLatestOnly : public Component {
    ENGINE_COMPONENT(WakeLatestOnly, Component)

public:
    static inline Instance<WakeLatestOnly, At::Wake, Keep::LatestOnly> instance;
};

class WakeFirst : public Component {
    ENGINE_COMPONENT(WakeFirst, Component)

public:
    static inline Instance<WakeFirst, At::Wake, Keep::First> instance;
};

// A persistent service kept by the first copy that starts; counts its own starts.
class StartKeeper : public Component {
    ENGINE_COMPONENT(StartKeeper, Component)

public:
    static inline Instance<StartKeeper, At::Start, Keep::FirstAcrossLoads> instance;
    // Counted per copy, so a second copy's start does not show in the kept one's number.
    int starts = 0;

protected:
    void onStart() override { ++starts; }
};

class WakeKeeper : public Component {
    ENGINE_COMPONENT(WakeKeeper, Component)

public:
    static inline Instance<WakeKeeper, At::Wake, Keep::FirstAcrossLoads> instance;
};

class EnableLatest : public Component {
    ENGINE_COMPONENT(EnableLatest, Component)

public:
    static inline Instance<EnableLatest, At::Enable> instance;
};

// Takes its handle on a condition, from its own code.
class ClaimedByCall : public Component {
    ENGINE_COMPONENT(ClaimedByCall, Component)

public:
    // The member has the same name as the template, so the type is written with engine:: to keep
    // the two apart.
    static inline engine::Instance<ClaimedByCall, At::Call> Instance{"Instance"};
    // Static, so it outlives a test; whoever sets it has to put it back to false.
    static inline bool allowed = false;

protected:
    void onEnable() override {
        if (allowed) Instance.claim(*this);
    }
};

template <class T>
Ref<T> spawnInactive(const char* name) {
    Ref<SceneObject> o = SceneObject::create(name);
    // Deactivated before the component is added, because adding one to an active object wakes it
    // at once and would take the handle.
    o->setActive(false);
    return Ref<T>(&o->add<T>());
}

TEST(SceneInstance, TheHandleIsTakenAtWakeBeforeTheComponentsOwnWake) {
    test::World world;
    EXPECT_FALSE(WakeLatest::instance);
    auto sleeping = spawnInactive<WakeLatest>("Sleeping");
    EXPECT_FALSE(WakeLatest::instance);  // an inactive object has not woken
    sleeping->object().setActive(true);
    EXPECT_EQ(WakeLatest::instance.get(), sleeping.get());
    EXPECT_TRUE(sleeping->heldAtOwnWake);

    auto derived = world.spawn<WakeLatestDerived>("Derived");  // a derived copy takes the base handle
    EXPECT_EQ(WakeLatest::instance.get(), derived.get());
    EXPECT_TRUE(derived->heldAtOwnWake);
}

// Runs one scenario per rule: spawn a copy, let a frame pass, spawn another, let a frame pass,
// then see who holds the handle and what survived.
TEST(SceneInstance, TheKeepRuleDecidesBetweenTwoCopies) {
    struct Case {
        const char* name;
        // Plain function pointers, which the captureless lambdas below convert to, let handles of
        // different types share one table.
        Component* (*holder)();
        Ref<Component> (*spawn)(test::World&, const char*);
        // If false, the second copy is expected to hold the handle in the end.
        bool firstHolds;
        bool firstComponentSurvives;
        bool secondObjectSurvives;
    };
    const Case cases[] = {
        {"latest", [] { return static_cast<Component*>(WakeLatest::instance.get()); },
         [](test::World& w, const char* n) { return Ref<Component>(w.spawn<WakeLatest>(n)); }, false, true, true},
        {"latest only", [] { return static_cast<Component*>(WakeLatestOnly::instance.get()); },
         [](test::World& w, const char* n) { return Ref<Component>(w.spawn<WakeLatestOnly>(n)); }, false, false, true},
        {"first", [] { return static_cast<Component*>(WakeFirst::instance.get()); },
         [](test::World& w, const char* n) { return Ref<Component>(w.spawn<WakeFirst>(n)); }, true, true, true},
        {"first across loads, at wake", [] { return static_cast<Component*>(WakeKeeper::instance.get()); },
         [](test::World& w, const char* n) { return Ref<Component>(w.spawn<WakeKeeper>(n)); }, true, true, false},
        {"first across loads, at start", [] { return static_cast<Component*>(StartKeeper::instance.get()); },
         [](test::World& w, const char* n) { return Ref<Component>(w.spawn<StartKeeper>(n)); }, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::World world;
        Ref<Component> first = c.spawn(world, "First");
        // A handle taken at start is claimed during a frame, so the first copy needs this one to
        // become the holder before the second exists.
        world.frame();
        Ref<Component> second = c.spawn(world, "Second");
        // Taken now, while the second copy surely exists: under the first-across-loads rules the
        // next frame frees its object, and reaching it through the component would then fail.
        Ref<SceneObject> secondObject(&second->object());
        world.frame();
        EXPECT_EQ(c.holder(), c.firstHolds ? first.get() : second.get());
        // A Ref turns false once its target is freed, so the conversion tells whether it survived.
        EXPECT_EQ(bool(first), c.firstComponentSurvives);
        EXPECT_EQ(bool(secondObject), c.secondObjectSurvives);
    }
}

TEST(SceneInstance, APersistentServiceStaysAcrossLoadsAndALaterCopyStillRunsItsHook) {
    test::World world;
    auto kept = world.spawn<StartKeeper>("Facade");
    EXPECT_FALSE(StartKeeper::instance);  // taken at start, not at wake
    world.frame();
    EXPECT_EQ(StartKeeper::instance.get(), kept.get());

    // The holder outlives this load because claiming the handle also marked its object to be kept
    // across loads.
    Scenes::load("InstanceNextScene");
    world.frame();
    auto copy = world.spawn<StartKeeper>("FacadeCopy");
    // Within this frame the copy's claim finds a live holder and queues the copy's object, its
    // onStart still runs, and the destroy pass then frees it.
    world.frame();
    EXPECT_EQ(StartKeeper::instance.get(), kept.get());
    EXPECT_FALSE(copy);       // its object went in the destroy pass
    EXPECT_EQ(kept->starts, 1);

    Scenes::load("InstanceNextScene");
    world.frame();
    EXPECT_EQ(StartKeeper::instance.get(), kept.get());
}

TEST(SceneInstance, AFirstHandleGoesToALaterCopyOnceTheHolderIsGone) {
    test::World world;
    auto first = world.spawn<WakeFirst>("First");
    destroy(first->object());
    // destroy only marks and queues; the handle empties when the frame's destroy pass frees the
    // component.
    world.frame();
    EXPECT_FALSE(WakeFirst::instance);
    EXPECT_TRUE(WakeFirst::instance == nullptr);
    // The First rule turns a newcomer away only while a holder is alive, so this copy gets the
    // handle.
    auto later = world.spawn<WakeFirst>("Later");
    EXPECT_EQ(WakeFirst::instance.get(), later.get());
}

TEST(SceneInstance, AnEnableHandleIsTakenAgainAtEachEnable) {
    test::World world;
    auto a = world.spawn<EnableLatest>("A");
    auto b = world.spawn<EnableLatest>("B");
    EXPECT_EQ(EnableLatest::instance.get(), b.get());
    // Re-enabling runs the enable step again, which claims again; under Latest that takes the
    // handle from b, although b is still enabled.
    a->setEnabled(false);
    a->setEnabled(true);
    EXPECT_EQ(EnableLatest::instance.get(), a.get());
}

TEST(SceneInstance, ACallHandleIsTakenOnlyWhenTheTypeClaimsIt) {
    test::World world;
    ClaimedByCall::allowed = false;
    world.spawn<ClaimedByCall>("Refused");
    EXPECT_FALSE(ClaimedByCall::Instance);
    ClaimedByCall::allowed = true;
    auto taken = world.spawn<ClaimedByCall>("Taken");
    // Put back before the checks, so a failing expectation cannot leave it set for later tests.
    ClaimedByCall::allowed = false;
    EXPECT_EQ(ClaimedByCall::Instance.get(), taken.get());
}

TEST(SceneInstance, EngineResetClearsEveryHandleAndWhatWasReported) {
    {
        test::World world;
        world.spawn<WakeLatest>("Player");
        // This miss marks the slot as reported. If a reset left that mark, the same call in the
        // second world could stay silent and the count below would be 0.
        EXPECT_EQ(WakeFirst::instance.find(), nullptr);
        ASSERT_TRUE(WakeLatest::instance);
    }
    test::World world;
    LogCapture log;
    EXPECT_FALSE(WakeLatest::instance);
    EXPECT_EQ(WakeLatest::instance.ref(), Ref<WakeLatest>());
    EXPECT_EQ(WakeFirst::instance.find(), nullptr);  // a new engine reports again
    EXPECT_EQ(log.count(LogLevel::Error), 1);
}

TEST(SceneInstance, AMissingInstanceIsReportedOncePerScene) {
    test::World world;
    LogCapture log;
    EXPECT_EQ(WakeLatest::instance.find(), nullptr);
    // The limit counts per handle and scene, not per text: another consequence does not earn a
    // second line.
    EXPECT_EQ(WakeLatest::instance.find("other call skipped"), nullptr);
    ASSERT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_EQ(log.lines()[0].text, "WakeLatest.instance is missing: shown nothing");

    Scenes::load("InstanceNextScene");
    world.frame();
    // Handles keep separate marks. In this scene ClaimedByCall logs one line and WakeLatest one
    // for its two misses, which takes the total from 1 to 3.
    EXPECT_EQ(ClaimedByCall::Instance.find(), nullptr);
    EXPECT_EQ(WakeLatest::instance.find("other call skipped"), nullptr);
    EXPECT_EQ(WakeLatest::instance.find(), nullptr);
    ASSERT_EQ(log.count(LogLevel::Error), 3);
    EXPECT_EQ(log.lines()[1].text, "ClaimedByCall.Instance is missing: call skipped");
    EXPECT_EQ(log.lines()[2].text, "WakeLatest.instance is missing: other call skipped");

    auto present = world.spawn<WakeLatest>("Present");
    EXPECT_EQ(WakeLatest::instance.find(), present.get());
    EXPECT_EQ(log.count(LogLevel::Error), 3);
}

// A holder expected from a scene still to load: quiet misses until that scene is loaded, and only
// while the scene that expects it stays active; each miss is told once.
TEST(SceneInstance, AnExpectedInstanceIsMissedQuietlyUntilItsSceneIsLoaded) {
    {
        test::World world;
        LogCapture log;
        world.spawnObject("Loader");
        WakeLatest::instance.expectFrom("InstanceEmptyAddedScene");
        EXPECT_FALSE(WakeLatest::instance.takeExpectedMiss());
        EXPECT_EQ(WakeLatest::instance.find(), nullptr);
        EXPECT_EQ(WakeLatest::instance.find(), nullptr);
        EXPECT_EQ(log.count(LogLevel::Error), 0);
        // The two misses above share one flag, so the first call reports them together and the
        // next one reads false.
        EXPECT_TRUE(WakeLatest::instance.takeExpectedMiss());
        EXPECT_FALSE(WakeLatest::instance.takeExpectedMiss());
        // The scene came without one: now it is missing.
        Scenes::load("InstanceEmptyAddedScene", LoadMode::Add);
        world.frame();
        // The quiet misses did not count as reported, so this first miss after the load still
        // writes its line.
        EXPECT_EQ(WakeLatest::instance.find(), nullptr);
        EXPECT_EQ(log.count(LogLevel::Error), 1);
        EXPECT_FALSE(WakeLatest::instance.takeExpectedMiss());
    }
    test::World world;
    LogCapture log;
    world.spawnObject("Loader");
    WakeLatest::instance.expectFrom("InstanceEmptyAddedScene");
    // The expectation is tied to the scene that was active when it was set. Once this load changes
    // the active scene, a miss is an ordinary error again.
    Scenes::load("InstanceNextScene");  // left before the expected scene came
    world.frame();
    EXPECT_EQ(WakeLatest::instance.find(), nullptr);
    EXPECT_EQ(log.count(LogLevel::Error), 1);
}

}  // namespace
