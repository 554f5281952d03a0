// Content checks of the zombie survival's mode scene and its level.
#include <gtest/gtest.h>

#include "content/scenes/match/zombie_pilot_kit.h"

#include <set>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/anim_clip.h"
#include "engine/anim/anim_controller.h"

#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/testing/temp_folder.h"
#include "engine/input/input.h"
#include "engine/core/time.h"
#include "engine/render/screen.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/world.h"
#include "engine/core/transform.h"
#include "engine/data/prefs.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "enemies/NPCRegistry.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "player/AutoAssistController.h"
#include "frontend/profile/PlayerStatsProfileInfo.h"
#include "frontend/profile/RankShiftcontroller.h"
#include "frontend/profile/RanksProfiles.h"
#include "hud/GamePlayUIController.h"
#include "player/SmoothMouseLook.h"
#include "modes/botmatch/PlayerPositinUpdater.h"
#include "modes/botmatch/SpawnPoint.h"
#include "modes/zombie/ZDestroyedCars.h"
#include "player/FPSPlayer.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"
#include "services/util/CoinsManager.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "modes/zombie/ZombieSpawnLauncherBehavior.h"
#include "modes/zombie/ZombieWaveManager.h"
#include "services/util/GenericUIDPooler.h"

TEST(ZombieModeContent, WavesEndFinalWithinTheirQuotasAndEveryIdentifierHasAContainer) {
    engine::test::World world;
    ASSERT_TRUE(engine::Scenes::load("ZombieMode"));
    world.frame();
    engine::SceneObject* o = engine::findObject("ZombieWaveManager");
    ASSERT_TRUE(o);
    const ZombieWaveManager& director = *o->find<ZombieWaveManager>();
    ASSERT_FALSE(director.waveConfig.empty());
    EXPECT_TRUE(director.waveConfig.back().isFinalWave);
    GenericUIDPooler* pool = GenericUIDPooler::instance.get();
    ASSERT_TRUE(pool);
    std::set<int> uids;
    for (const PoolContainer& c : pool->PooledContainers) {
        uids.insert(c.UID);
        EXPECT_TRUE(c.poolableItemPrefab) << c.name;
    }
    EXPECT_EQ(uids, (std::set<int>{1, 2, 3}));
    for (const WaveConfig& wave : director.waveConfig) {
        EXPECT_LE(wave.maxAllowedNpcs, 100);
        for (const NPCCategories& entry : wave.regularNpcs) EXPECT_TRUE(uids.count(entry.npcID)) << entry.npcID;
        for (const NPCCategories& entry : wave.bossNpcs) EXPECT_TRUE(uids.count(entry.npcID)) << entry.npcID;
    }
    for (int uid : {1, 2, 3}) EXPECT_TRUE(pool->GetPooledItem(uid)) << uid;
}

TEST(ZombieModeContent, TheTownsLaunchersWaitForTheDirectorAndTheirEffectsArePooled) {
    engine::test::World world;
    ASSERT_TRUE(engine::Scenes::load("ZombieTown"));
    world.frame();
    std::vector<ZombieSpawnLauncherBehavior*> launchers;
    engine::SceneObject* points = engine::findObject("ZombieSpawnPoints");
    ASSERT_TRUE(points);
    points->findAllInChildren<ZombieSpawnLauncherBehavior>(launchers, true);
    int roofs = 0, grounds = 0;
    for (const ZombieSpawnLauncherBehavior* l : launchers) {
        EXPECT_FALSE(l->activateOnStart) << l->object().name();
        if (l->hasLaunchEffect) {
            EXPECT_EQ(l->effectID, 3);
        }
        if (const auto* roof = dynamic_cast<const ZombieRoofClimbLauncher*>(l)) {
            ++roofs;
            EXPECT_TRUE(roof->fallPoint) << l->object().name();
        } else {
            ++grounds;
        }
    }
    EXPECT_GE(roofs, 4);
    EXPECT_GE(grounds, 4);
}

namespace {

// Event times are fractions of the clip: one past its end never fires.
bool raisesSpawnEvent(const engine::StateDef& state) {
    if (!state.clip) return false;
    for (const engine::ClipEvent& e : state.clip->events)
        if (e.method == "OnSpawnCompleted" && e.time >= 0.0f && e.time <= 1.0f) return true;
    return false;
}

}  // namespace

