#include "missions/coverplayer/GrenadeController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "content/templates/CoverGrenades.h"
#include "engine/anim/animator.h"
#include "engine/core/lifecycle.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/data/prefs.h"
#include "engine/input/touch_controls.h"
#include "engine/physics/physics.h"
#include "engine/render/line.h"
#include "engine/core/log.h"
#include "engine/ui/graphics.h"
#include "frontend/selection/LevelSelectionController.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "hud/GamePlayUIController.h"
#include "missions/coverplayer/CameraRig.h"
#include "missions/coverplayer/DrawProjection.h"
#include "missions/coverplayer/GrenadeBlast.h"
#include "missions/coverplayer/GrenadeFiller.h"
#include "missions/coverplayer/IKControl.h"
#include "missions/coverplayer/InputControl.h"
#include "missions/testing/CoverScene.h"

namespace grenade_controller_test {

using cover_test::CoverScene;
using engine::Vector3;

// Counts the throws' start and end events.
class GrenadeEventCounter : public engine::Behaviour {
    ENGINE_COMPONENT(GrenadeEventCounter, engine::Behaviour)

public:
    void Aimed() { ++aims; }
    void Thrown() { ++throws; }
    int aims = 0, throws = 0;
};

}  // namespace grenade_controller_test

ENGINE_METHODS(grenade_controller_test::GrenadeEventCounter, Aimed, Thrown)

namespace grenade_controller_test {

// The cover scene with the HUD's grenade parts, a stored stock (none: the key is absent) and the
// level named (through the level hand-over, as in a mission).
struct GrenadeScene {
    explicit GrenadeScene(std::optional<int> stored, const char* level = "CoverRifleLevel")
        : s(level, [&](CoverScene& scene) {
              if (stored) engine::Prefs::setInt("grenades", *stored);
              scene.world.spawnObject("Levels")->add<LevelSelectionController>().menuestats =
                  MenueSelectionStats::Shared();
              cover_content::buildGrenadeHud(GamePlayUIController::instance->object(), thrower());
              counter = scene.world.spawnObject("Counter")->add<GrenadeEventCounter>();
              thrower().OnDrawProjection.bind(*counter, "Aimed");
              thrower().onThrowGrenadeEvent.bind(*counter, "Thrown");
          }) {}

    GrenadeController& thrower() const { return *s.player().findInChildren<GrenadeController>(true); }
    void holdG(int frames) {
        CoverScene::press(engine::Key::G);
        s.frames(frames);
    }
    void releaseG() {
        CoverScene::release(engine::Key::G);
        s.frame();
    }

