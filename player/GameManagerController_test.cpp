/*
 * Runs the hub in small simulated worlds and checks what it does on wake, enable, start and
 * ShowCameras. The hub reads its stored values and services as it wakes and is enabled, so those
 * are prepared before it is spawned or its object is activated. The far planes are taken at start,
 * so the camera tests link the cameras and then run a frame. Captured log lines show which
 * problems the hub reports and how often.
 */
#include "player/GameManagerController.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/data/prefs.h"
#include "engine/render/camera.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/temp_content.h"
#include "engine/testing/world.h"
#include "enemies/DifficultyScaler.h"
#include "player/FPSPlayer.h"
#include "player/PlayerCameraControl.h"
#include "services/ads/AdNetworkManager.h"
#include "services/ads/AdsHandler.h"
#include "services/ads/testing/ads_core_stand_in.h"

// No frame runs between the second spawn and the checks, so the replacement has to happen within
// the spawn itself.
TEST(GameManagerController, ALaterHubReplacesTheEarlierAtOnce) {
    engine::test::World world;
    auto first = world.spawn<GameManagerController>("Hub");
    world.frame();
    EXPECT_EQ(GameManagerController::instance.get(), first.get());
    auto second = world.spawn<GameManagerController>("Hub2");
    EXPECT_FALSE(first);  // destroyed at once
    EXPECT_EQ(GameManagerController::instance.get(), second.get());
}

// Follows the chain from the hub to its main camera, to the camera's PlayerCameraControl, to
// playerObj and its FPSPlayer, which must be the same one that FPSPlayer's own handle gives.
TEST(GameManagerController, MainCameraLeadsToThePlayer) {
    engine::test::World world;
    auto player = world.spawn<FPSPlayer>("Player");
    engine::Ref<engine::SceneObject> cam = world.spawnObject("Main Camera");
    auto& camera = cam->add<engine::Camera>();
    cam->add<PlayerCameraControl>().playerObj = player->object();
    auto hub = world.spawn<GameManagerController>("Hub");
    hub->mainCamera = camera;
    world.frame();
    auto* look = GameManagerController::instance->mainCamera->find<PlayerCameraControl>();
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->playerObj->find<FPSPlayer>(), FPSPlayer::instance.get());
}

TEST(GameManagerController, CanShowAdIsCreatedOnlyWhenAbsent) {
    for (const bool stored : {false, true}) {
        engine::test::World world;
        // The stored value is 0 because a hub that wrote without looking would turn it into 1.
        if (stored) engine::Prefs::setInt("canshowad", 0);
        world.spawn<GameManagerController>("Hub");
        EXPECT_EQ(engine::Prefs::getInt("canshowad"), stored ? 0 : 1);
    }
}

TEST(GameManagerController, WakingSetsTheDifficultyToTheStoredRank) {
    // Where the difficulty service is when the hub wakes: on an object woken earlier, after the
    // hub on the hub's own object (not woken yet), or nowhere.
    enum class Service { Before, AfterOnHubObject, None };
    struct Case {
        const char* name;
        bool rankTable;
        std::optional<int> storedRank;
        int expectedLevel;
        Service service = Service::Before;
        int errorLines = 0;
        // A line that must appear exactly once; null skips that check.
        const char* logged = nullptr;
    };
    for (const Case& c :
         {Case{"no stored rank", true, std::nullopt, 0}, Case{"rank 12", true, 12, 12}, Case{"rank 48", true, 48, 48},
          Case{"rank 55 caps at 49", true, 55, 49, Service::Before, 0, "Current rankPLAYER_RANK == 55"},
          Case{"no rank table keeps the scene value", false, 30, 7},
          Case{"a negative rank reads 0", true, -3, 0}, Case{"the largest int caps at 49", true, 2147483647, 49},
          Case{"a service after the hub is still set", true, 20, 20, Service::AfterOnHubObject},
          Case{"no service: one error line", true, 20, 7, Service::None, 1}}) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        engine::LogCapture log;
        if (c.storedRank) engine::Prefs::setInt("PLAYER_RANK", *c.storedRank);
        engine::Ref<DifficultyScaler> difficulty;
        if (c.service == Service::Before) difficulty = world.spawn<DifficultyScaler>("Difficulty");
        engine::Ref<engine::SceneObject> hubObject = world.spawnObject("Hub");
        // The object stays inactive while it is being filled, so the hub does not wake before its
        // rank table is set. In the AfterOnHubObject case the service is added behind the hub and
        // has not woken when the hub does, so the hub has to find it by type instead of by its
        // handle.
        hubObject->setActive(false);
        auto& hub = hubObject->add<GameManagerController>();
        if (c.service == Service::AfterOnHubObject) difficulty = hubObject->add<DifficultyScaler>();
        // No rank in the cases maps to 7, so a level still at 7 means that the hub left it alone.
        if (difficulty) difficulty->currentLevel = 7;
        if (c.rankTable) hub.rankProfile = engine::AssetRef<RanksProfiles>::load("RanksProfiles");
        hubObject->setActive(true);
        world.frame();
        // With Service::None there is no level to read; that case rests on the error count below.
        if (difficulty) {
            EXPECT_EQ(difficulty->currentLevel, c.expectedLevel);
        }
        EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "no difficulty service"), c.errorLines);
        if (c.logged) {
            EXPECT_EQ(engine::test::linesExactly(log, c.logged), 1);
        }
    }
}