// The launchers' hand-over depends on the zombie's entry clips: a roof clip that also raised the
// spawn event would hand the zombie over twice, a rise clip without it would keep its launcher
// busy for good.
TEST(ZombieModeContent, RoofClipsRaiseNoSpawnEventAndEveryRiseClipDoes) {
    engine::test::World world;
    ASSERT_TRUE(engine::Scenes::load("ZombieTown"));
    world.frame();
    std::vector<ZombieSpawnLauncherBehavior*> launchers;
    engine::findObject("ZombieSpawnPoints")->findAllInChildren<ZombieSpawnLauncherBehavior>(launchers, true);
    ASSERT_FALSE(launchers.empty());

    engine::ClipLibrary clips(std::string(SHOOTER_SOURCE_DIR) + "/content/clips");
    std::string error;
    const auto controller = engine::parseController(
        "Zombie", engine::test::fileText(std::string(SHOOTER_SOURCE_DIR) + "/content/animators/Zombie.json"), clips, error);
    ASSERT_TRUE(controller) << error;
    const int spawnParameter = controller->parameterIndex("GroundSpawn");
    ASSERT_GE(spawnParameter, 0);
    for (const ZombieSpawnLauncherBehavior* l : launchers) {
        SCOPED_TRACE(l->object().name());
        ASSERT_GE(l->TargetAnimatorLayer, 0);
        ASSERT_LT(l->TargetAnimatorLayer, static_cast<int>(controller->layers.size()));
        const engine::LayerDef& layer = controller->layers[static_cast<size_t>(l->TargetAnimatorLayer)];
        if (const auto* roof = dynamic_cast<const ZombieRoofClimbLauncher*>(l)) {
            for (const std::string& name : {roof->fallDownAnimName, std::string("FallDown")}) {
                const int state = layer.stateIndex(name);
                ASSERT_GE(state, 0) << name;
                const engine::StateDef& def = layer.states[static_cast<size_t>(state)];
                ASSERT_TRUE(def.clip) << name;
                EXPECT_EQ(def.clip->name, name) << "the climb is timed by the clip of that name";
                EXPECT_FALSE(raisesSpawnEvent(def)) << name;
            }
        } else {
            // Each value the rise draws leads to a clip that ends in the spawn event.
            for (int value : {1, 2}) {
                const engine::StateDef* reached = nullptr;
                auto look = [&](const std::vector<engine::TransitionDef>& list) {
                    for (const engine::TransitionDef& t : list)
                        for (const engine::TransitionCondition& c : t.conditions)
                            if (c.parameter == spawnParameter && c.mode == engine::ConditionMode::Equals &&
                                c.threshold == static_cast<float>(value))
                                reached = &layer.states[static_cast<size_t>(t.to)];
                };
                look(layer.anyTransitions);
                for (const auto& list : layer.fromState) look(list);
                ASSERT_TRUE(reached) << "GroundSpawn " << value;
                EXPECT_TRUE(raisesSpawnEvent(*reached)) << reached->name;
            }
        }
    }
}

namespace {

// Starts the zombie match as the menu does (level ZombieL1) and runs until its controller scene is
// in.
void enterZombieTown(engine::test::World& world) {
    MenueSelectionStats::Shared()->selectedLevel = engine::AssetRef<LevelDataFile>::load("ZombieL1");
    engine::Scenes::load("ZombieTown");
    for (int i = 0; i < 600 && !engine::Scenes::byName("ZombieSurvival"); ++i) world.frame();
    ASSERT_TRUE(engine::Scenes::byName("ZombieSurvival"));
    world.frame();
}

// A finger down on the HUD's fire button, kept there.
void holdFireButton(engine::test::World& world) {
    for (size_t s = 0; s < engine::Scenes::count(); ++s)
        for (size_t i = 0; i < engine::Scenes::at(s).rootCount(); ++i)
            if (engine::Transform* fire = engine::Scenes::at(s).root(i).transform().find("TouchControls/FireBtn")) {
                engine::Input::source().touch(4, fire->object().find<engine::UiRect>()->worldCentre(),
                                              engine::TouchPhase::Began);
                world.frame();
                return;
            }
    ADD_FAILURE() << "no fire button";
}

ZombieWaveManager* matchDirector() {
    engine::SceneObject* o = engine::findObject("ZombieWaveManager");
    return o ? o->find<ZombieWaveManager>() : nullptr;
}

}  // namespace

