/*
 * Drives the wave director through its rules: weighted picks, countdown, launching, kill counting,
 * the end of a wave, the intro and the info panels. The fixture builds a level with launchers and
 * one final wave, and leaves the director's object inactive, so a test can change settings before
 * start() activates it. The launch tests skip the countdown: they fill the spawn points with
 * search(), make a body with zombie() and call LaunchNPC directly. Random state, preferences and
 * time scale are reached through static engine calls, so they are shared state outside the
 * fixture.
 */
#include "modes/zombie/ZombieWaveManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/data/prefs.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/physics.h"
#include "engine/testing/log_lines.h"
#include "engine/ui/graphics.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "enemies/testing/NpcRig.h"
#include "modes/zombie/ZombieSpawnLauncherBehavior.h"
#include "services/util/GenericUIDPooler.h"
#include "services/util/PoolItem.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

// The launchers sit on this layer and the director's search mask names it; if the two differed,
// the director's own search would find no launcher.
constexpr int launchLayer = 21;

// Only the chances vary between entries. The running sums are not filled in here, so a caller runs
// SetUpWeight before it picks.
std::vector<NPCCategories> weights(std::initializer_list<int> chances) {
    std::vector<NPCCategories> list;
    for (int c : chances) list.push_back({c, {}, 1, 0.0f});
    return list;
}

// A wave director on the NPC test level, the player its spawn target, with underground launchers
// (no listener on the zombies: the hand-over comes at once) at `launcherDistances` m north.
struct Director {
    // The default of 15 m lies beyond the 12 m minimum launch distance, so the single launcher is
    // usable.
    explicit Director(std::initializer_list<float> launcherDistances = {15.0f}) {
        for (float d : launcherDistances) {
            Ref<SceneObject> point = rig.world.spawnObject("Launcher " + std::to_string(launchers.size()));
            // The object stays inactive while it is set up, so `activateOnStart = false` is in
            // place before the launcher starts.
            point->setActive(false);
            point->setLayer(launchLayer);
            // Half a metre sideways per launcher keeps launchers at equal distances from sharing
            // one position; the twentieth stands at x = 9.5.
            point->transform().setPosition({static_cast<float>(launchers.size()) * 0.5f, 0, d});
            point->add<engine::SphereCollider>().setRadius(0.3f);
            auto& launcher = point->add<ZombieUnderGroundLauncher>();
            launcher.activateOnStart = false;
            point->setActive(true);
            launchers.push_back(launcher.self());
        }
        Ref<SceneObject> o = rig.world.spawnObject("Director");
        // Inactive until start(), so the target, the mask and the waves are set before the
        // director first runs.
        o->setActive(false);
        director = o->add<ZombieWaveManager>().self();
        director->possibleTarget = rig.playerObj->transform();
        director->pointsSearchMask = engine::LayerMask::of(launchLayer);
        WaveConfig wave;
        wave.searchRadius = 40.0f;
        wave.maxAllowedNpcs = 4;
        wave.minWaveAmount = 2;
        wave.maxWaveAmount = 3;
        // A list whose last wave is not final is reported as an error, so the default wave has to
        // be final.
        wave.isFinalWave = true;
        director->waveConfig = {wave};
    }
    void start() { director->object().setActive(true); }

    // An inactive zombie, as a pool hands it out.
    Ref<SceneObject> zombie(const std::string& name) {
        // The zombie must not activate by itself, since the launch does that, and it needs a
        // PoolItem like any pooled body.
        Ref<AIMotorController> m = rig.npc(name, {0, 0, 20}, [](AIMotorController& motor) {
            motor.activateOnStart = false;
            motor.object().add<PoolItem>();
        });
        m->object().setActive(false);
        return engine::Ref<engine::SceneObject>(&m->object());
    }
    // Launch points for the next launch, as the batch's search finds them.
    void search() {
        // The count restarts at 0, so a repeated search replaces the earlier points. Busy
        // launchers are listed too; skipping them is left to LaunchNPC.
        director->spawnPointCount = 0;
        for (const auto& l : launchers)
            director->spawnPoints[static_cast<size_t>(director->spawnPointCount++)] = l->object().find<engine::Collider>();
    }

