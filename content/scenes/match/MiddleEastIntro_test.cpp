// The once-only level intro of "MiddleEast", end to end on the shipped scene: its key is stored
// before it plays, it switches itself off after 2 s and the controller scene starts loading half a
// second later; later visits, and a visit after an intro cut short, go straight to the controls.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/data/prefs.h"
#include "engine/testing/world.h"
#include "frontend/selection/MenueSelectionStats.h"

using engine::Scenes;

namespace {

engine::SceneObject* introObject() {
    for (size_t s = 0; s < Scenes::count(); ++s)
        for (size_t i = 0; i < Scenes::at(s).rootCount(); ++i)
            if (Scenes::at(s).root(i).name() == "MiddleEastIntro") return &Scenes::at(s).root(i);
    return nullptr;
}

struct IntroRun {
    double introShownAt = -1, introHiddenAt = -1, controlsAt = -1;
    bool keyStoredWhenShown = false;
};

// Loads "MiddleEast" and records when the intro shows, hides and the controls arrive.
IntroRun visit(engine::test::World& world, double seconds) {
    IntroRun run;
    Scenes::load("MiddleEast");
    const double start = engine::realTime();
    while (engine::realTime() - start < seconds) {
        world.frame();
        const double t = engine::realTime() - start;
        engine::SceneObject* intro = introObject();
        if (intro && intro->activeSelf() && run.introShownAt < 0) {
            run.introShownAt = t;
            run.keyStoredWhenShown = engine::Prefs::getInt("MiddleEastIntro") == 1;
        }
        if (intro && !intro->activeSelf() && run.introShownAt >= 0 && run.introHiddenAt < 0) run.introHiddenAt = t;
        if (engine::test::sceneLoaded("ControllerSceneMiddleEast") && run.controlsAt < 0) run.controlsAt = t;
    }
    return run;
}

void selectLevel() {
    MenueSelectionStats::Shared()->selectedLevel = engine::AssetRef<LevelDataFile>::load("CampaignL2");
}

TEST(MiddleEastIntro, PlaysOnceThenHandsOverToTheControls) {
    engine::test::World world;  // fresh, in-memory store
    selectLevel();
    const IntroRun first = visit(world, 4.0);
    ASSERT_GE(first.introShownAt, 0.0);
    EXPECT_TRUE(first.keyStoredWhenShown);
    ASSERT_GE(first.introHiddenAt, 0.0);
    EXPECT_NEAR(first.introHiddenAt - first.introShownAt, 2.0, 0.05);
    ASSERT_GE(first.controlsAt, 0.0);
    // The load starts 0.5 s after the intro ends and takes a few loading frames.
    EXPECT_GE(first.controlsAt - first.introHiddenAt, 0.5);
    EXPECT_LT(first.controlsAt - first.introHiddenAt, 0.65);

    const IntroRun second = visit(world, 1.0);
    EXPECT_LT(second.introShownAt, 0.0);
    ASSERT_GE(second.controlsAt, 0.0);
    EXPECT_LT(second.controlsAt, 0.2);
}

TEST(MiddleEastIntro, AnIntroCutShortIsNotShownAgain) {
    engine::test::World world;
    selectLevel();
    const IntroRun cut = visit(world, 1.0);  // leave mid-intro
    ASSERT_GE(cut.introShownAt, 0.0);
    EXPECT_LT(cut.controlsAt, 0.0);
    Scenes::load("ZombieTown");
    world.runFrames(3);

    const IntroRun back = visit(world, 1.0);
    EXPECT_LT(back.introShownAt, 0.0);
    EXPECT_GE(back.controlsAt, 0.0);
}

}  // namespace
