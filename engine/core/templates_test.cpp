/*
 * Checks cloning through two small templates and one live object. The components hold handles to
 * objects inside and outside the copied tree, and the tests compare the copy's handles with the
 * expected addresses. A trace of probe events shows what woke and when. The templates read
 * g_outside while being built, so a test must set it before the prototype is first requested, and
 * clears it again at the end.
 */
#include <gtest/gtest.h>

#include "engine/core/errors.h"
#include "engine/core/events.h"
#include "engine/core/lifecycle.h"
#include "engine/core/methods.h"
#include "engine/core/templates.h"
#include "engine/testing/clone_check.h"
#include "engine/testing/trace.h"
#include "engine/testing/world.h"

using namespace engine;

namespace {

// Holds the different kinds of field a clone has to deal with: a plain value, single handles, a
// list of handles and an event list bound to the component itself.
class Turret : public Component {
    ENGINE_COMPONENT(Turret, Component)
public:
    float range = 10.0f;
    Ref<SceneObject> barrel;               // inside the template: remapped
    Ref<SceneObject> target;               // outside: kept
    std::vector<Ref<Component>> parts;     // mixed
    EventList<> onFire;
    void Fire() {}
};
ENGINE_METHODS(Turret, Fire)
ENGINE_FIELDS(Turret, range, barrel, target, parts, onFire)

SceneObject* g_outside = nullptr;

// Runs once per prototype, not once per copy, so the value of g_outside at that moment is what the
// copies inherit.
ENGINE_TEMPLATE(TestTurret) {
    auto& t = root.add<Turret>();
    auto barrel = SceneObject::create("Barrel", root);
    test::addProbe(*barrel, "barrel");
    t.barrel = barrel;
    t.range = 25.0f;
    if (g_outside) t.target = *g_outside;
    // A handle to a component rather than an object, which needs the component pairs of the clone
    // map.
    t.parts.push_back(Ref<Component>(barrel->find<test::Probe>()));
    t.onFire.bind(t, "Fire");
}

TEST(CoreTemplates, CloneRemapsInsideRefsKeepsOutsideOnesAndNamesTheRoot) {
    test::World world;
    auto outside = world.spawnObject("Enemy");
    g_outside = outside.get();
    // Asked for directly first, so the dormant prototype can be examined before a copy exists.
    SceneObject* proto = Templates::get("TestTurret");
    ASSERT_NE(proto, nullptr);
    EXPECT_FALSE(proto->activeInHierarchy());  // dormant
    EXPECT_TRUE(test::trace().empty());        // nothing woke in the prototype
    EXPECT_EQ(findFirstOfType<Turret>(true), nullptr);  // prototypes are outside every scene

    auto copy = create("TestTurret", Vector3{1, 2, 3}, Quaternion::identity());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name(), "TestTurret (Clone)");
    EXPECT_EQ(copy->transform().child(0).object().name(), "Barrel");
    // The trace was still empty after the prototype was built, so these two events come from the
    // copy alone.
    EXPECT_EQ(test::traceText(), "barrel:wake barrel:enable");  // active copy wakes inside the call
    auto* turret = copy->find<Turret>();
    EXPECT_EQ(turret->range, 25.0f);
    EXPECT_EQ(turret->barrel.get(), &copy->transform().child(0).object());
    EXPECT_EQ(turret->target.get(), outside.get());
    EXPECT_EQ(turret->parts[0].get(), copy->transform().child(0).object().find<test::Probe>());
    EXPECT_TRUE(test::refsIntoSource(*proto, *copy).empty());
    EXPECT_EQ(copy->scene(), outside->scene());
    // The prototype holds a Turret too, but the search does not see it, so the copy's is the first
    // one found.
    EXPECT_EQ(findFirstOfType<Turret>(), turret);
    g_outside = nullptr;
}

TEST(CoreTemplates, InactiveSourceGivesADormantCopyAndUnknownNameIsAnError) {
    test::World world;
    auto src = world.spawnObject("Src");
    test::addProbe(*src, "src");
    src->setActive(false);
    // Clears what the source itself recorded while it was active, so the next check sees the
    // copy's events only.
    test::trace().clear();
    auto copy = create(*src);
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_TRUE(test::trace().empty());
    copy->setActive(true);
    // The wake event appears only now, which shows that the copy had not woken while inactive.
    EXPECT_EQ(test::traceText(), "src:wake src:enable");

    // Compares against a starting count; exactly one more error means the failed lookup is
    // reported once.
    const int errors = engineErrorCount();
    EXPECT_FALSE(create("NoSuchTemplate"));
    EXPECT_EQ(engineErrorCount(), errors + 1);
}

// Records in a list that remap their own handles: those inside the copied tree follow the copy.
struct Seat {
    Ref<SceneObject> cushion;
    std::vector<Ref<SceneObject>> legs;
    // Calls remap on each handle and writes the result through the RefBase part, since remap
    // returns the untyped base. A handle that is not in the clone map gets its own value back.
    template <class Remap>
    void remapRefs(Remap remap, void* context) {
        static_cast<RefBase&>(cushion) = remap(cushion, context);
        for (auto& leg : legs) static_cast<RefBase&>(leg) = remap(leg, context);
    }
};

class Bench : public Component {
    ENGINE_COMPONENT(Bench, Component)
public:
    std::vector<Seat> seats;
};
ENGINE_FIELDS(Bench, seats)

ENGINE_TEMPLATE(TestBench) {
    auto& bench = root.add<Bench>();
    auto cushion = SceneObject::create("Cushion", root);
    auto leg = SceneObject::create("Leg", root);
    // One leg inside the tree and one outside it, or empty when g_outside is null, so a single
    // record covers both outcomes.
    bench.seats.push_back({cushion, {leg, g_outside ? Ref<SceneObject>(*g_outside) : Ref<SceneObject>{}}});
}

TEST(CoreTemplates, CloneRemapsTheHandlesOfRecordLists) {
    test::World world;
    auto outside = world.spawnObject("Floor");
    g_outside = outside.get();
    auto copy = create("TestBench");
    ASSERT_TRUE(copy);
    const Seat& seat = copy->find<Bench>()->seats.at(0);
    // Child 0 is the cushion and child 1 the leg, following the order in which the builder creates
    // them.
    EXPECT_EQ(seat.cushion.get(), &copy->transform().child(0).object());
    EXPECT_EQ(seat.legs.at(0).get(), &copy->transform().child(1).object());
    EXPECT_EQ(seat.legs.at(1).get(), outside.get());
    g_outside = nullptr;
}

}  // namespace
