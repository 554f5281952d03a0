// A free-for-all row launching its own bot: a copy of the row's template, configured and named
// after the row, two seconds after the start.
#include "modes/botmatch/PlayerBlockFFA.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "engine/testing/world.h"
#include "enemies/AIAttackBrainController.h"
#include "enemies/AIMotorController.h"
#include "enemies/MWaypointGroup.h"
#include "modes/botmatch/MultiplayerPool.h"
#include "modes/botmatch/MultiplayerPoolIdentifier.h"

namespace launch_npc_test {

using engine::Ref;
using engine::SceneObject;

struct LaunchRig {
    engine::test::World world;
    Ref<SceneObject> bot;  // the row's template: an inactive scene object
    Ref<MultiplayerPool> pool;
    Ref<SceneObject> spawn;
    Ref<MWaypointGroup> path;
    std::shared_ptr<PlayerBlockFFA> row = std::make_shared<PlayerBlockFFA>();

    // `make` builds the template once the world runs.
    explicit LaunchRig(Ref<SceneObject> (*make)()) {
        bot = make();
        // Only the row's launch is under test: the pool's own match start stays off.
        Ref<SceneObject> poolObj = world.spawnObject("Pool");
        // The component is added to an inactive object and disabled before that object is
        // activated, so at no point is it enabled on an active one.
        poolObj->setActive(false);
        pool = poolObj->add<MultiplayerPool>();
        pool->setEnabled(false);
        poolObj->setActive(true);
        // The pool shares ownership of the row. A launch in progress keeps using the row after its
        // wait, so the row has to outlive it.
        pool->playerBlocksFFA->push_back(row);
        spawn = world.spawnObject("Spawn");
        // Place and turn both differ from the defaults, so a copy left at the origin or unturned
        // would fail the checks.
        spawn->transform().setPosition({5.0f, 0.0f, 7.0f});
        spawn->transform().setEuler({0.0f, 90.0f, 0.0f});
        path = world.spawn<MWaypointGroup>("Path");
        row->playerName = "Ava";
        row->playerFactionNum = 3;
        row->refNPC = bot;
        world.frame();
    }
    // The pool runs the routine, as in a match, which ties the launch to the pool's lifetime.
    void launch() { pool->startRoutine(row->LaunchNPC(path, spawn->transform(), pool)); }
};

// A bot without anything that acts once active: its motor and brain only hold the fields.
Ref<SceneObject> quietBot() {
    Ref<SceneObject> o = SceneObject::create("QuietBot");
    auto& motor = o->add<AIMotorController>();
    // The opposite of what a launch writes into these three fields.
    motor.standWatch = motor.patrolOnce = motor.walkOnPatrol = true;
    motor.setEnabled(false);
    o->add<AIAttackBrainController>().setEnabled(false);
    o->add<MultiplayerPoolIdentifier>();
    // Copies of an inactive template start inactive too, so they can be configured before anything
    // on them runs.
    o->setActive(false);
    return o;
}

TEST(PlayerBlockFFA, LaunchNPCCopiesTheTemplateTwoSecondsLaterAsTheRowsBot) {
    LaunchRig rig([] { return engine::create("TestSoldier"); });
    ASSERT_TRUE(rig.bot);
    // Gives the copy a component that can receive the row's name, which is checked at the end.
    rig.bot->add<MultiplayerPoolIdentifier>();
    rig.launch();
    // The 2 s wait must end between frame 118 and frame 121, so the two checks enclose the delay
    // from both sides.
    rig.world.runFrames(118);
    EXPECT_EQ(engine::findObject("Ava"), nullptr);
    rig.world.runFrames(3);
    SceneObject* ava = engine::findObject("Ava");
    ASSERT_NE(ava, nullptr);
    EXPECT_NE(ava, rig.bot.get());
    EXPECT_TRUE(ava->activeSelf());
    EXPECT_FALSE(rig.bot->activeSelf());
    EXPECT_EQ(rig.row->refNPC.get(), rig.bot.get());  // the copy is not recorded in the row
    EXPECT_LT((ava->transform().position() - rig.spawn->transform().position()).magnitude(), 0.05f);
    EXPECT_NEAR(ava->transform().euler().y, 90.0f, 0.5f);
    const AIMotorController& motor = *ava->find<AIMotorController>();
    EXPECT_FALSE(motor.standWatch);
    EXPECT_FALSE(motor.patrolOnce);
    EXPECT_FALSE(motor.walkOnPatrol);
    EXPECT_EQ(motor.waypointGroup.get(), rig.path.get());
    EXPECT_EQ(motor.factionNum, 3);
    // The rig sets no shooting ranges, so 10 and 30 are the pool's own default limits.
    EXPECT_GE(motor.shootRange, 10.0f);
    EXPECT_LE(motor.shootRange, 30.0f);
    const float damage = ava->find<AIAttackBrainController>()->damage;
    // Cutting off the fraction changes nothing only for a whole number, so this shows that the
    // damage was drawn as an integer.
    EXPECT_EQ(damage, static_cast<float>(static_cast<int>(damage)));
    EXPECT_EQ(ava->find<MultiplayerPoolIdentifier>()->playerName, "Ava");
}

TEST(PlayerBlockFFA, LaunchedRangesAndDamagesCoverTheirBounds) {
    LaunchRig rig(quietBot);
    // The launches all start in the same frame and wait side by side, so one stretch of 125 frames
    // finishes the thousand.
    for (int i = 0; i < 1000; ++i) rig.launch();
    rig.world.runFrames(125);
    std::vector<SceneObject*> all;
    engine::allObjects(all);
    int copies = 0;
    // Both start values lie outside the range of 10 to 30, so the first copy replaces them.
    float lowest = 100.0f, highest = 0.0f;
    std::set<float> damages;
    for (const SceneObject* o : all) {
        // The template keeps its own name, so it is not counted among the copies.
        if (o->name() != "Ava") continue;
        ++copies;
        const float range = o->find<AIMotorController>()->shootRange;
        lowest = std::min(lowest, range);
        highest = std::max(highest, range);
        damages.insert(o->find<AIAttackBrainController>()->damage);
    }
    EXPECT_EQ(copies, 1000);
    // The range is 20 wide, so a band of 0.5 at either end should catch about 25 of 1000 evenly
    // spread draws. An empty band would mean that the limits are not used in full.
    EXPECT_GE(lowest, 10.0f);
    EXPECT_LT(lowest, 10.5f);
    EXPECT_LE(highest, 30.0f);
    EXPECT_GT(highest, 29.5f);
    // Ten whole values with both ends included: 5 shows that the lower bound can be drawn, 14 that
    // the upper one can.
    EXPECT_EQ(damages, (std::set<float>{5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
}

TEST(PlayerBlockFFA, LaunchNPCWithoutTemplateOrPlaceOrPoolLaunchesNobody) {
    struct Case {
        const char* name;
        void (*spoil)(LaunchRig&);
        int errors;
    };
    // The first three cases reach the check after the wait and log one error. In the last one the
    // routine ends with its pool, so nothing is left to log.
    const Case cases[] = {
        {"no template", [](LaunchRig& r) { r.row->refNPC = nullptr; }, 1},
        {"template destroyed while waiting", [](LaunchRig& r) { engine::destroy(*r.bot); }, 1},
        {"no spawn point", [](LaunchRig& r) { engine::destroy(*r.spawn); }, 1},
        {"the pool running it gone", [](LaunchRig& r) { engine::destroy(r.pool->object()); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LaunchRig rig(quietBot);
        rig.launch();
        // One frame lets the launch get into its wait before something is taken away, so the loss
        // happens in the middle of it.
        rig.world.frame();
        c.spoil(rig);
        engine::LogCapture log;
        // Well past the 2 s delay, so a bot that was still going to appear would be there by now.
        rig.world.runFrames(150);
        EXPECT_EQ(engine::findObject("Ava"), nullptr);
        EXPECT_EQ(log.count(engine::LogLevel::Error), c.errors);
    }
}

TEST(PlayerBlockFFA, ACopyWithoutMotorBrainOrIdentifierGetsWhatApplies) {
    LaunchRig rig([] {
        Ref<SceneObject> bare = SceneObject::create("Bare");
        bare->setActive(false);
        return bare;
    });
    rig.launch();
    rig.world.runFrames(125);
    // Found by name although the copy has no identifier: the object's own name and its activation
    // do not depend on the optional components.
    SceneObject* ava = engine::findObject("Ava");
    ASSERT_NE(ava, nullptr);
    EXPECT_TRUE(ava->activeSelf());
}

}  // namespace launch_npc_test