// A running wave of six zombies chasing the player (who cannot die): once they are all in, with
// no launch, death, message or report ahead, a frame allocates nothing: in the first wave with
// the player holding his fire, in the second with him firing at the nearest zombie (the zombies
// take the hits and do not die).
TEST(ZombieModeContent, ARunningWaveOfSixChasingZombiesAllocatesNothingPerFrame) {
    struct Case {
        const char* name;
        int wave;
        bool fires;
    };
    for (const Case& c : {Case{"wave 1, holding fire", 0, false}, Case{"wave 2, firing", 1, true}}) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        engine::Prefs::setInt("BossInfoPanel", 1);  // no first-time panel
        engine::Prefs::setInt("WaveInfoPanel", 1);
        AutoAssistController::canAutoShoot = false;
        enterZombieTown(world);
        ZombieWaveManager* director = matchDirector();
        ASSERT_TRUE(director);
        ASSERT_TRUE(FPSPlayer::instance);
        FPSPlayer& player = *FPSPlayer::instance;
        player.invulnerable = true;
        director->currentWave = c.wave;  // read when the set-up reaches the countdown
        WaveConfig& wave = director->waveConfig[static_cast<size_t>(c.wave)];
        wave.maxAllowedNpcs = 6;
        wave.minWaveAmount = 6;
        wave.maxWaveAmount = 7;
        wave.maxAllowedBosses = 0;
        wave.minRespawnTime = 600;  // the next (empty) batch comes long after the measured span
        wave.maxRespawnTime = 600.0f;
        // The zombies cannot be killed (from their launch on), the player fires at the nearest.
        auto step = [&](int frames) {
            for (int i = 0; i < frames; ++i) {
                for (const auto& npc : NPCRegistry::instance->Npcs)
                    if (npc && npc->CharacterDamageComponent) npc->CharacterDamageComponent->hitPoints = 100000000;
                if (c.fires) zombie_pilot::aimAtNearestZombie(player);
                world.frame();
            }
        };
        for (int i = 0; i < 60 * 40 && director->launchedWavedNPCs < 6; ++i) step(1);
        ASSERT_EQ(director->launchedWavedNPCs, 6);
        // The weapon never runs dry; in the second wave the fire button is held down from here on.
        if (c.fires) holdFireButton(world);
        WeaponBehavior* held = player.PlayerWeaponsComponent->CurrentWeaponBehaviorComponent.get();
        ASSERT_TRUE(held);
        held->ammo = 1000000;
        // Every entry handed over and its launcher idle again, then the chases under way.
        std::vector<ZombieSpawnLauncherBehavior*> launchers;
        engine::findObject("ZombieSpawnPoints")->findAllInChildren<ZombieSpawnLauncherBehavior>(launchers, true);
        auto anyBusy = [&] {
            for (const ZombieSpawnLauncherBehavior* l : launchers)
                if (l->isBusy) return true;
            return false;
        };
        for (int i = 0; i < 60 * 20 && anyBusy(); ++i) step(1);
        ASSERT_FALSE(anyBusy());
        // The chases and the attacks at their fullest. The routine pools keep the most frames the
        // chase ever had at once: a new peak takes memory once, then never again. The span
        // measured follows 300 frames that took none.
        step(600);
        for (int i = 0; i < 40; ++i) {
            engine::test::AllocationScope settle;
            step(300);
            if (settle.count() == 0) break;
        }

        std::vector<AIMotorController*> zombies;
        for (const auto& npc : NPCRegistry::instance->Npcs)
            if (npc && npc->object().activeInHierarchy()) zombies.push_back(npc.get());
        ASSERT_EQ(zombies.size(), 6u);
        const int launched = director->currentWaveNPC;
        const long long rounds = static_cast<long long>(held->ammo) + held->bulletsLeft;
        engine::test::AllocationScope scope;
        step(300);
        EXPECT_EQ(scope.count(), 0u);
        EXPECT_EQ(director->currentWaveNPC, launched) << "no launch in the span";
        EXPECT_EQ(director->waveKills, 0) << "no death in the span";
        EXPECT_FALSE(director->progressReport->activeSelf());
        EXPECT_EQ(static_cast<long long>(held->ammo) + held->bulletsLeft < rounds, c.fires) << "fired in the span";
        EXPECT_GE(player.hitPoints, 1.0f);
        for (const AIMotorController* z : zombies) {
            EXPECT_TRUE(z->huntPlayer) << z->object().name();
            EXPECT_LT(engine::Vector3::distance(z->transform().position(), player.transform().position()), 6.0f)
                << "at the player";
        }
    }
}

