// The shipped intro scene "BattleRoyaleIntroScene": the island loads behind it, held until the
// sequence's fade to black; the logo and the flash on their timeline.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "modes/battleroyale/BattleRoyaleIntro.h"
#include "modes/battleroyale/EnemyWaveController.h"

// Steps one world through the intro's timeline, sampling alphas while the intro is still active,
// then checks the handover on either side of the fade's end. The sample times must rise, since
// each wait continues from the last.
TEST(BattleRoyaleIntroScene, TheIslandLoadsBehindTheLogoAndReplacesTheIntroAfterTheFade) {
    engine::test::World world;
    ASSERT_TRUE(engine::Scenes::load("BattleRoyaleIntroScene"));
    world.runUntil(0.2);
    BattleRoyaleIntro* intro = engine::findFirstOfType<BattleRoyaleIntro>(true);
    ASSERT_TRUE(intro && intro->isPreloadStarted && intro->preloadOp);
    // A shared copy, because the operation is still queried after the intro scene, and the intro
    // with it, has gone.
    const std::shared_ptr<engine::SceneOperation> load = intro->preloadOp;
    intro->StartGameplayPreload();  // once only
    EXPECT_EQ(intro->preloadOp, load);
    ASSERT_TRUE(intro->BattleRoyaleLogo && intro->FinishFlash && intro->Fader);

    struct Moment {
        double at;
        float logo, flash;
    };
    // The logo starts at 0.5 s and fades in over 1 s, so 1.6 s and 5.4 s bracket its hold at 0.7.
    // The flash starts at 6.5 s: 0.05 s later it is near 0.05, and by 7.55 s full.
    for (const Moment m : {Moment{1.6, 0.7f, 0.0f}, Moment{5.4, 0.7f, 0.0f}, Moment{6.55, 0.0f, 0.05f}, Moment{7.55, 0.0f, 1.0f}}) {
        SCOPED_TRACE(m.at);
        world.runUntil(m.at);
        ASSERT_EQ(engine::Scenes::active()->name(), "BattleRoyaleIntroScene");
        EXPECT_NEAR(intro->BattleRoyaleLogo->alpha(), m.logo, 0.06f);
        EXPECT_NEAR(intro->FinishFlash->alpha(), m.flash, 0.06f);
    }
    // Loaded as far as it goes, held for the fade.
    EXPECT_GE(load->progress(), 0.9f);
    EXPECT_FALSE(load->done());
    // No director yet: the held island has not come to life behind the logo.
    EXPECT_FALSE(EnemyWaveController::Instance);

    world.runUntil(8.3);
    EXPECT_EQ(engine::Scenes::active()->name(), "BattleRoyaleIntroScene");
    // The fade began at 7.5 s, so 0.8 s in it is mostly black.
    EXPECT_GT(intro->Fader->alpha(), 0.7f);
    world.runUntil(8.8);
    EXPECT_TRUE(load->done());
    ASSERT_TRUE(engine::Scenes::active());
    EXPECT_EQ(engine::Scenes::active()->name(), "BattleRoyale");
    EXPECT_FALSE(engine::Scenes::byName("BattleRoyaleIntroScene"));
    world.runUntil(9.5);
    EXPECT_TRUE(EnemyWaveController::Instance);
}
