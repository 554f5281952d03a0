/*
 * Runs the intro in a simulated world where the carts advance frame by frame, and checks when the
 * director's start sequence begins, which cart is active at what time and whether the marker
 * canvas shows. Each intro test builds a fresh IntroRig, adds the component through intro(),
 * advances the clock with runSeconds and then reads the counters and the shot string. The name
 * plate test stands apart and builds its own small object tree.
 */
#include "modes/botmatch/TDMIntro.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/kits/cameras/spline_track.h"
#include "engine/kits/overlays/world_markers.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "modes/botmatch/IntroTDMDisPlay.h"
#include "modes/botmatch/MultiplayerPoolManager.h"

namespace {

using engine::Ref;
using engine::SceneObject;

// The director, the marker canvas and three carts at 10 m/s: a 10 m level track (1 s), then two
// 15 m team tracks of which the shots ride two thirds (1 s each).
struct IntroRig {
    engine::test::World world;
    Ref<MultiplayerPoolManager> director;
    Ref<SceneObject> markerCanvas;
    Ref<engine::DollyCart> env, companions, enemies;
    std::vector<double> matchStarts;  // real seconds of the director's start sequences
    int introStarts = 0, introEnds = 0;
    // What was on when: which carts were active each frame, as one letter each.
    std::string shots;

    IntroRig() {
        director = world.spawn<MultiplayerPoolManager>("Director");
        // Subscribed before an intro exists, so that a start in the intro's very first frame is
        // recorded too.
        director->onMultiplayerSequenceStart.add([this] { matchStarts.push_back(engine::unscaledTime()); });
        Ref<engine::WorldMarkers> markers = world.spawn<engine::WorldMarkers>("Markers");
        markerCanvas = world.spawnObject("MarkerCanvas");
        markers->canvas = markerCanvas;
        // Only the level cart begins active; the team carts wait for teamShot to switch them on.
        env = cart("EnvCart", 10.0f, true);
        companions = cart("CompanionCart", 15.0f, false);
        enemies = cart("EnemyCart", 15.0f, false);
    }

    Ref<engine::DollyCart> cart(const char* name, float length, bool active) {
        Ref<engine::SplineTrack> track = world.spawn<engine::SplineTrack>(std::string(name) + "Track");
        track->setPoints({{0, 0, 0}, {length, 0, 0}}, false);
        Ref<engine::DollyCart> c = world.spawn<engine::DollyCart>(name);
        c->track = track;
        c->speed = 10.0f;
        c->object().setActive(active);
        return c;
    }

    Ref<TDMIntro> intro(bool showIntro, bool hideHud) {
        Ref<SceneObject> o = world.spawnObject("Intro");
        // Kept inactive while fields and listeners are set, because activation runs onEnable,
        // which already reads showIntro and raises the start events.
        o->setActive(false);
        Ref<TDMIntro> i = o->add<TDMIntro>().self();
        i->showIntro = showIntro;
        i->hideHud = hideHud;
        i->envCart = env;
        i->companionCart = companions;
        i->npcNpcCart = enemies;
        i->OnIntroStartEvents.add([this] { ++introStarts; });
        i->OnIntroEndEvents.add([this] { ++introEnds; });
        o->setActive(true);
        return i;
    }

