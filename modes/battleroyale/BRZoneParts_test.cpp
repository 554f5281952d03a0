// The zone's parts around the manager: the bots' zone deaths, the world circles and the minimap.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/kits/overlays/minimap.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "enemies/testing/NpcRig.h"
#include "modes/battleroyale/BRZoneManager.h"
#include "modes/battleroyale/BRZoneMinimapUI.h"
#include "modes/battleroyale/BRZoneNPCDamage.h"
#include "modes/battleroyale/BRZoneVisual.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

// A zone manager whose single phase waits for a long time, so its circle stays as a test sets it.
Ref<BRZoneManager> steadyZone(engine::test::World& world, bool start) {
    // The manager gets a circle of radius 10 about the origin and one phase of 1000 s, far longer
    // than the few seconds these tests simulate.
    auto data = engine::AssetRef<BRZonePhaseData>::load("Standard");
    BRZoneConfig phase;
    phase.waitDuration = 1000.0f;
    data->phases = {phase};
    data->initialZoneRadius = 10.0f;
    data->initialZoneCenter = {};
    Ref<BRZoneManager> zone = world.spawn<BRZoneManager>("Zone");
    zone->zonePhaseData = data;
    // With start false the manager exists but its zone system has not been started, which is the
    // idle case.
    if (start) zone->StartZoneSystem();
    return zone;
}

// One bot in a rig of its own, standing 30 from the origin and so outside the radius of 10 that
// steadyZone sets. The zone is optional, and the damage component is added while the bot is being
// set up, so its onStart sees the manager if there is one.
struct ZoneBot {
    explicit ZoneBot(bool withZone, bool started = true) {
        if (withZone) zone = steadyZone(rig.world, started);
        bot = rig.npc("Bot", {30, 0, 0}, [&](AIMotorController& motor) {
            motor.activateOnStart = false;
            zoneDamage = motor.object().add<BRZoneNPCDamage>();
        });
        health = bot->object().find<AIDamageComponent>();
    }
    // Moves the circle rather than the bot and leaves the radius alone.
    void zoneAround(Vector3 centre) { zone->currentCenter = centre; }
    bool alive() const { return health->hitPoints > 0; }

    npc_test::NpcRig rig;
    Ref<BRZoneManager> zone;
    Ref<AIMotorController> bot;
    Ref<AIDamageComponent> health;
    Ref<BRZoneNPCDamage> zoneDamage;
};

}  // namespace

TEST(BRZoneNPCDamage, ABotDiesAfterFiveSecondsOutsideAndAReturnRestartsItsCount) {
    ZoneBot z(true);
    // 4.9 s stays just under MAX_TIME_OUTSIDE, which is 5 s.
    z.rig.seconds(4.9);
    EXPECT_TRUE(z.alive());
    z.zoneAround(z.bot->transform().position());  // back inside
    // The reset happens only on a check frame, and a bot is checked every third frame, so the test
    // waits a little before reading the timer.
    z.rig.seconds(0.2);
    EXPECT_FLOAT_EQ(z.zoneDamage->timeOutsideZone, 0.0f);
    z.zoneAround({});
    // Together with the first stretch the bot has now been outside for about 9.8 s; it lives only
    // because the return set the count to 0.
    z.rig.seconds(4.9);
    EXPECT_TRUE(z.alive());
    // Takes the second stretch to 5.1 s, past the limit.
    z.rig.seconds(0.2);
    EXPECT_FALSE(z.alive());
    EXPECT_FALSE(z.health->attacker);  // the zone's kill has no attacker
    EXPECT_FALSE(z.zoneDamage->enabled());
}

TEST(BRZoneNPCDamage, NoHarmWithoutARunningZone) {
    struct Case {
        const char* name;
        bool zone, started;
        bool componentOn;
    };
    // The two cases end differently: without a manager onStart disables the component, while an
    // idle zone only makes onFrame return early, leaving it enabled for a zone that starts later.
    for (const Case& c : {Case{"no zone manager: the component switches off", false, false, false},
                          Case{"an idle zone", true, false, true}}) {
        SCOPED_TRACE(c.name);
        ZoneBot z(c.zone, c.started);
        // Longer than the 5 s limit, so a running zone would have killed the bot by now.
        z.rig.seconds(8.0);
        EXPECT_TRUE(z.alive());
        EXPECT_EQ(z.zoneDamage->enabled(), c.componentOn);
    }
}