// Stands behind the ads facade and records the banner calls.
class HubBannerCore : public AdsCoreStandIn {
    ENGINE_COMPONENT(HubBannerCore, AdsCoreStandIn)

public:
    // Kept in call order, so the comparisons check the order of the two banner calls as well as
    // their number.
    std::vector<std::string> calls;
    void HideBanner() override { calls.emplace_back("HideBanner"); }
    void HideRectBanner() override { calls.emplace_back("HideRectBanner"); }
};

TEST(GameManagerController, EveryEnableHidesBothBannersWhenTheFacadeExists) {
    engine::test::World world;
    engine::Ref<engine::SceneObject> services = world.spawnObject("AppServices");
    auto& facade = services->add<AdsHandler>();
    auto& core = services->add<HubBannerCore>();
    facade.adManager = core;
    world.frame();  // the facade takes its handle at start
    ASSERT_TRUE(AdsHandler::instance);

    // Spawned after the frame on purpose: onEnable looks up the facade's handle at that moment and
    // would skip both calls if it were not set yet.
    auto hub = world.spawn<GameManagerController>("Hub");
    EXPECT_EQ(core.calls, (std::vector<std::string>{"HideBanner", "HideRectBanner"}));
    hub->setEnabled(false);
    hub->setEnabled(true);
    // Two more entries after switching off and on again: disabling adds none and the second enable
    // repeats both.
    EXPECT_EQ(core.calls, (std::vector<std::string>{"HideBanner", "HideRectBanner", "HideBanner", "HideRectBanner"}));
}

// With no AdsHandler handle, onEnable skips the banner calls, and neither the spawn nor the second
// enable may log an error.
TEST(GameManagerController, WithoutTheFacadeEnablingTouchesNothing) {
    engine::test::World world;
    engine::LogCapture log;
    auto hub = world.spawn<GameManagerController>("Hub");
    hub->setEnabled(false);
    hub->setEnabled(true);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
}

namespace {
// A hub looking through a main camera (far 1000) and a weapon camera (far 100), either of which
// may be left out.
struct CameraHub {
    // Declared first so that it is destroyed last, after the references into it.
    engine::test::World world;
    engine::Ref<GameManagerController> hub;
    engine::Ref<engine::Camera> main;
    engine::Ref<engine::Camera> weapon;
    // Both cameras are created in every case; the flags decide only whether the hub is linked to
    // them.
    CameraHub(bool withMain, bool withWeapon) {
        engine::Ref<engine::SceneObject> cam = world.spawnObject("Main Camera");
        main = cam->add<engine::Camera>();
        main->farClip = 1000.0f;
        weapon = engine::SceneObject::create("WeaponCamera", *cam)->add<engine::Camera>();
        weapon->farClip = 100.0f;
        hub = world.spawn<GameManagerController>("Hub");
        if (withMain) hub->mainCamera = main;
        if (withWeapon) hub->weaponCamera = weapon;
        // The links must be in place before this frame, because the hub's onStart reads the far
        // planes in it.
        world.frame();
    }
};
}  // namespace