    // The clock is tested before each frame, so the last frame may run slightly past the time
    // asked for.
    void runSeconds(double seconds) {
        const double until = engine::unscaledTime() + seconds;
        while (engine::unscaledTime() < until) {
            world.frame();
            std::string now;
            if (env->object().activeSelf()) now += 'E';
            if (companions->object().activeSelf()) now += 'C';
            if (enemies->object().activeSelf()) now += 'N';
            if (now.empty()) now = "-";
            // Appends only a change of state: after "E|C", another frame of "C" adds nothing and
            // "N" gives "E|C|N". While there is no '|' yet, rfind returns npos and npos + 1 wraps
            // to 0, so the whole string is compared.
            if (shots.empty() || shots.substr(shots.rfind('|') + 1) != now) shots += (shots.empty() ? "" : "|") + now;
        }
    }
};

TEST(TDMIntro, ThreeShotsInTurnThenTheCountdownWithTheMarkersHiddenMeanwhile) {
    IntroRig rig;
    const double begin = engine::unscaledTime();
    rig.intro(true, true);
    EXPECT_EQ(rig.introStarts, 1);
    // The start events came from onEnable, but hiding the canvas is left to onStart, so a frame
    // has to pass before it can be checked.
    rig.world.frame();
    EXPECT_FALSE(rig.markerCanvas->activeSelf());
    // Stops short of the fourth second, while the enemy shot still runs, so neither the match nor
    // the markers may have come yet.
    rig.runSeconds(3.5);
    EXPECT_TRUE(rig.matchStarts.empty());
    EXPECT_FALSE(rig.markerCanvas->activeSelf());
    rig.runSeconds(1.0);
    ASSERT_EQ(rig.matchStarts.size(), 1u);
    // 1 s of level track, 1 s of pause on its end, then 1 s for each team shot.
    EXPECT_NEAR(rig.matchStarts[0] - begin, 4.0, 0.1);
    EXPECT_EQ(rig.shots, "E|C|N|-");
    // Two thirds of 15 m is 10 m, where the cart is switched off and stays. The tolerance of 0.2 m
    // is 0.02 s of travel at 10 m/s.
    EXPECT_NEAR(rig.companions->position, 10.0f, 0.2f);
    EXPECT_NEAR(rig.enemies->position, 10.0f, 0.2f);
    EXPECT_TRUE(rig.markerCanvas->activeSelf());
    EXPECT_EQ(rig.introEnds, 1);
    EXPECT_EQ(rig.introStarts, 1);
}

TEST(TDMIntro, WithoutTheIntroTheMatchStartsAtOnceAndNoShotRuns) {
    IntroRig rig;
    const double begin = engine::unscaledTime();
    rig.intro(false, false);
    rig.runSeconds(5.0);
    ASSERT_EQ(rig.matchStarts.size(), 1u);
    EXPECT_NEAR(rig.matchStarts[0] - begin, 0.0, 0.05);
    EXPECT_EQ(rig.introEnds, 1);
    EXPECT_EQ(rig.introStarts, 1);
    EXPECT_EQ(rig.shots, "E");  // the level cart rides on by itself; nobody switches cameras
    EXPECT_TRUE(rig.markerCanvas->activeSelf());
}

TEST(TDMIntro, MissingTeamCartsAreSkippedAndAMissingDirectorIsNamed) {
    IntroRig rig;
    engine::destroy(rig.director->object());
    // Gives the destruction a frame to take effect before the intro looks the director up.
    rig.world.frame();
    engine::LogCapture log;
    Ref<TDMIntro> intro = rig.intro(true, false);
    intro->companionCart = nullptr;  // dropped before the level shot ends
    intro->npcNpcCart = nullptr;
    // The level shot and its pause take about 2 s, and with both team shots skipped the intro ends
    // right after them.
    rig.runSeconds(2.5);
    EXPECT_EQ(rig.introEnds, 1);
    EXPECT_TRUE(log.contains("no bot-match director to start the match"));
    EXPECT_FALSE(rig.companions->object().activeSelf());
    EXPECT_FALSE(rig.enemies->object().activeSelf());
}

TEST(IntroTDMDisPlay, ThePlateShowsItsBotsName) {
    engine::test::World world;
    Ref<SceneObject> bot = world.spawnObject("Rashid");
    // The plate hangs under the bot and the label under the plate, so the expected text has to
    // come from above the plate, not from its own name.
    Ref<SceneObject> plate = SceneObject::create("Plate", *bot);
    Ref<SceneObject> label = SceneObject::create("Label", *plate);
    auto& text = label->add<engine::Text3D>();
    plate->add<IntroTDMDisPlay>().textMesh = text.self();
    world.frame();
    EXPECT_EQ(text.text, "Rashid");
}

}  // namespace
