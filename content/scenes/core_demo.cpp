// CoreDemo: a headless scene that exercises the engine core end to end. A pool of 20 bullets
// made from a template cycles on delayed calls and reports back by message; a director runs
// nested routines, an additive background load held at 90% and then released, and a prefs save.
#include "content/scenes/greybox.h"

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/format.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/data/prefs.h"

using namespace engine;

namespace {

// A pooled shot: flies while active and puts itself back after its lifetime.
class DemoBullet : public Behaviour {
    ENGINE_COMPONENT(DemoBullet, Behaviour)

public:
    // At 12 units a second for 0.5 s, a shot covers about 6 units before it expires.
    float speed = 12.0f;
    float lifetime = 0.5f;
    Ref<SceneObject> trail;  // the child made by the template; remapped in every copy
    int serial = 0;

    // Runs by name from the delayed call. The bullet is a child of the pool, so the message climbs
    // to DemoPool::BulletDone; deactivating then marks the bullet as free for Fire.
    void Expire() {
        messageUp(object(), "BulletDone", Value(serial), true);
        object().setActive(false);
    }

protected:
    // Scheduling here rather than in onStart gives every reuse its own expiry, because a pooled
    // bullet is enabled again for each shot.
    void onEnable() override { callLater("Expire", lifetime); }
    void onFrame() override { transform().translate(Vector3::forward() * (speed * frameTime())); }
};
ENGINE_METHODS(DemoBullet, Expire)
ENGINE_FIELDS(DemoBullet, speed, lifetime, trail)

ENGINE_TEMPLATE(DemoBullet) {
    auto& bullet = root.add<DemoBullet>();
    // Trail is created before the look, so it is child 0; the pool's remap check relies on that
    // order.
    bullet.trail = SceneObject::create("Trail", root);
    greybox::look(root, "Sphere", {0.25f, 0.25f, 0.25f}, "GreyboxBullet", {0.95f, 0.8f, 0.2f, 1});
    // Copies start inactive like the template, which is how Fire recognises a free bullet.
    root.setActive(false);
}

// Owns the bullets and fires one every 0.1 s.
class DemoPool : public Behaviour {
    ENGINE_COMPONENT(DemoPool, Behaviour)

public:
    int fired = 0;
    int returned = 0;

    // Searches the ring once from next_ for an inactive bullet. With next_ at 18 and bullets 18
    // and 19 still flying, i reaches 2, bullet 0 is fired and next_ becomes 1. If all are active,
    // nothing is fired or counted.
    void Fire() {
        for (size_t i = 0; i < bullets_.size(); ++i) {
            SceneObject* b = bullets_[(next_ + i) % bullets_.size()].get();
            if (!b || b->activeSelf()) continue;
            next_ = (next_ + i + 1) % bullets_.size();
            // The last flight moved the bullet forward, so its place is reset before it is shown
            // again.
            b->transform().setLocalPosition({static_cast<float>(Random::range(-5, 6)), 0.0f, 0.0f});
            // The serial is set before activation, so the shot's report carries its own number;
            // the first shot is 1.
            b->find<DemoBullet>()->serial = ++fired;
            b->setActive(true);
            return;
        }
        logWarning("[DemoPool] no free bullet");
    }
    // Receives the serial sent by Expire. Only multiples of 25 are logged, about one line every
    // 2.5 s at this rate of fire.
    void BulletDone(int serial) {
        ++returned;
        if (serial % 25 == 0) logInfo(format("[DemoPool] bullet {0} back, {1} fired", serial, fired));
    }
    void Report() { logInfo(format("[DemoPool] report: fired {0}, returned {1}", fired, returned)); }

protected:
    void onStart() override {
        // One shot every 0.1 s, each living 0.5 s, keeps about five bullets in the air, so 20
        // leave a wide reserve.
        for (int i = 0; i < 20; ++i) {
            Ref<SceneObject> b = create("DemoBullet");
            b->transform().setParent(&transform(), false);
            bullets_.push_back(b);
        }
        const auto* first = bullets_[0]->find<DemoBullet>();
        // Logs true when the copy's trail is its own child and not the template's.
        logInfo(format("[DemoPool] 20 bullets ready; trail remapped: {0}",
                       first->trail.get() == &bullets_[0]->transform().child(0).object()));
        callRepeating("Fire", 0.1f, 0.1f);
    }

private:
    // Filled once in onStart; Fire takes a remainder by its size, so it must not be empty when
    // Fire runs.
    std::vector<Ref<SceneObject>> bullets_;
    // Where the next search starts: one past the bullet fired last.
    size_t next_ = 0;
};
// Fire is called by name from the repeating call, BulletDone and Report from messages, so a
// renamed method must be changed here and at its callers.
ENGINE_METHODS(DemoPool, Fire, BulletDone, Report)

// Scripted sequence of the demo.
class DemoDirector : public Behaviour {
    ENGINE_COMPONENT(DemoDirector, Behaviour)

public:
    Ref<DemoPool> pool;

protected:
    void onStart() override { startRoutine(Sequence()); }

private:
    // Logs steps down to 1 and waits after each, so Countdown(3) takes about 0.75 s; zero or less
    // ends at once.
    Routine Countdown(int steps) {
        for (int i = steps; i > 0; --i) {
            logInfo(format("[DemoDirector] countdown {0}", i));
            co_await waitSeconds(0.25f);
        }
    }