// The match's own links: a coin counter for the report's coins, the revive's placement on the
// town's points, the wrecks, and the revive buttons reaching the player through the links.
TEST(ZombieModeContent, TheMatchHasACoinCounterAPlacementOnFourPointsAndTwoWrecks) {
    engine::test::World world;
    enterZombieTown(world);
    ASSERT_TRUE(CoinsManager::instance) << "no coin counter in ZombieTown, ZombieMode or ZombieSurvival";
    ASSERT_TRUE(PlayerPositinUpdater::instance) << "ZombieTown has no player placement";
    const PlayerPositinUpdater& updater = *PlayerPositinUpdater::instance;
    EXPECT_EQ(updater.randomSpawnPoints.size(), 4u);
    for (const auto& p : updater.randomSpawnPoints) EXPECT_TRUE(p && p->object().find<SpawnPoint>());
    EXPECT_TRUE(updater.useYTransform);
    EXPECT_FALSE(updater.updateOnStart);
    ASSERT_TRUE(FPSPlayer::instance);
    EXPECT_EQ(updater.fpsPlayer.get(), &FPSPlayer::instance->transform());
    EXPECT_EQ(updater.playeRotationControl.get(), FPSPlayer::instance->MouseLookComponent.get());
    std::vector<ZDestroyedCars*> wrecks;
    for (size_t s = 0; s < engine::Scenes::count(); ++s)
        for (size_t i = 0; i < engine::Scenes::at(s).rootCount(); ++i)
            engine::Scenes::at(s).root(i).findAllInChildren<ZDestroyedCars>(wrecks, true);
    EXPECT_EQ(wrecks.size(), 2u);
    ZombieWaveManager* director = matchDirector();
    ASSERT_TRUE(director);
    EXPECT_EQ(director->playerWeaponsController.get(), FPSPlayer::instance->PlayerWeaponsComponent.get());
    EXPECT_TRUE(director->StatsProfileInfo);
    EXPECT_TRUE(director->RankProfilesInfo);
    EXPECT_TRUE(director->RanksDisplayController);
    EXPECT_FALSE(director->RanksDisplayController->object().activeSelf());
    EXPECT_EQ(director->waveConfig[0].waveCompletionReward, 3500);
    EXPECT_TRUE(director->skipIntro);
    ASSERT_TRUE(director->zombieIntroCutScene);
    EXPECT_FALSE(director->zombieIntroCutScene->activeSelf());
}

