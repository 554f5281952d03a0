/*
 * Checks camera projection, the order of render callbacks and the pooling of render targets, each
 * in a fresh test world. Projection is tested by calling the camera directly. Render order needs a
 * world frame, during which watcher components append to a shared log that is compared as a whole.
 * The expected numbers assume a 2340 x 1080 screen.
 */
#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/render_target.h"
#include "engine/render/screen.h"
#include "engine/testing/world.h"

namespace engine {
namespace {

// Outlives a single test, so a test that reads it must clear it first.
std::vector<std::string> renderLog;

class RenderWatcher : public Component {
    ENGINE_COMPONENT(RenderWatcher, Component)
protected:
    void onCameraWillRender() override { renderLog.push_back(object().name() + " will"); }
    void onCameraRendered(RenderTarget& src, RenderTarget& dst) override {
        // Takes the width from the source and the height from the destination, so a wrong size in
        // either target can show up in one log line.
        renderLog.push_back(object().name() + " rendered " + std::to_string(src.width()) + "x" +
                            std::to_string(dst.height()));
    }
};

TEST(Camera, ProjectsThroughItsTransformAndScreen) {
    test::World world;
    auto cam = world.spawn<Camera>("Cam");
    cam->transform().setPosition({0, 1, -10});
    cam->fieldOfView = 90.0f;
    // Screen 2340 x 1080: a point straight ahead lands in the middle.
    EXPECT_EQ(cam->worldToScreen({0, 1, 0}), Vector3(1170, 540, 10));
    // The point is 10 units ahead, and half of a 90 degree vertical field has a tangent of 1, so
    // the view reaches 10 units above the camera: 1 + 10 = 11 is the top edge, viewport y 1.
    const Vector3 top = cam->worldToViewport({0, 11, 0});
    EXPECT_NEAR(top.y, 1.0f, 1e-5f);
    cam->viewport = Rect(0, 0, 0.5f, 1);
    EXPECT_EQ(cam->pixelRect(), Rect(0, 0, 1170, 1080));
    EXPECT_NEAR(cam->aspect(), 1170.0f / 1080.0f, 1e-6f);
    cam->layerCullDistances[9] = 60.0f;
    EXPECT_EQ(cam->cullDistance(9), 60.0f);
    EXPECT_EQ(cam->cullDistance(3), 1000.0f);

    auto copy = world.spawn<Camera>("Copy");
    copy->copySettings(*cam);
    EXPECT_EQ(copy->fieldOfView, 90.0f);
    EXPECT_EQ(copy->viewport, cam->viewport);
    // The source stands at (0, 1, -10), so the origin shows that the pose was not copied.
    EXPECT_EQ(copy->transform().position(), Vector3(0, 0, 0));
}

TEST(Camera, RenderCallsInDepthOrderWithTargetsOfItsSize) {
    test::World world;
    renderLog.clear();
    auto front = world.spawn<Camera>("Front");
    // The camera spawned first gets the higher depth, so spawn order alone cannot produce the
    // expected log.
    front->depth = 5.0f;
    front->viewport = Rect(0, 0, 0.5f, 0.5f);
    front->object().add<RenderWatcher>();
    auto back = world.spawn<Camera>("Back");
    back->depth = -1.0f;
    back->object().add<RenderWatcher>();
    auto off = world.spawn<Camera>("Off");
    off->object().add<RenderWatcher>();
    // Disabled before the first frame, so its watcher must log nothing and it must be missing from
    // all().
    off->setEnabled(false);
    world.frame();
    // The front camera's half-by-half viewport gives targets of 1170 x 540, while the back one
    // covers the full screen.
    EXPECT_EQ(renderLog, (std::vector<std::string>{"Back will", "Back rendered 2340x1080", "Front will",
                                                  "Front rendered 1170x540"}));
    EXPECT_EQ(Camera::all().size(), 2u);
}

TEST(RenderTarget, PoolReusesGivenBackTargets) {
    test::World world;
    const RenderTargetDesc desc{512, 256, 0, TargetFormat::Rgba8};
    RenderTarget* a = RenderTarget::borrow(desc);
    RenderTarget* b = RenderTarget::borrow(desc);
    EXPECT_NE(a, b);
    RenderTarget::giveBack(a);
    EXPECT_EQ(RenderTarget::borrow(desc), a);
    // Still two after three borrows, because the third reused the target given back.
    EXPECT_EQ(RenderTarget::pooledCount(), 2);
    RenderTarget::copyThrough(*a, *b);
    EXPECT_EQ(RenderTarget::copiesThisFrame().size(), 1u);
    world.frame();
    // The list of copies covers one frame, so running a frame empties it.
    EXPECT_TRUE(RenderTarget::copiesThisFrame().empty());
}

}  // namespace
}  // namespace engine
