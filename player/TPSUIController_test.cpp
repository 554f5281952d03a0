/*
 * Checks the aim buttons and the scope's shake on a small HUD built in a test world. AimButtons
 * links the parts while the object is off, then switches it on and runs a frame, so the controller
 * starts complete. The last test adds a second, bare controller to show which one the shared
 * instance reaches.
 */
#include "player/TPSUIController.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/testing/world.h"
#include "engine/tween/tween.h"
#include "engine/tween/ui_tweens.h"

namespace {

// The aim buttons with both zoom buttons and the scope's shake (0.2 s, not playing by itself).
struct AimButtons {
    // Declared first, so it is built before the links into it and destroyed after them.
    engine::test::World world;
    engine::Ref<TPSUIController> ui;
    engine::Ref<engine::TweenComponent> shake;

    AimButtons() {
        engine::Ref<engine::SceneObject> o = world.spawnObject("AimButtons");
        o->setActive(false);
        ui = o->add<TPSUIController>();
        ui->sniperZoomButton = engine::SceneObject::create("SniperZoomButton", *o);
        ui->simpleZoomButton = engine::SceneObject::create("SimpleZoomButton", *o);
        engine::Ref<engine::SceneObject> scope = engine::SceneObject::create("Scope", *o);
        shake = scope->add<engine::TweenComponent>();
        shake->kind = engine::TweenComponent::Kind::Scale;
        shake->endValue = {1.1f, 1.1f, 1.0f};
        shake->duration = 0.2f;
        shake->autoPlay = false;
        ui->sniperScope = shake;
        o->setActive(true);
        world.frame();
    }
};

}  // namespace

TEST(TPSUIController, EachWeaponKindShowsItsOwnZoomButton) {
    AimButtons b;
    struct ZoomCase {
        bool sniper;
        bool sniperShown, simpleShown;
    };
    // The sniper case comes twice, so the sniper button must also come back after being hidden.
    for (const ZoomCase& c : {ZoomCase{true, true, false}, ZoomCase{false, false, true}, ZoomCase{true, true, false}}) {
        SCOPED_TRACE(c.sniper);
        b.ui->IsSniperRifle(c.sniper);
        EXPECT_EQ(b.ui->sniperZoomButton->activeSelf(), c.sniperShown);
        EXPECT_EQ(b.ui->simpleZoomButton->activeSelf(), c.simpleShown);
    }
}

TEST(TPSUIController, EachSniperShotRestartsTheScopeShakeFromItsStart) {
    AimButtons b;
    b.ui->PlaySniperShakeUI();
    EXPECT_TRUE(b.shake->isPlaying());
    b.world.runFrames(6);   // 0.1 s into the shake
    // Half of the 0.2 s has run, so the near-zero time after the second call can only come from a
    // restart.
    EXPECT_GT(b.shake->tween().elapsed(), 0.05f);
    b.ui->PlaySniperShakeUI();
    EXPECT_TRUE(b.shake->isPlaying());
    EXPECT_NEAR(b.shake->tween().elapsed(), 0.0f, 1e-6f);
    // 30 frames are about 0.5 s, well past the shake's end.
    b.world.runFrames(30);
    EXPECT_FALSE(b.shake->isPlaying()) << "a shake runs once, then stops";
}

TEST(TPSUIController, TheLatestWokenIsTheInstanceAndMissingPartsAreSkipped) {
    AimButtons first;
    EXPECT_EQ(TPSUIController::instance.get(), first.ui.get());
    // Puts the first HUD in a known state that the later calls would change if they reached it.
    first.ui->IsSniperRifle(false);
    engine::Ref<TPSUIController> bare = first.world.spawn<TPSUIController>("BareAimButtons");
    ASSERT_EQ(TPSUIController::instance.get(), bare.get());
    // What a weapon's draw and a sniper shot reach: the new one, which has no buttons or scope.
    TPSUIController::instance->IsSniperRifle(true);
    TPSUIController::instance->PlaySniperShakeUI();
    EXPECT_FALSE(first.ui->sniperZoomButton->activeSelf());
    EXPECT_TRUE(first.ui->simpleZoomButton->activeSelf());
    EXPECT_FALSE(first.shake->isPlaying());
}
