/*
 * Runs the marker components in a test world and reads back the indicator they place. The rig
 * builds two cameras, a canvas with one indicator and a target carrying the marker. Each test
 * moves the target or changes the system's references, then runs a frame, because placement
 * happens only in the late-frame pass.
 */
#include "engine/kits/overlays/world_markers.h"

#include <gtest/gtest.h>

#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_rect.h"
#include "engine/testing/world.h"

namespace engine {
namespace {

// `world` is declared first and so destroyed last, after the references into it. The canvas starts
// without a Canvas component, so in the tests that add none the indicator's position is the plain
// screen point in pixels.
struct MarkerRig {
    test::World world;
    Ref<Camera> eye, chase;
    Ref<WorldMarkers> system;
    Ref<SceneObject> canvas, target, onPic, offPic;
    Ref<WorldMarker> marker;
    Ref<UiRect> indicator;

    MarkerRig() {
        eye = world.spawn<Camera>("Player Camera");
        chase = world.spawn<Camera>("Chase Camera");
        chase->transform().setPosition({30, 0, 10});
        chase->transform().setRotation(Quaternion::fromEuler(0, -90, 0));  // looks along -x
        canvas = world.spawnObject("Marker Canvas");
        indicator = Ref<UiRect>(&SceneObject::create("Indicator", *canvas)->add<UiRect>());
        onPic = SceneObject::create("On", indicator->object());
        offPic = SceneObject::create("Off", indicator->object());
        system = world.spawn<WorldMarkers>("Markers");
        system->playerCamera = eye;
        system->canvas = canvas;
        target = world.spawnObject("Enemy");
        // The target stays inactive while the marker's references are filled in, so the marker is
        // enabled with all of them set.
        target->setActive(false);
        auto& m = target->add<WorldMarker>();
        m.indicator = indicator;
        m.onScreenPicture = onPic;
        m.offScreenPicture = offPic;
        target->setActive(true);
        marker = m.self();
    }
    void at(Vector3 p) {
        target->transform().setPosition(p);
        world.frame();
    }
};

TEST(KitsWorldMarkers, InFrontBesideAndBehind) {
    MarkerRig rig;
    rig.at({0, 0, 10});
    EXPECT_TRUE(rig.marker->onScreen());
    EXPECT_TRUE(rig.onPic->activeSelf());
    EXPECT_FALSE(rig.offPic->activeSelf());
    const Vector2 front = rig.indicator->pos;

    rig.at({100, 0, 1});
    EXPECT_FALSE(rig.marker->onScreen());
    EXPECT_TRUE(rig.offPic->activeSelf());
    // The canvas origin is at the bottom left, so a larger x is further right.
    EXPECT_GT(rig.indicator->pos.x, front.x);

    rig.at({5, 0, -10});
    EXPECT_FALSE(rig.marker->onScreen());
    // A point behind the camera projects mirrored. Without the correction this target, which is to
    // the right, would get a marker on the left.
    EXPECT_GT(rig.indicator->pos.x, front.x) << "behind and to the right points right";
}

TEST(KitsWorldMarkers, SwitchingCamerasMovesTheProjectionAndLosingThemHides) {
    MarkerRig rig;
    rig.at({0, 0, 10});
    const Vector2 fromEye = rig.indicator->pos;
    rig.system->playerCamera = rig.chase;
    rig.world.frame();
    EXPECT_TRUE(rig.marker->onScreen());
    EXPECT_NE(rig.indicator->pos.x, fromEye.x);

    rig.canvas->setActive(false);
    rig.world.frame();
    EXPECT_FALSE(rig.marker->shown());
    // The canvas comes back before the camera is dropped, so the missing camera is the only reason
    // left to hide the marker.
    rig.canvas->setActive(true);
    rig.system->playerCamera = {};
    rig.world.frame();
    EXPECT_FALSE(rig.marker->shown());
}

// On a scaled canvas one canvas unit is several pixels: the indicator must still land on the
// target's screen point, for an overlay and for a canvas drawn in front of its own camera.
TEST(KitsWorldMarkers, ScaledCanvasesPutTheIndicatorOnTheTargetsScreenPoint) {
    struct Case {
        const char* name;
        CanvasMode mode;
        float scale;
    };
    for (const Case& c : {Case{"overlay x2", CanvasMode::ScreenOverlay, 2.0f},
                          Case{"overlay x0.5", CanvasMode::ScreenOverlay, 0.5f},
                          Case{"screen camera x2", CanvasMode::ScreenCamera, 2.0f}}) {
        SCOPED_TRACE(c.name);
        MarkerRig rig;
        rig.canvas->add<UiRect>();
        Canvas& canvas = rig.canvas->add<Canvas>();
        canvas.mode = c.mode;
        // The canvas is drawn by the chase camera while the target is projected by the player
        // camera, so a mix-up of the two would show in the result.
        canvas.camera = c.mode == CanvasMode::ScreenCamera ? rig.chase.get() : nullptr;
        rig.canvas->add<UiScaler>().factor = c.scale;
        // With the pivot in the middle, the transform's position is the centre of the indicator,
        // the spot that must lie on the target.
        rig.indicator->pivot = {0.5f, 0.5f};

        const Vector3 target(2, 1, 10);
        rig.at(target);
        ASSERT_TRUE(rig.marker->onScreen());
        const Vector3 wanted = rig.eye->worldToScreen(target);
        rig.indicator->rect();  // solves and places the transform
        const Vector3 placed = rig.indicator->transform().position();
        // An overlay canvas lays out in screen pixels, so the placed position compares directly.
        // On a screen-camera canvas the indicator sits in the world in front of the chase camera
        // and must be projected through it first.
        const Vector3 shown = c.mode == CanvasMode::ScreenCamera ? rig.chase->worldToScreen(placed) : placed;
        EXPECT_NEAR(shown.x, wanted.x, 0.05f);
        EXPECT_NEAR(shown.y, wanted.y, 0.05f);
    }
}

TEST(KitsWorldMarkers, DestroyedTargetDropsItsElement) {
    MarkerRig rig;
    rig.at({0, 0, 10});
    ASSERT_TRUE(rig.indicator->object().activeSelf());
    // The indicator is a child of the canvas, not of the target, so it survives the target. It
    // goes dark only because the marker hides it on being disabled.
    destroy(*rig.target);
    rig.world.frame();
    rig.world.frame();
    EXPECT_FALSE(rig.indicator->object().activeSelf());
}

}  // namespace
}  // namespace engine
