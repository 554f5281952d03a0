// The reticle's scene and its variants as shipped: gold without the coin-fly, the crate that is no
// picker, the reticle without a kill flash, and the third-person models with the stray one.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/transform.h"
#include "engine/data/prefs.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "hud/feedback/PickUpResponder.h"
#include "hud/feedback/PickUpsRespondController.h"
#include "player/CrossHairController.h"
#include "player/FPSPlayer.h"
#include "player/PlayerCharacter.h"
#include "player/TPWeaponResponder.h"

namespace {

// Loads the scene and runs five frames before looking anything up, so the pick-up and the player's
// static instance are there for the caller. It returns a reference, and gtest's ASSERT macros only
// work in functions returning void, so a failed setup throws and gtest reports that as the test's
// failure.
engine::SceneObject& loadCrosshairScene(engine::test::World& world, const char* scene) {
    if (!engine::Scenes::load(scene)) throw std::runtime_error(std::string("no scene ") + scene);
    world.runFrames(5);
    engine::SceneObject* gold = engine::findObject("Gold1");
    if (!gold || !FPSPlayer::instance) throw std::runtime_error("no pick-up or player");
    return *gold;
}

// Returns the text of the first active responder that has a label. Both fallbacks start with a
// bracket, so a caller expecting a leading plus sign fails and prints which case it met.
std::string shownToast() {
    const PickUpsRespondController* toasts = PickUpsRespondController::instance.get();
    if (!toasts) return "(no toasts)";
    for (const auto& t : toasts->pickUpResponders)
        if (t && t->object().activeSelf() && t->amount) return t->amount->text;
    return "(none)";
}

}  // namespace

TEST(CrosshairHudScene, WithoutTheCoinFlyGoldShowsItsToastAndTheWalletStays) {
    engine::test::World world;
    engine::SceneObject& gold = loadCrosshairScene(world, "CrosshairHudTestNoCoinFly");
    // Read before the player is moved, because the last check compares the wallet with this value.
    const int before = engine::Prefs::getInt("Coins", 0);
    FPSPlayer::instance->transform().setPosition(gold.transform().position() + engine::Vector3{0.0f, 0.4f, 0.0f});
    world.runFrames(10);
    EXPECT_FALSE(gold.activeSelf());
    const std::string toast = shownToast();
    // rfind with position 0 matches only at the start: "+14" gives 0, "(none)" gives npos. It has
    // to be an ASSERT, since stoi below would throw on text without a number.
    ASSERT_EQ(toast.rfind('+', 0), 0u) << toast;
    const int reward = std::stoi(toast.substr(1));
    EXPECT_GE(reward, 10);
    EXPECT_LT(reward, 20);
    world.runFrames(120);   // past any coin flight
    EXPECT_EQ(engine::Prefs::getInt("Coins", 0), before);
}

TEST(CrosshairHudScene, TheCrateSlidesIntoItsPickUpWithoutTakingIt) {
    engine::test::World world;
    loadCrosshairScene(world, "CrosshairHudTest");
    engine::SceneObject* crate = engine::findObject("Crate");
    engine::SceneObject* gold = engine::findObject("CrateGold");
    ASSERT_TRUE(crate && gold);
    // Starts above any distance in the scene, so the first frame's value replaces it.
    float nearest = 1e9f;
    for (int i = 0; i < 120; ++i) {
        world.frame();
        // Keeps the smallest gap over all frames, so a crate that slides on past still counts.
        // Only x is compared; an offset in y or z doesn't show.
        nearest = std::min(nearest, std::abs(crate->transform().position().x - gold->transform().position().x));
    }
    EXPECT_LT(nearest, 0.6f) << "the crate reaches the pick-up's trigger";
    // Means something only together with the distance check above: the crate came close and the
    // gold is still active.
    EXPECT_TRUE(gold->activeSelf());
}

TEST(CrosshairHudScene, AReticleWithoutKillFlashSaysSoOnceAndStillTakesKills) {
    engine::test::World world;
    // Created before the load, so errors written in the scene's first frames are captured too.
    engine::LogCapture log;
    loadCrosshairScene(world, "CrosshairHudTestNoKillFlash");
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "killFlash is missing"), 1);
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "fading group"), 0);
    CrossHairController* cross = CrossHairController::instance.get();
    ASSERT_NE(cross, nullptr);
    EXPECT_EQ(cross->object().transform().find("KillFlash"), nullptr);
    cross->ShowKillFlash();
    world.runFrames(30);
    EXPECT_EQ(engine::test::linesExactly(log, "showing kill flash"), 1);
    // The capture still holds the line from the load, which also contains this word, so a total of
    // one means the kill added none.
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "killFlash"), 1) << "nothing more at the kill";
}

TEST(CrosshairHudScene, TheBodyModelHoldsTheDrawnGunsModelAndTheStrayModelIsOneError) {
    engine::test::World world;
    engine::LogCapture log;
    loadCrosshairScene(world, "CrosshairHudTest");
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "StrayWeaponModel"), 1);
    const engine::SceneObject* stray = engine::findObject("StrayWeaponModel");
    ASSERT_NE(stray, nullptr);
    // The stray model's responder stays without a link to a player character.
    EXPECT_FALSE(stray->find<TPWeaponResponder>()->PlayerCharacterComponent);
    const PlayerCharacter* body = engine::findFirstOfType<PlayerCharacter>(true);
    ASSERT_NE(body, nullptr);
    world.runFrames(30);
    ASSERT_TRUE(body->currentTPWeaponResponder);
    EXPECT_EQ(body->currentTPWeaponResponder->object().name(), "TPRifle");
}
