// The free-for-all pool variant: each row launches its own bot, and deaths only bring the victim
// back and credit a bot killer's row.
#include "modes/botmatch/MultiplayerPoolFFA.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/testing/log_lines.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "enemies/MWaypointGroup.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"
#include "modes/botmatch/MultiplayerPoolIdentifier.h"
#include "modes/botmatch/MultiplayerPoolManager.h"
#include "modes/botmatch/SpawnPoint.h"
#include "modes/botmatch/testing/BotMatchRig.h"

namespace multiplayer_pool_ffa_test {

using botmatch_test::BotMatchRig;
using engine::Ref;
using engine::SceneObject;

// The rig's team pools stay inactive; one free-for-all pool of three rows (sides 3, 4, 5) copies
// the companion template, which knows it as its pool.
struct FreeForAllRig {
    BotMatchRig match;
    Ref<MultiplayerPoolFFA> pool;

    FreeForAllRig() {
        match.lobby->TeamANames.clear();  // the rows keep their authored names
        Ref<SceneObject> o = SceneObject::create("FreeForAllPool");
        // The pool stays inactive until its rows, paths and points are filled in, so that its
        // enable and start steps do not run on a half-built pool.
        o->setActive(false);
        pool = o->add<MultiplayerPoolFFA>();
        pool->multiplayerMode = MultiplayerModeType::FreeForAll;
        pool->multiplayerLobby = MultiplayerPlayersLobby::Shared();
        pool->multiplayerManager = match.director;
        pool->crossPool = pool;
        pool->playerRef = match.player;
        int side = 3;
        for (const char* name : {"Ava", "Ben", "Cy"}) {
            auto row = std::make_shared<PlayerBlockFFA>();
            row->playerName = name;
            row->playerFactionNum = side++;
            // All three rows share one template, which lets the tests check that a launch copies
            // it and leaves the row's reference alone.
            row->refNPC = match.companionTemplate;
            pool->playerBlocksFFA->push_back(row);
        }
        // Four paths for three bots, at x = -10, -6, -2 and 2: one stays free once everybody is
        // out, and the path counts below rest on that.
        for (int i = 0; i < 4; ++i) {
            const float x = -10.0f + 4.0f * static_cast<float>(i);
            pool->wayPointGroups.push_back(
                match.path("FFA Path " + std::to_string(i), {{x, 0, 10}, {x, 0, -10}})->find<MWaypointGroup>());
        }
        for (int i = 0; i < 3; ++i) {
            Ref<SceneObject> point = match.world.spawnObject("FFA Spawn " + std::to_string(i));
            point->transform().setPosition({-10.0f + 10.0f * static_cast<float>(i), 0, 12});
            point->add<SpawnPoint>();
            pool->randomSpawnPonints.push_back(point->transform());
        }
        match.companionTemplate->find<MultiplayerPoolIdentifier>()->referencePool = pool;
        o->setActive(true);
    }