    engine::Ref<GrenadeEventCounter> counter;
    CoverScene s;
};

int grenadesInFlight() {
    std::vector<GrenadeBlast*> all;
    engine::findAllOfType(all);
    return static_cast<int>(all.size());
}

// The stock is the stored "grenades" (none stored, or a count below zero, is 0) and the button
// shows it; "CurrentGrenadesQuantity" is created with the first-run value when absent.
TEST(GrenadeController, TheStockIsTheStoredGrenades) {
    struct Row {
        const char* name;
        std::optional<int> stored;
        int stock;
    };
    for (const Row& r : {Row{"none stored", std::nullopt, 0}, Row{"three", 3, 3}, Row{"below zero", -2, 0}}) {
        SCOPED_TRACE(r.name);
        GrenadeScene g(r.stored);
        EXPECT_EQ(g.thrower().currentQuanity, r.stock);
        ASSERT_TRUE(g.thrower().GrenadeQuantity_text);
        EXPECT_EQ(g.thrower().GrenadeQuantity_text->text, std::to_string(r.stock));
        EXPECT_EQ(engine::Prefs::getInt("CurrentGrenadesQuantity", -1), 1);
    }
}

// Holding "g" with none left freezes the game (time and physics) on the video offer; letting go
// throws nothing. Closing the offer resumes at full speed; the video's grant adds to the stored
// stock and closes it too.
TEST(GrenadeController, AnEmptyStockFreezesTheGameOnTheVideoOffer) {
    for (const bool watched : {false, true}) {
        SCOPED_TRACE(watched ? "video watched" : "offer closed");
        GrenadeScene g(0);
        GrenadeController& thrower = g.thrower();
        engine::LogCapture log;
        g.holdG(3);
        EXPECT_FLOAT_EQ(engine::timeScale(), 0.0f);
        EXPECT_FLOAT_EQ(engine::fixedStep(), 0.0f);
        ASSERT_TRUE(thrower.WatchVideoToGetGrenade);
        EXPECT_TRUE(thrower.WatchVideoToGetGrenade->activeSelf());
        EXPECT_FALSE(thrower.IsDrawprojection);
        g.releaseG();
        g.s.frames(3);
        EXPECT_EQ(g.counter->aims, 0);
        EXPECT_FALSE(g.s.animator().currentState(GrenadeController::grenadeLayer).isName("Throw"));
        EXPECT_EQ(grenadesInFlight(), 0);
        if (watched) {
            engine::Prefs::setInt("grenades", 1);
            thrower.Grenaderewrad(2);
            EXPECT_EQ(thrower.currentQuanity, 3);
            EXPECT_EQ(engine::Prefs::getInt("grenades"), 3);
            EXPECT_EQ(thrower.GrenadeQuantity_text->text, "3");
            EXPECT_TRUE(log.contains("RewardedAd_penal_Grenade"));
        } else {
            thrower.closeRewardPanel();
            EXPECT_EQ(thrower.currentQuanity, 0);
        }
        EXPECT_FLOAT_EQ(engine::timeScale(), 1.0f);
        EXPECT_FLOAT_EQ(engine::fixedStep(), 0.02f);
        EXPECT_FALSE(thrower.WatchVideoToGetGrenade->activeSelf());
    }
}

// Holding "g" aims (the start event once), letting go starts the throw: the player aims, the left
// hand leaves the gun, the button hides and the throw clip plays on the grenade layer, whose
// events release one grenade and end the throw: one grenade spent and stored, the button back,
// the aim let go on a rifle level and the cooldown ring started.
TEST(GrenadeController, AThrowFromAimToTheLastEvent) {
    GrenadeScene g(2);
    GrenadeController& thrower = g.thrower();
    InputControl& input = g.s.input();
    engine::LogCapture log;
    g.holdG(5);
    EXPECT_TRUE(thrower.IsDrawprojection);
    EXPECT_EQ(g.counter->aims, 1);
    g.releaseG();
    EXPECT_FALSE(thrower.IsDrawprojection);
    EXPECT_TRUE(input.aim && input.Customaim);
    EXPECT_FALSE(g.s.player().find<IKControl>()->ikLeftHandActive);
    EXPECT_FALSE(thrower.GrenadeButton->activeSelf());
    EXPECT_EQ(engine::Prefs::getInt("Tutorial_Grenade_Used"), 1);
    g.s.frames(3);
    EXPECT_TRUE(g.s.animator().currentState(GrenadeController::grenadeLayer).isName("Throw"));
    EXPECT_GT(g.s.animator().layerWeight(GrenadeController::grenadeLayer), 0.0f);

    int flying = 0;
    for (int i = 0; i < 120 && g.counter->throws == 0; ++i) {
        g.s.frame();
        flying = std::max(flying, grenadesInFlight());
    }
    EXPECT_EQ(flying, 1);
    EXPECT_EQ(g.counter->throws, 1);
    EXPECT_EQ(thrower.currentQuanity, 1);
    EXPECT_EQ(engine::Prefs::getInt("grenades"), 1);
    EXPECT_EQ(thrower.GrenadeQuantity_text->text, "1");
    EXPECT_TRUE(thrower.GrenadeButton->activeSelf());
    EXPECT_FALSE(input.aim || input.Customaim);
    EXPECT_TRUE(g.s.player().find<IKControl>()->ikLeftHandActive);
    EXPECT_LE(g.s.animator().layerWeight(GrenadeController::grenadeLayer), 0.0f);
    EXPECT_TRUE(log.contains("Starting Sequence......."));
}

// The grenade leaves the release point with the shot point's rotation at the throw's speed: the
// shot point's up axis times the upward power plus its forward axis times the forward power.
TEST(GrenadeController, TheGrenadeLeavesAlongTheShotPoint) {
    GrenadeScene g(1);
    g.s.rigByHand();
    GrenadeController& thrower = g.thrower();
    thrower.BlastPowerY = 8.0f;
    thrower.ShotPoint->setRotation(engine::Quaternion::fromEuler(-20.0f, 30.0f, 0.0f));
    const Vector3 expected = thrower.ShotPoint->up() * 8.0f + thrower.ShotPoint->forward() * thrower.BlastPowerZ;
    thrower.ThrowGrenade();
    GrenadeBlast* thrown = engine::findFirstOfType<GrenadeBlast>();
    ASSERT_NE(thrown, nullptr);
    EXPECT_LT((thrown->transform().position() - thrower.GrenadeReleasePoint->position()).magnitude(), 1e-4f);
    EXPECT_LT((thrown->find<engine::RigidBody>()->velocity() - expected).magnitude(), 1e-3f);
}

// The camera's pitch moves the upward power each frame, never below 6.9 and never above 10 over
// the factor.
TEST(GrenadeController, ThePitchMovesThePowerWithinItsLimits) {
    struct Row {
        const char* name;
        float pitch, factor, invert;
        float power;
    };
    for (const Row& r : {Row{"looking far down", -80.0f, 0.25f, 1.0f, 6.9f}, Row{"looking up", 40.0f, 0.25f, 1.0f, 40.0f},
                         Row{"a larger factor", 40.0f, 0.5f, 1.0f, 20.0f},
                         Row{"inverted, looking up", 40.0f, 0.25f, -1.0f, 6.9f}}) {
        SCOPED_TRACE(r.name);
        GrenadeScene g(1);
        g.s.rigByHand();
        GrenadeController& thrower = g.thrower();
        thrower.BlastPowerYfactor = r.factor;
        thrower.invertY = r.invert;
        thrower.camerrig->newY = r.pitch;
        g.s.frame();
        const float afterOne = thrower.BlastPowerY;
        // The start's frames have already lifted the designer's 5 to the floor of 6.9.
        EXPECT_NEAR(afterOne, std::clamp(6.9f + r.pitch / 100.0f * r.invert, 6.9f, 10.0f / r.factor), 1e-4f);
        g.s.frames(600);
        EXPECT_NEAR(thrower.BlastPowerY, r.power, 1e-4f);
    }
}

// A second end-of-throw event while the first one runs is ignored: one grenade is spent.
TEST(GrenadeController, ASecondEndEventWhileTheFirstRunsIsIgnored) {
    GrenadeScene g(3);
    GrenadeController& thrower = g.thrower();
    thrower.DeactivateGrenadeLayer();
    g.s.frame();
    thrower.DeactivateGrenadeLayer();
    g.s.frames(30);
    EXPECT_EQ(thrower.currentQuanity, 2);
    EXPECT_EQ(g.counter->throws, 1);
    EXPECT_FALSE(thrower.isThrowing);
}

// Levels: the sniper level hides the button; after a throw on a machine-gun level the player
// keeps aiming.
TEST(GrenadeController, LevelKinds) {
    {
        GrenadeScene g(1, "CoverSniperLevel");
        EXPECT_FALSE(g.thrower().GrenadeButton->activeSelf());
    }
    GrenadeScene g(1, "CoverMGLevel");
    EXPECT_TRUE(g.thrower().GrenadeButton->activeSelf());
    g.thrower().DeactivateGrenadeLayer();
    g.s.frames(30);
    EXPECT_TRUE(g.s.input().Customaim);
    EXPECT_TRUE(g.s.input().aim);
}

// While aiming the arc follows the flight from the shot point under gravity, point by point, and
// ends near a wall of the collidable layers; when aiming ends the line empties.
TEST(DrawProjection, TheArcFollowsTheFlightAndEndsNearAWall) {
    for (const bool wall : {false, true}) {
        SCOPED_TRACE(wall ? "a wall ahead" : "open ground");
        GrenadeScene g(1);
        g.s.rigByHand();
        GrenadeController& thrower = g.thrower();
        DrawProjection& arc = *thrower.object().find<DrawProjection>();
        if (wall) {
            engine::Ref<engine::SceneObject> w = g.s.world.spawnObject("ArcWall");
            w->setLayer(14);
            w->transform().setPosition({0.0f, 2.0f, 6.0f});
            w->add<engine::BoxCollider>().setSize({6.0f, 4.0f, 0.4f});
        }
        g.holdG(3);
        const engine::Line& line = *thrower.object().find<engine::Line>();
        const Vector3 p0 = thrower.ShotPoint->position();
        const Vector3 v = thrower.ShotPoint->up() * thrower.BlastPowerY + thrower.ShotPoint->forward() * thrower.BlastPowerZ;
        const float gy = engine::Physics::gravity().y;
        ASSERT_GT(line.positionCount(), 3);
        for (int i : {0, 1, 3}) {
            const float t = static_cast<float>(i) * arc.timeBetweenPoints;
            Vector3 expected = p0 + v * t;
            expected.y += 0.5f * gy * t * t;
            EXPECT_LT((line.position(i) - expected).magnitude(), 1e-3f) << "point " << i;
        }
        if (wall) {
            EXPECT_LT(line.positionCount(), arc.numPoints);
            const Vector3 last = line.position(line.positionCount() - 1);
            EXPECT_LT(std::fabs(last.z - 5.8f), 2.0f + 0.5f) << "within reach of the wall";
        } else {
            EXPECT_EQ(line.positionCount(), arc.numPoints);
        }
        CoverScene::release(engine::Key::G);
        thrower.IsDrawprojection = false;  // the aim ends without the throw's layer
        g.s.frame();
        EXPECT_EQ(line.positionCount(), 0);
        EXPECT_TRUE(arc.points.empty());
    }
}

// The cooldown ring: half a second after the start the button is off and the ring empty; it
// fills over `fillerTime`, then the button is back on and the ring hidden.
TEST(GrenadeFiller, TheRingDisablesTheButtonWhileItFills) {
    GrenadeScene g(1);
    GrenadeFiller& filler = *g.thrower().GrenadeButton->find<GrenadeFiller>();
    engine::LogCapture log;
    filler.StartFillerSequence();
    EXPECT_TRUE(log.contains("Starting Sequence......."));
    g.s.frames(25);  // 0.42 s
    EXPECT_TRUE(filler.ThisButton->enabled());
    g.s.frames(8);  // past 0.5 s
    EXPECT_FALSE(filler.ThisButton->enabled());
    EXPECT_TRUE(filler.fillerImage->object().activeSelf());
    EXPECT_LT(filler.fillerImage->fillAmount(), 0.1f);
    g.s.frames(90);  // 2 s of filling
    EXPECT_NEAR(filler.fillerImage->fillAmount(), 0.5f, 0.2f);
    EXPECT_FALSE(filler.ThisButton->enabled());
    g.s.frames(100);
    EXPECT_TRUE(filler.ThisButton->enabled());
    EXPECT_FALSE(filler.fillerImage->object().activeSelf());
}

}  // namespace grenade_controller_test