    // Declared first, so the rig is built before the references below and destroyed after them.
    npc_test::NpcRig rig;
    std::vector<Ref<ZombieUnderGroundLauncher>> launchers;
    Ref<ZombieWaveManager> director;
};

}  // namespace

TEST(WaveConfig, WeightedChoiceTakesTheFirstRunningSumAtOrAboveTheDraw) {
    struct Case {
        const char* name;
        std::vector<NPCCategories> list;
        double r;
        int index;
    };
    std::vector<Case> cases = {
        {"a zero weight first is taken only at exactly 0", weights({0, 2}), 0.0, 0},
        {"past 0 the weighted entry", weights({0, 2}), 0.0001, 1},
        {"ties go to the earlier entry", weights({1, 0, 3}), 1.0, 0},
        {"the last entry", weights({1, 0, 3}), 3.9, 2},
        {"an empty list", {}, 0.5, 0},
        {"no match", weights({1, 1}), 5.0, 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaveConfig wave;
        wave.regularNpcs = c.list;
        wave.SetUpWeight();
        EXPECT_EQ(WaveConfig::WeightedIndex(wave.regularNpcs, c.r), c.index);
    }
}

TEST(WaveConfig, SeededPicksFollowTheWeightsAndReplay) {
    engine::test::World world;
    auto picks = [](std::uint64_t seed) {
        // The seed is set inside the lambda, so each call starts from the same random state and
        // two calls with 7 must give equal lists.
        engine::Random::setState(seed);
        WaveConfig wave;
        wave.regularNpcs = weights({1, 3});
        wave.SetUpWeight();
        std::vector<int> out;
        for (int i = 0; i < 10000; ++i) out.push_back(wave.GetRandomEnemyIndexRegNPCs());
        return out;
    };
    const std::vector<int> first = picks(7);
    EXPECT_EQ(picks(7), first);
    int zeros = 0;
    for (int i : first) zeros += i == 0;
    // Weight 1 of 4 is a share of 0.25. Over 10000 picks the standard deviation is about 0.0043,
    // so 0.015 leaves room for chance but not for a wrong weight.
    EXPECT_NEAR(zeros / 10000.0, 0.25, 0.015);
    // An entry of weight 0 has the same running sum as the one before it (1, 1, 4), so the earlier
    // entry takes every tie and index 1 cannot come up.
    WaveConfig never;
    never.regularNpcs = weights({1, 0, 3});
    never.SetUpWeight();
    for (int i = 0; i < 2000; ++i) EXPECT_NE(never.GetRandomEnemyIndexRegNPCs(), 1);
}

// A spacing of 0 or less means no ad at all, so it has to be ruled out before the wave number is
// divided by it.
TEST(ZombieWaveManager, InterstitialSpacingNeverDividesByZeroOrANegativeCount) {
    struct Case {
        int spacing;
        std::vector<int> shownAfter;
    };
    for (const Case& c : {Case{2, {2, 4, 6}}, Case{1, {1, 2, 3, 4, 5, 6}}, Case{0, {}}, Case{-3, {}}}) {
        SCOPED_TRACE(c.spacing);
        std::vector<int> shown;
        for (int wave = 1; wave <= 6; ++wave)
            if (ZombieWaveManager::ShowsAdAfterWave(wave, c.spacing)) shown.push_back(wave);
        EXPECT_EQ(shown, c.shownAfter);
    }
}

TEST(ZombieWaveManager, CountsDownOneSecondApartThenActivates) {
    Director d;
    Ref<SceneObject> counter = d.rig.world.spawnObject("Counter");
    d.director->waveCounterTxt = counter->add<engine::Text>().self();
    d.director->waveConfig[0].maxAllowedNpcs = 0;  // nothing to launch: only the countdown
    engine::test::LogCapture log;
    const double start = engine::unscaledTime();
    d.start();
    // Each new text is stored once, with the time of the first frame that shows it; empty text
    // before the countdown is skipped.
    std::vector<std::pair<std::string, double>> shown;
    bool activated = false;
    double activatedAt = 0;
    // The last event is due at about 9.5 s, so 12 s covers the whole countdown.
    while (engine::unscaledTime() - start < 12.0) {
        d.rig.frames(1);
        const std::string& text = d.director->waveCounterTxt->text;
        if (!text.empty() && (shown.empty() || shown.back().first != text)) shown.push_back({text, engine::unscaledTime() - start});
        if (!activated && d.director->waveActivated) {
            activated = true;
            activatedAt = engine::unscaledTime() - start;
        }
    }
    // An assertion rather than an expectation, because the code below indexes all six entries.
    ASSERT_EQ(shown.size(), 6u);
    const char* expected[] = {"5", "4", "3", "2", "1", "GO!"};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(shown[i].first, expected[i]);
        // The first number comes after 3 s and the rest one second apart: "5" at 3 s, "1" at 7 s,
        // "GO!" at 8 s. Unscaled time is used, so the time scale cannot shift the result.
        EXPECT_NEAR(shown[i].second, 3.0 + static_cast<double>(i), 0.05) << expected[i];
    }
    EXPECT_TRUE(activated);
    EXPECT_NEAR(activatedAt - shown[5].second, 1.5, 0.05) << "half the spawn delay after GO!";
    EXPECT_EQ(engine::test::linesExactly(log, "ZombieWaveNo.1_Stareted"), 1);
}