TEST(BRZoneNPCDamage, TheChecksAreSpreadOverThreeFrames) {
    npc_test::NpcRig rig;
    steadyZone(rig.world, true);
    int offsets[3] = {0, 0, 0};
    // With 30 bots and three possible offsets about 10 fall on each, so asking for more than 3
    // leaves wide room for chance.
    for (int i = 0; i < 30; ++i) {
        Ref<AIMotorController> bot = rig.npc("Bot " + std::to_string(i), {20.0f + static_cast<float>(i), 0, 0},
                                             [](AIMotorController& motor) {
                                                 motor.activateOnStart = false;
                                                 motor.object().add<BRZoneNPCDamage>();
                                             });
        // The offset is drawn in onStart, so the bot needs a frame before it is read.
        rig.frames(1);
        // The offset serves directly as the index, which holds as long as it stays within 0 to 2.
        ++offsets[bot->object().find<BRZoneNPCDamage>()->frameOffset];
    }
    for (int n : offsets) EXPECT_GT(n, 3);
}

TEST(BRZoneVisual, BothCirclesAreHiddenCopiesUntilTheZonePlacesThem) {
    engine::test::World world;
    // Builds a template: an inactive root with the renderer on a child, so the code under test has
    // to search the children for it.
    auto unitObject = [&](const char* name) {
        Ref<SceneObject> o = world.spawnObject(name);
        o->setActive(false);
        auto& look = SceneObject::create("Look", *o)->add<engine::MeshRenderer>();
        look.setMesh("Cylinder");
        look.setMaterial(std::make_shared<engine::Material>(std::string(name) + "Material"));
        return o;
    };
    Ref<BRZoneVisual> visual = world.spawn<BRZoneVisual>("ZoneVisual");
    visual->blueZonePrefab = unitObject("Blue");
    visual->whiteZonePrefab = unitObject("White");
    // Differs from the default of 100, so the expected scales and heights show that the field is
    // used.
    visual->blueZoneHeight = 80.0f;
    world.frame();
    ASSERT_TRUE(visual->blueZoneInstance && visual->whiteZoneInstance);
    EXPECT_EQ(visual->blueZoneInstance->transform().parent(), &visual->transform());
    EXPECT_FALSE(visual->blueZoneInstance->activeSelf());
    EXPECT_FALSE(visual->whiteZoneInstance->activeSelf());
    // The scales that onStart gives before any circle is known; the update calls replace them.
    EXPECT_EQ(visual->blueZoneInstance->transform().localScale(), Vector3(100, 80, 100));
    EXPECT_EQ(visual->whiteZoneInstance->transform().localScale(), Vector3(50, 1, 50));
    // The blue zone is coloured on a copy; the template keeps its material.
    const engine::Renderer* drawn = visual->blueZoneInstance->findInChildren<engine::Renderer>(true);
    ASSERT_TRUE(drawn && drawn->drawnMaterial());
    EXPECT_EQ(drawn->drawnMaterial()->color(), engine::Color(0, 0, 1, 0.3f));
    // The template must not have turned blue, which would mean that the instance shares its
    // material.
    EXPECT_NE(visual->blueZonePrefab->findInChildren<engine::Renderer>(true)->material()->color(),
              engine::Color(0, 0, 1, 0.3f));

    visual->UpdateBlueZone({10, 2, 5}, 20);
    EXPECT_TRUE(visual->blueZoneInstance->activeSelf());
    // The cylinder stands on the circle: y = 2 + 80 / 2 = 42. Below, its width is the diameter, 2
    // x 20 = 40.
    EXPECT_EQ(visual->blueZoneInstance->transform().position(), Vector3(10, 42, 5));
    EXPECT_EQ(visual->blueZoneInstance->transform().localScale(), Vector3(40, 80, 40));
    visual->UpdateWhiteZone({-3, 1, 4}, 6);
    // UpdateWhiteZone only places the disc, so showing it takes a call of its own.
    visual->ShowWhiteZone(true);
    EXPECT_TRUE(visual->whiteZoneInstance->activeSelf());
    // The centre's height of 1 plus the lift of 0.1.
    EXPECT_NEAR(visual->whiteZoneInstance->transform().position().y, 1.1f, 1e-5f);
    EXPECT_EQ(visual->whiteZoneInstance->transform().localScale(), Vector3(12, 1, 12));

    // An intensity of -1 clamps to 0 and gives the base 0.3; 0.5 gives 0.3 + 0.5 x 0.7 = 0.65; 3
    // clamps to 1 and gives full alpha.
    for (const auto& [intensity, alpha] : {std::pair{-1.0f, 0.3f}, std::pair{0.5f, 0.65f}, std::pair{3.0f, 1.0f}}) {
        visual->SetBlueZoneIntensity(intensity);
        EXPECT_NEAR(drawn->drawnMaterial()->color().a, alpha, 1e-5f) << intensity;
    }
}