TEST(ZombieModeContent, TheGoldReviveResetsThePlayerAndTheAmmoGiftReachesTheHud) {
    engine::test::World world;
    engine::Prefs::setInt("BossInfoPanel", 1);
    enterZombieTown(world);
    ZombieWaveManager* director = matchDirector();
    ASSERT_TRUE(director && FPSPlayer::instance);
    FPSPlayer& player = *FPSPlayer::instance;
    world.runFrames(60);
    engine::Prefs::setInt("Coins", 5000);
    // Death: the player's death event opens the revive panel 3 s later.
    player.ApplyDamage(1000.0f, nullptr, false);
    ASSERT_TRUE(player.IsDead());
    for (int i = 0; i < 60 * 4 && !director->revivePanel->activeSelf(); ++i) world.frame();
    ASSERT_TRUE(director->revivePanel->activeSelf());
    ASSERT_TRUE(director->reviveButtonGold->interactable);
    EXPECT_FLOAT_EQ(engine::timeScale(), 0.01f);
    director->reviveButtonGold->onClick.raise();
    world.frame();
    EXPECT_FALSE(director->revivePanel->activeSelf());
    EXPECT_EQ(director->playerWallet->GetCoins(), 1500);
    EXPECT_EQ(engine::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(player.hitPoints, player.maximumHitPoints) << "the reset";
    EXPECT_TRUE(player.invulnerable);

    // The gift: three magazines more for the drawn (default) weapon, shown on the HUD.
    world.runFrames(120);
    WeaponBehavior* held = player.PlayerWeaponsComponent->CurrentWeaponBehaviorComponent.get();
    ASSERT_TRUE(held);
    const int before = held->ammo;
    director->AddSomeAmmoToPlayer();
    EXPECT_EQ(held->ammo, before + 3 * held->bulletsPerClip);
    EXPECT_EQ(GamePlayUIController::instance->totalAmmoTxt->text, "/" + std::to_string(held->ammo));
}

// The mode's panels answer touches like the HUD does: a finger down and up at a button's centre
// clicks it, on the phone's screen and in a smaller window, where the panels still fit.
TEST(ZombieModeContent, ATouchAtAPanelButtonsCentreClicksIt) {
    struct Screen {
        int width, height;
    };
    struct Case {
        const char* name;
        void (ZombieWaveManager::*open)(bool);
        engine::Ref<engine::SceneObject> ZombieWaveManager::*panel;
        const char* button;
    };
    const Case cases[] = {
        {"all bosses", &ZombieWaveManager::OpenBossInfoPanel, &ZombieWaveManager::AllBossesinfoPanel, "CloseButton"},
        {"boss intro", &ZombieWaveManager::OpenInfoPanelBoss, &ZombieWaveManager::bossIntroPanel, "CloseButton"},
        {"wave info", &ZombieWaveManager::OpenInfoPanel, &ZombieWaveManager::waveIntroPanel, "CloseButton"},
        {"pause", &ZombieWaveManager::ShowPausePanel, &ZombieWaveManager::SettingPanel, "ResumeButton"},
    };
    for (const Screen screen : {Screen{2340, 1080}, Screen{1280, 720}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " on " + std::to_string(screen.width) + "x" +
                         std::to_string(screen.height));
            engine::test::World world;
            engine::Screen::resize(screen.width, screen.height, false);
            engine::Prefs::setInt("BossInfoPanel", 1);  // no first-time panel of its own
            enterZombieTown(world);
            ZombieWaveManager* director = matchDirector();
            ASSERT_TRUE(director);
            world.runFrames(30);
            (director->*c.open)(true);
            world.frame();
            engine::SceneObject* panel = (director->*c.panel).get();
            ASSERT_TRUE(panel && panel->activeInHierarchy());
            const auto edges = panel->find<engine::UiRect>()->worldCorners();
            EXPECT_LE(edges[2].y - edges[0].y, static_cast<float>(screen.height) + 0.5f) << "fits the screen";
            const engine::Transform* button = panel->transform().find(c.button);
            ASSERT_TRUE(button);
            const engine::Vector2 centre = button->object().find<engine::UiRect>()->worldCentre();
            engine::Input::source().touch(6, centre, engine::TouchPhase::Began);
            world.frame();
            engine::Input::source().touch(6, centre, engine::TouchPhase::Ended);
            world.frame();
            EXPECT_FALSE(panel->activeSelf());
            EXPECT_EQ(engine::timeScale(), 1.0f);
        }
    }
}

// The town's two wrecks stand on their streets from the start and stay there, whole, through the
// match's first 10 s: nothing sets their blasts off.
TEST(ZombieModeContent, TheTownsWrecksRestOnTheirStreets) {
    engine::test::World world;
    enterZombieTown(world);
    std::vector<ZDestroyedCars*> found;
    for (size_t s = 0; s < engine::Scenes::count(); ++s)
        for (size_t i = 0; i < engine::Scenes::at(s).rootCount(); ++i)
            engine::Scenes::at(s).root(i).findAllInChildren<ZDestroyedCars>(found, true);
    ASSERT_EQ(found.size(), 2u);
    std::vector<engine::Ref<engine::SceneObject>> wrecks;
    std::vector<engine::Vector3> placed;
    for (ZDestroyedCars* blast : found) {
        EXPECT_FALSE(blast->enabled());
        wrecks.push_back(engine::Ref<engine::SceneObject>(&blast->object()));
        placed.push_back(blast->transform().position());
        // The body's box (1.4 m high, centred on the wreck) stands on a street's top, 2-2.5 cm up.
        EXPECT_NEAR(placed.back().y, 0.72f, 0.02f) << blast->object().path();
    }
    world.runFrames(600);
    for (size_t i = 0; i < wrecks.size(); ++i) {
        ASSERT_TRUE(wrecks[i]);
        EXPECT_TRUE(wrecks[i]->transform().parent()) << "not detached";
        EXPECT_LT(engine::Vector3::distance(wrecks[i]->transform().position(), placed[i]), 0.02f) << wrecks[i]->path();
        EXPECT_GT(engine::Vector3::dot(wrecks[i]->transform().up(), engine::Vector3::up()), 0.999f) << "upright";
    }
}