    // The live bot of that name (a dead one may still lie there).
    SceneObject* bot(const std::string& name) const {
        // The search goes through the whole scene because this pool does not list its bots in
        // activatedNPCs.
        std::vector<SceneObject*> all;
        engine::allObjects(all);
        for (SceneObject* o : all)
            if (o->name() == name && o->activeInHierarchy())
                if (const AIDamageComponent* health = o->find<AIDamageComponent>(); health && health->hitPoints > 0)
                    return o;
        return nullptr;
    }
    // The lookup is dereferenced without a check, so the name has to be one of the three rows.
    PlayerBlockFFA& row(const std::string& name) const { return *match.row(*pool, name); }
};

// Checks the order and spacing of the first stream, then what each bot was given: its side, a path
// of its own and an untouched template.
TEST(MultiplayerPoolFFA, EveryRowLaunchesItsOwnBotOneAfterTheOther) {
    FreeForAllRig rig;
    struct Step {
        float at;
        std::vector<const char*> live;
    };
    // A launch takes 2 s and the next waits for it, so the bots are due at about 2, 4 and 6 s. The
    // samples lie just before the first and just after each one.
    for (const Step& s : {Step{1.9f, {}}, Step{2.1f, {"Ava"}}, Step{4.1f, {"Ava", "Ben"}}, Step{6.2f, {"Ava", "Ben", "Cy"}}}) {
        rig.match.world.runUntil(s.at);
        int live = 0;
        for (const char* name : {"Ava", "Ben", "Cy"}) live += rig.bot(name) ? 1 : 0;
        // The count catches a bot that came too early; the loop after it catches a wrong name
        // among the right number.
        EXPECT_EQ(live, static_cast<int>(s.live.size())) << s.at;
        for (const char* name : s.live) EXPECT_NE(rig.bot(name), nullptr) << name << " at " << s.at;
    }
    std::vector<const MWaypointGroup*> paths;
    int side = 3;
    for (const char* name : {"Ava", "Ben", "Cy"}) {
        const AIMotorController& motor = *rig.bot(name)->find<AIMotorController>();
        EXPECT_EQ(motor.factionNum, side++);
        ASSERT_TRUE(motor.waypointGroup);
        // Each path is compared with those of the bots before it, so two bots sharing one would
        // fail here.
        for (const MWaypointGroup* other : paths) EXPECT_NE(motor.waypointGroup.get(), other);
        paths.push_back(motor.waypointGroup.get());
        EXPECT_EQ(rig.row(name).refNPC.get(), rig.match.companionTemplate.get()) << "the row keeps its template";
    }
    // Four paths less the three in use.
    EXPECT_EQ(rig.pool->AvailableWaypointGroups.size(), 1u);
    EXPECT_TRUE(rig.pool->activatedNPCs.empty());
}

// Follows three deaths in one match: a bot killed by a bot, a bot killed by the player and the
// player killed by a bot. Later expectations build on the earlier kills, so the order matters.
TEST(MultiplayerPoolFFA, DeathsCreditOnlyABotKillerAndBringTheVictimBack) {
    FreeForAllRig rig;
    // By 6.5 s all three bots are out, the last one having come at about 6 s.
    rig.match.runSeconds(6.5f);
    SceneObject* ben = rig.bot("Ben");
    ASSERT_NE(ben, nullptr);
    engine::LogCapture log;
    const Ref<SceneObject> firstAva = rig.bot("Ava");
    rig.match.kill(*firstAva, ben);
    EXPECT_EQ(engine::test::linesExactly(log, "Ava killed by Ben"), 1);
    EXPECT_EQ(rig.row("Ben").totalKills, 1);
    EXPECT_EQ(rig.row("Ava").totalDeaths, 0) << "no death counts";
    EXPECT_EQ(rig.pool->totalDeaths, 0);
    // One was free, the death returned one and the relaunch took one at once, before its 2 s wait:
    // 1 + 1 - 1 = 1.
    EXPECT_EQ(rig.pool->AvailableWaypointGroups.size(), 1u) << "the victim's path was freed and taken again";
    // The helper skips bots without hit points, so the body does not count as Ava; 1.9 s is just
    // short of the relaunch and the next 0.2 s carries the match past it.
    rig.match.runSeconds(1.9f);
    EXPECT_EQ(rig.bot("Ava"), nullptr);
    rig.match.runSeconds(0.2f);
    SceneObject* ava = rig.bot("Ava");
    ASSERT_NE(ava, nullptr) << "back 2 s after the death";
    // The relaunch makes a new object and does not revive the dead one.
    EXPECT_NE(ava, firstAva.get());

    // No attacker counts as the player, so the log names him and no row gains a kill.
    rig.match.kill(*rig.bot("Cy"), nullptr);
    EXPECT_EQ(engine::test::linesExactly(log, "Cy killed by Player"), 1);
    int kills = 0;
    for (const char* name : {"Ava", "Ben", "Cy"}) kills += rig.row(name).totalKills;
    // Still only Ben's kill of Ava, summed over all rows so that a credit to a wrong row would
    // show too.
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(rig.match.lobby->PlayerKills, 0) << "no record update";

    rig.match.killPlayer(ben);
    EXPECT_EQ(engine::test::linesExactly(log, "player killed by Ben"), 1);
    // One for Ava and one for the player: the player's death is credited to the same row count as
    // a bot's.
    EXPECT_EQ(rig.row("Ben").totalKills, 2);
    EXPECT_EQ(rig.match.lobby->PlayerDeaths, 0);
    EXPECT_EQ(engine::test::linesExactly(log, "Player Died"), 0);
    // Neither the bots' deaths nor the player's may end the match through this pool.
    EXPECT_FALSE(rig.match.director->gameEnded) << "no end check";
}

}  // namespace multiplayer_pool_ffa_test
