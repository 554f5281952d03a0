#include "missions/KillEffectController.h"

#include <gtest/gtest.h>

#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"
#include "missions/CharacterHealth.h"
#include "missions/KillEffect.h"
#include "missions/testing/MissionScene.h"

namespace {

using mission_test::MissionScene;

void kill(const char* name) { MissionScene::character(name).Deal(500.0f, nullptr, engine::Hit{}); }

// One counter for both lists, raised before use: body 1, body 0, then head 3 modulo 2.
TEST(KillEffectController, BadgesTakeTurnsOnOneCounter) {
    MissionScene s;
    kill("Enemy");
    EXPECT_EQ(MissionScene::badges(), "0100");
    kill("Boss");
    EXPECT_EQ(MissionScene::badges(), "1100");
    MissionScene::character("Regenerator").isHeadshot = true;
    kill("Regenerator");
    EXPECT_EQ(MissionScene::badges(), "1101");
    EXPECT_EQ(KillEffectController::instance->indexBody, 3);

    // A badge still shown is left as it is: activating it again changes nothing.
    engine::SceneObject& shown = MissionScene::object("BodyKill1");
    KillEffectController::instance->indexBody = 0;
    KillEffectController::instance->ShowKillEffect();
    EXPECT_TRUE(shown.activeSelf());
    EXPECT_EQ(MissionScene::badges(), "1101");
}

TEST(KillEffectController, EmptyListsShowNothingButCount) {
    MissionScene s;
    KillEffectController& badges = *KillEffectController::instance;
    badges.killEffectsBody.clear();
    badges.killEffectsHead.clear();
    badges.ShowKillEffect();
    badges.ShowHeadKillEffect();
    EXPECT_EQ(badges.indexBody, 2);
    EXPECT_EQ(MissionScene::badges(), "0000");
}

// The handle reads empty once the controller is gone; a kill then shows no badge.
TEST(KillEffectController, KillWithoutControllerShowsNoBadge) {
    MissionScene s;
    engine::destroyNow(*KillEffectController::instance);
    EXPECT_FALSE(KillEffectController::instance);
    kill("Enemy");
    EXPECT_EQ(MissionScene::badges(), "0000");
    EXPECT_EQ(s.deaths("Enemy"), 1);
}

}  // namespace