namespace {

// A minimap of scale 0.5 centred on (100, 0, 50), the zone's three images outside its container,
// and the zone's player.
struct ZoneMap {
    ZoneMap() {
        Ref<SceneObject> canvas = world.spawnObject("Canvas");
        canvas->add<engine::UiRect>();
        canvas->add<engine::Canvas>();
        Ref<SceneObject> container = SceneObject::create("Map", *canvas);
        auto& rect = container->add<engine::UiRect>();
        map = canvas->add<engine::Minimap>();
        map->mapContainer = rect;
        map->worldCentre = {100, 0, 50};
        map->scaleX = map->scaleZ = 0.5f;
        auto image = [&](const char* name) {
            // The images start under the canvas, so finding them under the container later proves
            // that they were moved.
            Ref<SceneObject> o = SceneObject::create(name, *canvas);
            o->add<engine::UiRect>();
            return Ref<engine::Image>(&o->add<engine::Image>());
        };
        player = world.spawnObject("Player");
        zone = steadyZone(world, true);
        // Without a player transform onFrame returns at once, and neither the arrow nor the line
        // would be updated.
        zone->playerTransform = player->transform();
        ui = world.spawn<BRZoneMinimapUI>("ZoneMap");
        ui->minimap = map;
        ui->blueCircleImage = image("Blue");
        ui->whiteCircleImage = image("White");
        ui->playerToSafeZoneLine = image("Line");
        ui->zoneEdgeArrow = SceneObject::create("Arrow", *canvas);
        zone->zoneMinimapUI = ui;
    }
    engine::UiRect& rectOf(const Ref<engine::Image>& image) const { return *image->find<engine::UiRect>(); }

    engine::test::World world;
    Ref<engine::Minimap> map;
    Ref<SceneObject> player;
    Ref<BRZoneManager> zone;
    Ref<BRZoneMinimapUI> ui;
};

}  // namespace

