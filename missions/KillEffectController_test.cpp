#include "missions/KillEffectController.h"

#include <gtest/gtest.h>

#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui_rect.h"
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

// A shown badge stays fully visible for `staytime`, then slides to its displaced position while
// its alpha runs down over `fadeSpeed`, and is off the frame after the alpha passed 0; off, it is
// home again, so the next kill shows it afresh at (0, 0).
TEST(KillEffectController, AShownBadgeHoldsThenSlidesFadesAndHidesItself) {
    struct Case {
        const char* name;
        float staytime, fadeSpeed;
    };
    for (const Case& c : {Case{"defaults", 1.0f, 1.0f}, Case{"short hold, slow fade", 0.5f, 2.0f}}) {
        SCOPED_TRACE(c.name);
        MissionScene s;
        engine::SceneObject& shown = MissionScene::object("BodyKill1");
        KillEffect& badge = *shown.find<KillEffect>();
        badge.staytime = c.staytime;
        badge.fadeSpeed = c.fadeSpeed;
        badge.displacementPosition = {0.0f, 90.0f};
        kill("Enemy");
        ASSERT_TRUE(shown.activeSelf());
        engine::UiGroup& group = *shown.find<engine::UiGroup>();
        engine::UiRect& rect = *shown.find<engine::UiRect>();
        const float from = engine::time();
        float hiddenAt = -1.0f, lastAlpha = 1.0f;
        bool heldFull = true;
        for (int i = 0; i < 600 && hiddenAt < 0.0f; ++i) {
            s.frame();
            const float since = engine::time() - from;
            if (!shown.activeSelf()) {
                hiddenAt = since;
                break;
            }
            if (since < c.staytime - 0.02f && group.alpha() < 1.0f) heldFull = false;
            EXPECT_LE(group.alpha(), lastAlpha) << "the fade only runs down";
            lastAlpha = group.alpha();
        }
        EXPECT_TRUE(heldFull) << "fully visible while it stays";
        EXPECT_NEAR(hiddenAt, c.staytime + c.fadeSpeed, 0.05f);
        EXPECT_EQ(rect.pos.x, 0.0f);
        EXPECT_EQ(rect.pos.y, 0.0f) << "home again once off";
        EXPECT_EQ(MissionScene::badges(), "0000");
    }
}

// Half-way through the fade the badge has slid part of the way, not all of it.
TEST(KillEffectController, TheBadgeSlidesWhileItFades) {
    MissionScene s;
    engine::SceneObject& shown = MissionScene::object("BodyKill1");
    KillEffect& badge = *shown.find<KillEffect>();
    badge.displacementPosition = {0.0f, 90.0f};
    kill("Enemy");
    const float from = engine::time();
    while (engine::time() - from < badge.staytime + badge.fadeSpeed * 0.5f) s.frame();
    const engine::UiRect& rect = *shown.find<engine::UiRect>();
    EXPECT_GT(rect.pos.y, 10.0f);
    EXPECT_LT(rect.pos.y, 85.0f);
    EXPECT_NEAR(shown.find<engine::UiGroup>()->alpha(), 0.5f, 0.05f);
}

}  // namespace
