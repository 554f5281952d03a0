/*
 * Loads the bot matches' controller scenes into a test world and checks what their builders and
 * links leave behind. The first test plays each mode frame by frame from the load to the end of
 * the start sequence, looking at the panels before and after. The second checks where the intro's
 * rails stand, using pools with known places. Both put a map into the world before loading,
 * because the scene's links look for it once, when they wake.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/transform.h"
#include "engine/core/time.h"
#include "engine/kits/cameras/spline_track.h"
#include "engine/kits/cameras/virtual_camera.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "hud/results/FFAVictoryStats.h"
#include "modes/botmatch/MultiplayerFreeForAll.h"
#include "modes/botmatch/MultiplayerMap.h"
#include "modes/botmatch/MultiplayerPool.h"
#include "modes/botmatch/MultiplayerPoolManager.h"
#include "modes/botmatch/TDMIntro.h"

namespace {

using engine::Ref;
using engine::SceneObject;

// Each controller scene's director runs its own kind of match with every panel it shows, starts
// the map's pools when it starts and, after the intro's three shots, its countdown.
TEST(BotMatchControllers, EachSceneDirectsItsModeFromTheIntroToTheCountdown) {
    struct Case { const char* scene; MultiplayerModeType mode; };
    for (const Case& c : {Case{"MultiplayerTDM", MultiplayerModeType::TeamDeathMatch},
                          Case{"MultiplayerFreeForAll", MultiplayerModeType::FreeForAll},
                          Case{"MultiplayerHeadHunt", MultiplayerModeType::HeadHunt}}) {
        SCOPED_TRACE(c.scene);
        // Built inside the loop, so each mode starts in a world of its own.
        engine::test::World world;
        Ref<MultiplayerPool> companions = world.spawn<MultiplayerPool>("Companions");
        // Starts switched off, so that finding it on after the start sequence shows the director
        // activated it. It has no intro places, so in this test the rails stay where the scene
        // builder put them.
        companions->object().setActive(false);
        Ref<MultiplayerMap> map = world.spawn<MultiplayerMap>("Map");
        map->companionPool = companions;
        world.frame();
        ASSERT_TRUE(engine::Scenes::load(c.scene, engine::LoadMode::Add));
        world.frame();
        MultiplayerPoolManager* director = MultiplayerPoolManager::instance.get();
        ASSERT_TRUE(director);
        EXPECT_EQ(director->mode, c.mode);
        // The mode is a plain field, so the cast also checks that the free-for-all got its own
        // director class and the team modes did not.
        EXPECT_EQ(dynamic_cast<MultiplayerFreeForAll*>(director) != nullptr, c.mode == MultiplayerModeType::FreeForAll);
        for (const Ref<SceneObject>& panel : {director->matchStarting, director->respawnPanel, director->victoryPanel,
                                              director->SettingPanel, director->LoadingScreen, director->AdLoadingMsg,
                                              director->deathrewardPanel})
            EXPECT_TRUE(panel && !panel->activeSelf());
        // The team modes end on a banner; the free-for-all on the standings of every participant.
        const bool banners = c.mode != MultiplayerModeType::FreeForAll;
        // In the team modes both banners must exist and be hidden. In the free-for-all the links
        // are empty, which makes the left side false, as expected there.
        for (const Ref<SceneObject>& banner : {director->victoryTxt, director->defeatTxt})
            EXPECT_EQ(banner && !banner->activeSelf(), banners);
        EXPECT_EQ(director->victoryPanel && director->victoryPanel->find<FFAVictoryStats>(), !banners);
        EXPECT_TRUE(director->respawnTxt && director->matchStartTime && director->TargetKillsTxt);
        const bool teams = c.mode != MultiplayerModeType::FreeForAll;
        EXPECT_EQ(director->teamAKIlls && director->teamBKills, teams);
        EXPECT_EQ(director->playerkillsTxt && director->playerRankTxt, !teams);
        // The score builder returns before the token figures and bars unless the mode is the head
        // hunt.
        EXPECT_EQ(director->FillTokenBarEnemy && director->EnemyTokensTxt, c.mode == MultiplayerModeType::HeadHunt);

        bool released = false, countdownShown = false;
        director->onMultiplayerSequenceEnd.add([&] { released = true; });
        // Thirty seconds of unscaled time, which runs on even if the match slows or stops game
        // time. If the event never comes, the loop still ends and the check on released fails
        // instead of the test hanging.
        const double giveUp = engine::unscaledTime() + 30.0;
        while (!released && engine::unscaledTime() < giveUp) {
            world.frame();
            // Sampled every frame and kept once true, because the countdown panel is hidden again
            // by the time the sequence ends.
            countdownShown = countdownShown || director->matchStarting->activeSelf();
        }
        EXPECT_TRUE(released);
        EXPECT_TRUE(companions->object().activeSelf());
        EXPECT_TRUE(countdownShown);
        EXPECT_FALSE(director->matchStarting->activeSelf());
        // The intro's camera gave the screen back to the player's.
        const engine::Scene* scene = engine::Scenes::byName(c.scene);
        ASSERT_TRUE(scene);
        const SceneObject* introCamera = nullptr;
        // The camera sits below the intro's root object, so it is looked up by name under each
        // root until one has it.
        for (size_t i = 0; i < scene->rootCount() && !introCamera; ++i)
            if (const engine::Transform* t = scene->root(i).transform().find("IntroCamera")) introCamera = &t->object();
        ASSERT_TRUE(introCamera);
        EXPECT_FALSE(introCamera->activeSelf());
    }
}

// The team shots frame each side on its intro places, from the other side's way; the level shot
// looks at the middle of both.
TEST(BotMatchControllers, TheIntroRailsFrameBothSidesOnTheirIntroPlaces) {
    engine::test::World world;
    Ref<MultiplayerMap> map = world.spawn<MultiplayerMap>("Map");
    // The x values average to 40, so the sides centre on (40, 0, -20) and (40, 0, 20). The built
    // rails lie around x 0, so a rail that the links failed to move would miss the expected
    // positions. The sign of z decides which of the map's pools a side becomes.
    for (const auto& [name, z] : {std::pair{"Companions", -20.0f}, std::pair{"Enemies", 20.0f}}) {
        Ref<MultiplayerPool> pool = world.spawn<MultiplayerPool>(name);
        pool->object().setActive(false);
        for (float x : {-2.0f, 0.0f, 2.0f}) {
            Ref<SceneObject> place = world.spawnObject(std::string(name) + " place");
            place->transform().setPosition({x + 40.0f, 0, z});
            pool->IntroPositions.push_back(place->transform());
        }
        (z < 0 ? map->companionPool : map->NpcPool) = pool;
    }
    world.frame();
    ASSERT_TRUE(engine::Scenes::load("MultiplayerTDM", engine::LoadMode::Add));
    world.frame();
    const TDMIntro* intro = engine::findFirstOfType<TDMIntro>(true);
    ASSERT_TRUE(intro);
    struct Case { Ref<engine::DollyCart> cart; engine::Vector3 subject; float trackZ; };
    // The expected z is the subject's plus the framing distance towards the other side: -20 + 8 =
    // -12 for the companions and 20 - 8 = 12 for the enemies. The level shot starts from the
    // middle, 0, and backs off 30 towards the companions, giving -30.
    for (const Case& c : {Case{intro->companionCart, {40, 0, -20}, -12.0f}, Case{intro->npcNpcCart, {40, 0, 20}, 12.0f},
                          Case{intro->envCart, {40, 0, 0}, -30.0f}}) {
        ASSERT_TRUE(c.cart && c.cart->track);
        // The two team carts are built switched off, so the search has to include inactive
        // objects.
        const engine::VirtualCamera* camera = c.cart->object().findInChildren<engine::VirtualCamera>(true);
        ASSERT_TRUE(camera && camera->lookAt);
        // The camera's target is lifted 1.2 above the subject's ground point.
        EXPECT_NEAR(engine::Vector3::distance(camera->lookAt->position(), c.subject + engine::Vector3{0, 1.2f, 0}), 0.0f, 0.01f);
        // The rail stands between the side and the other side, across the line between them.
        const engine::Vector3 track = c.cart->track->transform().position();
        // The track is measured and not the cart, which travels along it. Both sides centre on x
        // 40 and the view runs along z, so x must not change.
        EXPECT_NEAR(track.x, 40.0f, 0.01f);
        EXPECT_NEAR(track.z, c.trackZ, 0.01f);
    }
}

}  // namespace
