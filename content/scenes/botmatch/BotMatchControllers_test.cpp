#include <gtest/gtest.h>

#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/transform.h"
#include "engine/core/time.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "modes/botmatch/MultiplayerFreeForAll.h"
#include "modes/botmatch/MultiplayerMap.h"
#include "modes/botmatch/MultiplayerPool.h"
#include "modes/botmatch/MultiplayerPoolManager.h"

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
        engine::test::World world;
        Ref<MultiplayerPool> companions = world.spawn<MultiplayerPool>("Companions");
        companions->object().setActive(false);
        Ref<MultiplayerMap> map = world.spawn<MultiplayerMap>("Map");
        map->companionPool = companions;
        world.frame();
        ASSERT_TRUE(engine::Scenes::load(c.scene, engine::LoadMode::Add));
        world.frame();
        MultiplayerPoolManager* director = MultiplayerPoolManager::instance.get();
        ASSERT_TRUE(director);
        EXPECT_EQ(director->mode, c.mode);
        EXPECT_EQ(dynamic_cast<MultiplayerFreeForAll*>(director) != nullptr, c.mode == MultiplayerModeType::FreeForAll);
        for (const Ref<SceneObject>& panel : {director->matchStarting, director->respawnPanel, director->victoryPanel,
                                              director->victoryTxt, director->defeatTxt, director->SettingPanel,
                                              director->LoadingScreen, director->AdLoadingMsg, director->deathrewardPanel})
            EXPECT_TRUE(panel && !panel->activeSelf());
        EXPECT_TRUE(director->respawnTxt && director->matchStartTime && director->TargetKillsTxt);
        const bool teams = c.mode != MultiplayerModeType::FreeForAll;
        EXPECT_EQ(director->teamAKIlls && director->teamBKills, teams);
        EXPECT_EQ(director->playerkillsTxt && director->playerRankTxt, !teams);
        EXPECT_EQ(director->FillTokenBarEnemy && director->EnemyTokensTxt, c.mode == MultiplayerModeType::HeadHunt);

        bool released = false, countdownShown = false;
        director->onMultiplayerSequenceEnd.add([&] { released = true; });
        const double giveUp = engine::unscaledTime() + 30.0;
        while (!released && engine::unscaledTime() < giveUp) {
            world.frame();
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
        for (size_t i = 0; i < scene->rootCount() && !introCamera; ++i)
            if (const engine::Transform* t = scene->root(i).transform().find("IntroCamera")) introCamera = &t->object();
        ASSERT_TRUE(introCamera);
        EXPECT_FALSE(introCamera->activeSelf());
    }
}

}  // namespace