    Routine Sequence() {
        co_await waitSeconds(1.0f);
        logInfo("[DemoDirector] nested routine begins");
        RoutineHandle child = startRoutine(Countdown(3));
        // Suspends this routine until the countdown has finished, about 1.75 s after the start.
        co_await child;
        logInfo(format("[DemoDirector] nested routine done at {0:F2} s", time()));
        if (pool) message(pool->object(), "Report");

        auto load = Scenes::loadInBackground("CoreDemoExtra", LoadMode::Add);
        // Activation is held back before the first wait, so the scene cannot start before the
        // routine releases it.
        load->setAllowActivation(false);
        // Waits on progress, not on done(): a held load does not complete, so waiting for done()
        // here would never end.
        WaitUntil nearlyLoaded([load] { return load->progress() >= 0.9f; });
        co_await nearlyLoaded;
        logInfo(format("[DemoDirector] extra scene held at {0:F1}, done {1}", load->progress(), load->done()));
        co_await waitSeconds(1.0f);
        load->setAllowActivation(true);
        WaitUntil loaded([load] { return load->done(); });
        co_await loaded;
        logInfo(format("[DemoDirector] extra scene active; {0} scenes loaded", static_cast<int>(Scenes::count())));

        co_await waitSeconds(1.0f);
        // The pool is checked again because it could have been destroyed during the waits.
        if (pool) {
            Prefs::setInt("CoreDemo.fired", pool->fired);
            logInfo(format("[DemoDirector] prefs saved: {0}", Prefs::save()));
        }
        logInfo(format("[DemoDirector] random draw {0}", Random::range(0, 1000)));
    }
};

// Lives in the additively loaded scene.
class DemoExtra : public Behaviour {
    ENGINE_COMPONENT(DemoExtra, Behaviour)

protected:
    void onStart() override { logInfo("[DemoExtra] additive scene started"); }
    // Disabling can happen for other reasons too, so the line is logged only while the application
    // is quitting.
    void onDisable() override {
        if (Scenes::isQuitting()) logInfo("[DemoExtra] quitting");
    }
};

}  // namespace

ENGINE_SCENE(CoreDemo, Demo,
             "the engine core: a template pool, messages, routines, a held background load, a prefs save") {
    auto poolObject = SceneObject::create("Pool");
    auto& pool = poolObject->add<DemoPool>();
    auto director = SceneObject::create("Director");
    director->add<DemoDirector>().pool = pool;
    // The range the bullets fly over, seen from behind the pool.
    greybox::prop("Range", "Box", {0, -0.6f, 6}, {14, 0.2f, 16}, "GreyboxGround", {0.42f, 0.45f, 0.38f, 1});
    // The box is 11 wide to span the bullets' starting places and sits lower, its top at -0.2, so
    // they pass above it.
    greybox::look(*poolObject, "Box", {11, 0.3f, 0.6f}, "GreyboxConcrete", {0.62f, 0.6f, 0.55f, 1}, {0, -0.35f, 0});
    greybox::viewCamera({0, 5, -9}, {0, 0, 4});
}

// The name must match the string DemoDirector passes to loadInBackground.
ENGINE_SCENE(CoreDemoExtra, Fixture, "the scene CoreDemo loads in the background") {
    SceneObject::create("Extra")->add<DemoExtra>();
}