// The main camera goes from 1000 to 0.1 and back to 1000, while either call writes the stored 100
// to the weapon camera, which undoes the 40 set in between.
TEST(GameManagerController, ShowCamerasHidesTheWorldButNeverTheWeapon) {
    CameraHub rig(true, true);
    EXPECT_FLOAT_EQ(rig.hub->mainCameraDefaultFar, 1000.0f);
    EXPECT_FLOAT_EQ(rig.hub->weaponCameraDefaultFar, 100.0f);
    rig.weapon->farClip = 40.0f;  // changed since start: the stored far plane comes back
    rig.hub->ShowCameras(false);
    EXPECT_FLOAT_EQ(rig.main->farClip, 0.1f);
    EXPECT_FLOAT_EQ(rig.weapon->farClip, 100.0f);
    rig.hub->ShowCameras(true);
    EXPECT_FLOAT_EQ(rig.main->farClip, 1000.0f);
    EXPECT_FLOAT_EQ(rig.weapon->farClip, 100.0f);
}

TEST(GameManagerController, AnUnsetCameraIsReportedOnceAndTheOtherStillSwitches) {
    struct Case {
        const char* name;
        bool withMain;
        const char* missing;
    };
    for (const Case& c : {Case{"no weapon camera", true, "no weapon camera"},
                          Case{"no main camera", false, "no main camera"}}) {
        SCOPED_TRACE(c.name);
        // Capturing starts before the rig is built, because the hub's onStart already looks for
        // both cameras and reports the missing one there.
        engine::LogCapture log;
        CameraHub rig(c.withMain, !c.withMain);
        rig.hub->ShowCameras(false);
        rig.hub->ShowCameras(true);
        rig.hub->ShowCameras(false);
        // The missing camera is looked up four times, once at start and three times by
        // ShowCameras, yet gives a single line.
        EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, c.missing), 1);
        // The total is also 1, so the camera that is set causes no error.
        EXPECT_EQ(log.count(engine::LogLevel::Error), 1);
        // The last call was ShowCameras(false), so a linked main camera ends at 0.1, while a
        // linked weapon camera keeps its 100.
        if (c.withMain)
            EXPECT_FLOAT_EQ(rig.main->farClip, 0.1f);
        else
            EXPECT_FLOAT_EQ(rig.weapon->farClip, 100.0f);
    }
}

TEST(GameManagerController, TheHandleReadsNoneOnceItsHubIsDestroyed) {
    engine::test::World world;
    auto hub = world.spawn<GameManagerController>("Hub");
    ASSERT_TRUE(GameManagerController::instance);
    // Destroys the hub's object without waiting for a frame, so the handle must read none right
    // away.
    engine::destroyNow(hub->object());
    EXPECT_FALSE(GameManagerController::instance);
}

// Supplies write(), which places a content file where the asset loader will read it.
class GameManagerControllerBadRanks : public engine::test::TempContentRoot {};

TEST_F(GameManagerControllerBadRanks, ARankTableThatIsNoJsonLeavesTheSceneLevel) {
    write("data/RanksProfiles/RanksProfiles.json", "{ not json");
    engine::test::World world;
    // Capturing starts before the rank table is loaded, so the loader's own error is counted.
    engine::LogCapture log;
    // A readable table would turn this rank into level 30, so a level of 7 at the end shows that
    // the hub took nothing from the broken one.
    engine::Prefs::setInt("PLAYER_RANK", 30);
    auto difficulty = world.spawn<DifficultyScaler>("Difficulty");
    difficulty->currentLevel = 7;
    engine::Ref<engine::SceneObject> hubObject = world.spawnObject("Hub");
    hubObject->setActive(false);
    hubObject->add<GameManagerController>().rankProfile = engine::AssetRef<RanksProfiles>::load("RanksProfiles");
    hubObject->setActive(true);
    EXPECT_EQ(difficulty->currentLevel, 7);
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "not valid JSON at line"), 1)
        << "the asset loader reports the bad file";
}