TEST(ZombieWaveManager, LaunchesOnTheNearestFreeLauncherFarEnoughAndCountsIt) {
    Director d({11.0f, 30.0f, 20.0f});
    d.start();
    d.rig.frames(2);
    d.search();
    Ref<SceneObject> zombie = d.zombie("Zombie");
    auto& health = *zombie->find<AIDamageComponent>();
    // Switched off by hand, so the check after the launch proves that LaunchNPC turns it on again.
    health.setEnabled(false);
    EXPECT_TRUE(d.director->LaunchNPC(zombie, false));
    EXPECT_TRUE(zombie->activeSelf());
    EXPECT_TRUE(health.enabled()) << "the components are enabled for the activation";
    EXPECT_FALSE(d.launchers[0]->isBusy) << "11 m is closer than the 12 m minimum";
    EXPECT_TRUE(d.launchers[1]->isBusy);
    EXPECT_EQ(d.director->launchedWavedNPCs, 1);
    EXPECT_EQ(d.director->currentWaveNPC, 1);
    EXPECT_TRUE(zombie->find<AIMotorController>()->huntPlayer);
    // Exactly one listener: a second one would count and pay the same death twice.
    EXPECT_EQ(health.onDeath.listenerCount(), 1u);
}

TEST(ZombieWaveManager, AZombieNoLauncherTakesGoesBackToItsContainer) {
    Director d({15.0f});
    d.start();
    d.rig.frames(2);
    Ref<SceneObject> poolObj = d.rig.world.spawnObject("Pool");
    poolObj->setActive(false);
    auto& pool = poolObj->add<GenericUIDPooler>();
    Ref<SceneObject> prefab = d.zombie("ZombieTemplate");
    PoolContainer container(1);
    container.poolableItemPrefab = prefab;
    // Nothing is stocked in advance, so the one item counted at the end is the zombie taken below.
    container.poolSize = 0;
    pool.PooledContainers = {container};
    poolObj->setActive(true);
    d.rig.frames(2);
    // The only launcher is busy, which leaves LaunchNPC no place for the zombie and forces the
    // failure path.
    d.launchers[0]->isBusy = true;
    d.search();
    Ref<SceneObject> zombie = pool.GetPooledItem(1);
    ASSERT_TRUE(zombie);
    EXPECT_FALSE(d.director->LaunchNPC(zombie, false));
    EXPECT_EQ(d.director->launchedWavedNPCs, 0);
    EXPECT_FALSE(zombie->activeSelf());
    EXPECT_EQ(pool.PooledContainers[0].pooledItems.size(), 1u) << "back in its container";
}

