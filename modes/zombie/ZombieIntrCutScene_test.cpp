/*
 * Checks what the intro object changes while it is active and what it leaves behind once it is
 * switched off. A fixture builds a small scene with everything linked and the intro still
 * inactive; each test then toggles that object, runs a frame and reads scales, active flags and
 * the camera mask. One test covers the full cycle with and without the layer change, the other a
 * cycle in which links disappear halfway.
 */
#include "modes/zombie/ZombieIntrCutScene.h"

#include <gtest/gtest.h>

#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/kits/overlays/world_markers.h"
#include "engine/testing/world.h"
#include "player/ReconfigurePrefab.h"

namespace {

using engine::LayerMask;
using engine::Ref;
using engine::SceneObject;

// Differs from both masks the intro can write, so a check can tell an untouched mask from a
// written one.
constexpr std::uint32_t startMask = 0x0000FFFFu;

// Two HUD canvases, the marker system with its canvas, the camera set-up (kept on an inactive
// object: only its mask matters here) and the inactive intro object.
struct Intro {
    engine::test::World world;
    Ref<SceneObject> hud, waveHud, markerCanvas, introObject;
    Ref<engine::WorldMarkers> markers;
    Ref<ReconfigurePrefab> cameraSetUp;
    Ref<ZombieIntrCutScene> intro;

    explicit Intro(bool changeLayers = true) {
        hud = world.spawnObject("PlayerHud");
        waveHud = world.spawnObject("WaveHud");
        // A scale other than 1 shows whether disabling resets the canvas or restores its earlier
        // size.
        waveHud->transform().setLocalScale({2, 2, 2});
        Ref<SceneObject> system = world.spawnObject("HudMarkers");
        markerCanvas = SceneObject::create("MarkerCanvas", *system);
        markers = system->add<engine::WorldMarkers>().self();
        markers->canvas = markerCanvas;
        Ref<SceneObject> rig = world.spawnObject("CameraRig");
        rig->setActive(false);
        cameraSetUp = rig->add<ReconfigurePrefab>().self();
        cameraSetUp->mainTwoCamMask = startMask;

        introObject = world.spawnObject("Intro");
        // Inactive before the component is added, so that onEnable first runs when a test switches
        // the object on, with all links already set.
        introObject->setActive(false);
        intro = introObject->add<ZombieIntrCutScene>().self();
        intro->canvases = {hud, waveHud};
        intro->ChangeLayers = changeLayers;
        intro->OnEnableIgnoreLayers = LayerMask{0x00000F0Fu};
        intro->OnDisableSetUpLayers = LayerMask{0xFFFF0000u};
        intro->ReconfigurePrefab = cameraSetUp;
        world.frame();
    }
};

TEST(ZombieIntrCutScene, HidesTheHudWhileItPlaysAndPutsItBackAfter) {
    struct Case {
        const char* name;
        bool changeLayers;
        std::uint32_t maskDuring, maskAfter;
    };
    // Without the layer change the mask must keep its starting value in both phases, although the
    // intro still holds the camera link.
    const Case cases[] = {
        {"layers changed", true, 0x00000F0Fu, 0xFFFF0000u},
        {"layers left alone", false, startMask, startMask},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Intro t(c.changeLayers);
        t.introObject->setActive(true);
        t.world.frame();
        for (const auto& canvas : {t.hud, t.waveHud}) {
            const engine::Vector3 s = canvas->transform().localScale();
            EXPECT_EQ(s.x + s.y + s.z, 0.0f) << canvas->name();
            EXPECT_TRUE(canvas->activeSelf()) << "shrunk, not switched off";
        }
        EXPECT_FALSE(t.markerCanvas->activeSelf());
        EXPECT_EQ(t.cameraSetUp->mainTwoCamMask, c.maskDuring);

        t.introObject->setActive(false);
        t.world.frame();
        for (const auto& canvas : {t.hud, t.waveHud}) {
            const engine::Vector3 s = canvas->transform().localScale();
            EXPECT_TRUE(s.x == 1.0f && s.y == 1.0f && s.z == 1.0f) << canvas->name() << ": scale 1, not the scale before";
        }
        EXPECT_TRUE(t.markerCanvas->activeSelf());
        EXPECT_EQ(t.cameraSetUp->mainTwoCamMask, c.maskAfter);
    }
}

TEST(ZombieIntrCutScene, GoneCanvasesAndMissingLinksAreSkipped) {
    Intro t;
    t.introObject->setActive(true);
    t.world.frame();
    engine::destroy(*t.hud);
    // Removes only the marker component; the canvas object lives on, so its state can still be
    // read at the end.
    engine::destroy(*t.markers);
    t.world.frame();
    // With the link cleared, onDisable has no camera set-up to write to, so the mask keeps the
    // value it got on enable.
    t.intro->ReconfigurePrefab = nullptr;
    t.introObject->setActive(false);
    t.world.frame();
    EXPECT_FLOAT_EQ(t.waveHud->transform().localScale().x, 1.0f);
    EXPECT_FALSE(t.markerCanvas->activeSelf()) << "no marker system left to own the canvas";
    EXPECT_EQ(t.cameraSetUp->mainTwoCamMask, 0x00000F0Fu);
}

}  // namespace