TEST(BRZoneMinimapUI, CirclesGoIntoTheMapByItsProfile) {
    ZoneMap m;
    m.ui->UpdateZoneCircles({120, 0, 50}, 40, {110, 0, 40}, 20);
    for (const auto* image : {&m.ui->blueCircleImage, &m.ui->whiteCircleImage, &m.ui->playerToSafeZoneLine})
        EXPECT_EQ((*image)->transform().parent(), &m.map->mapContainer->transform());
    // World x 120 lies 20 east of the map's centre, and 20 x 0.5 = 10. The white circle's (110,
    // 40) becomes (10 x 0.5, -10 x 0.5) = (5, -5).
    EXPECT_EQ(m.rectOf(m.ui->blueCircleImage).pos, engine::Vector2(10, 0));
    // The diameter at map scale: 2 x 40 x 0.5 = 40, and for the white circle 2 x 20 x 0.5 = 20.
    EXPECT_EQ(m.rectOf(m.ui->blueCircleImage).grow, engine::Vector2(40, 40));
    EXPECT_EQ(m.rectOf(m.ui->whiteCircleImage).pos, engine::Vector2(5, -5));
    EXPECT_EQ(m.rectOf(m.ui->whiteCircleImage).grow, engine::Vector2(20, 20));
    // The line turns about its left end, which sits on the player; the circles keep a centred
    // pivot.
    EXPECT_EQ(m.rectOf(m.ui->playerToSafeZoneLine).pivot, engine::Vector2(0, 0.5f));
    EXPECT_EQ(m.rectOf(m.ui->blueCircleImage).lo, engine::Vector2(0.5f, 0.5f));

    // Without a container nothing moves.
    ZoneMap bare;
    bare.map->mapContainer = {};
    bare.ui->UpdateZoneCircles({120, 0, 50}, 40, {110, 0, 40}, 20);
    // The rect still has the 100 x 100 it was created with, not the 40 x 40 of a placed circle.
    EXPECT_EQ(bare.rectOf(bare.ui->blueCircleImage).grow, engine::Vector2(100, 100));
}

TEST(BRZoneMinimapUI, EdgeArrowAndLineToTheNextCircle) {
    struct Case {
        const char* name;
        Vector3 player;
        bool rotating;
        float playerYaw;
        bool arrowShown;
        float arrowZ;  // local rotation about the screen axis
        bool lineShown;
        float lineLength, lineAngle;
    };
    // The current circle: 30 m about the origin; the next one: 5 m about (0, 0, 20).
    for (const Case& c : {
             // From (40, 0) to (0, 20) is sqrt(1600 + 400) = 44.7214; half of that less the scaled
             // radius 2.5 leaves about 19.86. The line's angle is atan2(20, -40) = 153.435. In the
             // next case the yaw of 90 takes the arrow from 90 to 180, while the line keeps its
             // angle.
             Case{"east of the circle: the arrow points west", {40, 0, 0}, false, 0, true, 90, true,
                  0.5f * 44.7214f - 2.5f, 153.435f},
             Case{"the map turns with the player", {40, 0, 0}, true, 90, true, 180, true, 0.5f * 44.7214f - 2.5f,
                  153.435f},
             Case{"inside both circles", {0, 0, 18}, false, 0, false, 0, false, 0, 0},
             Case{"inside the current circle, south of the next", {0, 0, -5}, false, 0, false, 0, true, 12.5f - 2.5f,
                  90}}) {
        SCOPED_TRACE(c.name);
        ZoneMap m;
        m.zone->currentCenter = {};
        m.zone->currentRadius = 30.0f;
        m.zone->nextCenter = {0, 0, 20};
        m.zone->nextRadius = 5.0f;
        m.map->rotateWithPlayer = c.rotating;
        // No camera tracker is set, so the arrow takes its yaw from this transform when the map
        // rotates.
        m.map->player = m.player->transform();
        m.player->transform().setPosition(c.player);
        m.player->transform().setEuler({0, c.playerYaw, 0});
        m.world.frame();
        EXPECT_EQ(m.ui->zoneEdgeArrow->activeSelf(), c.arrowShown);
        // A hidden arrow is still turned by the code, but its angle has no visible effect and is
        // not compared.
        if (c.arrowShown) {
            EXPECT_NEAR(m.ui->zoneEdgeArrow->transform().localEuler().z, c.arrowZ, 0.01f);
        }
        const SceneObject& line = m.ui->playerToSafeZoneLine->object();
        EXPECT_EQ(line.activeSelf(), c.lineShown);
        if (!c.lineShown) continue;
        EXPECT_NEAR(m.rectOf(m.ui->playerToSafeZoneLine).grow.x, c.lineLength, 0.01f);
        EXPECT_NEAR(line.transform().localEuler().z, c.lineAngle, 0.01f);
    }
}