TEST(ZombieWaveManager, EachLaunchedDeathCountsOncePaysAndReleasesTheBossesAtTheFraction) {
    std::vector<float> distances(20, 15.0f);
    // Twenty launchers for eight launches, because a launcher that took a zombie may still be busy
    // at the next one.
    Director d({15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15});
    d.director->waveConfig[0].maxAllowedNpcs = 20;
    d.director->waveConfig[0].maxAllowedBosses = 1;
    d.director->waveConfig[0].bossIncomingTime = 0.35f;
    d.start();
    d.rig.frames(2);
    // Set by hand to skip the countdown, so the kills below fall in an active wave.
    d.director->waveActivated = true;
    std::vector<Ref<SceneObject>> zombies;
    for (int i = 0; i < 8; ++i) {
        d.search();
        zombies.push_back(d.zombie("Zombie " + std::to_string(i)));
        ASSERT_TRUE(d.director->LaunchNPC(zombies.back(), false));
    }
    d.rig.frames(2);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        AIDamageComponent& health = *zombies[static_cast<size_t>(i)]->find<AIDamageComponent>();
        const int rewardBefore = d.director->totalKillsReward;
        const int headBefore = d.director->totalHeadShotReward;
        // The head shot is read from lastBodyHit, since the hit type passed to ApplyDamage is Body
        // in every call.
        health.lastBodyHit = i == 0 ? HitBodyType::Head : HitBodyType::Body;
        health.ApplyDamage(1000.0f, {}, {}, {}, true, false, {}, 0, HitBodyType::Body, false, 0);
        // A second hit on the same zombie must change nothing. If it paid again, the reward would
        // be at least 60 and break the upper limit of 49.
        health.ApplyDamage(1000.0f, {}, {}, {}, true, false, {}, 0, HitBodyType::Body, false, 0);  // the corpse
        const int reward = d.director->totalKillsReward - rewardBefore;
        EXPECT_GE(reward, 30);
        EXPECT_LE(reward, 49);
        // Integer division: a kill reward of 35 adds 17 for the head shot.
        EXPECT_EQ(d.director->totalHeadShotReward - headBefore, i == 0 ? reward / 2 : 0);
        EXPECT_EQ(d.director->waveKills, i + 1);
        // Six kills are 6 / 20 = 0.30, still below the fraction; the seventh gives 0.35 and must
        // count although it only equals the limit.
        EXPECT_EQ(d.director->bossActivationInProcess, i == 6) << "7 / 20 reaches 0.35";
    }
    EXPECT_EQ(d.director->headShotKills, 1);
    EXPECT_EQ(d.director->waveActivated, true);
}

TEST(ZombieWaveManager, TheQuotaEndsTheWaveOnceWithTheSlowMotionBeat) {
    Director d({15.0f, 15.0f});
    d.director->waveConfig[0].maxAllowedNpcs = 2;
    engine::test::LogCapture log;
    d.start();
    d.rig.frames(2);
    d.director->waveActivated = true;
    std::vector<Ref<SceneObject>> zombies;
    for (int i = 0; i < 2; ++i) {
        d.search();
        zombies.push_back(d.zombie("Zombie " + std::to_string(i)));
        ASSERT_TRUE(d.director->LaunchNPC(zombies.back(), false));
    }
    d.rig.frames(2);
    for (const auto& z : zombies)
        z->find<AIDamageComponent>()->ApplyDamage(1000.0f, {}, {}, {}, true, false, {}, 0, HitBodyType::Body, false, 0);
    // The wave ends inside the damage call of the last kill, with no frame in between.
    EXPECT_FALSE(d.director->waveActivated);
    // The samples fall 0.3, 2.1 and 2.4 s after the kills: slow, still slow, normal again. The
    // slow motion therefore starts shortly after the last kill, not with it.
    d.rig.seconds(0.3);
    EXPECT_FLOAT_EQ(engine::timeScale(), 0.1f);
    // The fixed step shrinks with the time scale, 0.02 * 0.1 = 0.002, so physics keeps its number
    // of steps per real second.
    EXPECT_FLOAT_EQ(engine::fixedStep(), 0.002f);
    d.rig.seconds(1.8);
    EXPECT_FLOAT_EQ(engine::timeScale(), 0.1f) << "2 s of real time";
    d.rig.seconds(0.3);
    EXPECT_EQ(engine::timeScale(), 1.0f) << "exactly 1";
    EXPECT_EQ(engine::fixedStep(), 0.02f);
    // The closing messages come some seconds later; each must then be in the log once.
    d.rig.seconds(7.0);
    EXPECT_EQ(engine::test::linesExactly(log, "ZombieWaveNo.1_Completed"), 1);
    EXPECT_EQ(engine::test::linesExactly(log, "Congrats wave Killed"), 1);
    EXPECT_EQ(engine::test::linesExactly(log, "All Waave Completed"), 1);
    EXPECT_EQ(engine::Prefs::getInt("HasPlayedGameplay", 0), 1);
}

TEST(ZombieWaveManager, TheIntroHoldsTheWavesOnlyWhenThereIsOne) {
    struct Case {
        const char* name;
        int key;
        bool intro;
        bool startsAtOnce;
        int keyAfter;
    };
    for (const Case& c : {Case{"first run with an intro", 0, true, false, 1}, Case{"intro seen", 1, true, true, 1},
                          Case{"no intro object", 0, false, true, 0}}) {
        SCOPED_TRACE(c.name);
        Director d;
        // The key records that the intro was seen. It is written here for each case, so no case
        // depends on the one before.
        engine::Prefs::setInt("ZombieSurvivalBossIntro", c.key);
        d.director->skipIntro = false;
        Ref<SceneObject> intro;
        if (c.intro) {
            intro = d.rig.world.spawnObject("Intro");
            intro->setActive(false);
            d.director->zombieIntroCutScene = intro;
        }
        engine::test::LogCapture log;
        d.start();
        d.rig.frames(2);
        // While the intro plays, no wave may launch; in the other two cases the launch follows
        // within two frames.
        EXPECT_EQ(engine::test::linesExactly(log, "Launching Zombies Wave"), c.startsAtOnce ? 1 : 0);
        EXPECT_EQ(engine::Prefs::getInt("ZombieSurvivalBossIntro", 0), c.keyAfter);
        if (c.intro && !c.startsAtOnce) {
            EXPECT_TRUE(intro->activeSelf());
            // Stands in for the end of the intro: this call releases the waves that were held
            // back.
            d.director->ActivateSpawnBehavior();
            EXPECT_EQ(engine::test::linesExactly(log, "Launching Zombies Wave"), 1);
        }
    }
}

TEST(ZombieWaveManager, InfoPanelsSetTheirKeyAndSlowTimeWhileOpen) {
    Director d;
    Ref<SceneObject> panel = d.rig.world.spawnObject("Panel");
    d.director->bossIntroPanel = panel;
    d.start();
    d.director->OpenInfoPanelBoss(true);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FLOAT_EQ(engine::timeScale(), 0.1f);
    EXPECT_EQ(engine::Prefs::getInt("InFoPanelBoss", 0), 1);
    d.director->OpenInfoPanelBoss(false);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(engine::timeScale(), 1.0f);
    // Closing a panel that was never opened is enough to write its key.
    d.director->OpenInfoPanel(false);
    EXPECT_EQ(engine::Prefs::getInt("WaveInfoPanel", 0), 1) << "every call sets the key";
}

TEST(ZombieWaveManager, BadWaveListsAreReportedOnce) {
    struct Case {
        const char* name;
        int waves;
        bool lastFinal;
        const char* line;
    };
    for (const Case& c : {Case{"no waves", 0, false, "no waves"}, Case{"last wave not final", 1, false, "not marked final"}}) {
        SCOPED_TRACE(c.name);
        Director d;
        // Resizing to 0 empties the list; resizing to 1 keeps the fixture's wave, whose final mark
        // is then cleared.
        d.director->waveConfig.resize(static_cast<size_t>(c.waves));
        for (WaveConfig& w : d.director->waveConfig) w.isFinalWave = c.lastFinal;
        engine::test::LogCapture log;
        d.start();
        // Several frames, so an error repeated every frame would be counted more than once.
        d.rig.frames(3);
        EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, c.line), 1);
        // A missing final mark is only reported and the wave still launches; an empty list
        // launches nothing.
        EXPECT_EQ(engine::test::linesExactly(log, "Launching Zombies Wave"), c.waves > 0 ? 1 : 0);
    }
}
