#include "missions/coverplayer/CharacterHieght.h"

#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/tags.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "missions/coverplayer/AnimStates.h"
#include "missions/coverplayer/ParkourDetecter.h"
#include "missions/testing/CoverScene.h"

namespace character_hieght_test {

using cover_test::CoverScene;
using engine::Vector3;

// A vault's first clip gives the capsule its curves (centre height 1.2, height 1.0) and switches
// it off; afterwards the standing shape comes back and it is on again. A rig with a character
// mover has the mover reshaped, one without has its capsule collider reshaped.
TEST(CharacterHieght, AParkourClipReshapesTheCapsuleAndSwitchesItOff) {
    for (const bool mover : {false, true}) {
        SCOPED_TRACE(mover ? "character mover" : "capsule collider");
        CoverScene s("CoverRifleLevel", [&](CoverScene& scene) {
            engine::Ref<engine::SceneObject> wall = scene.world.spawnObject("Wall");
            wall->transform().setPosition({0.0f, 0.5f, 0.85f});
            wall->add<engine::BoxCollider>().setSize({2.0f, 1.0f, 0.5f});
            wall->setTag("Parkour");
            if (mover) {
                engine::destroy(*scene.player().find<engine::CapsuleCollider>());
                scene.player().add<engine::CharacterMover>();
            }
        });
        CharacterHieght& shape = *s.player().find<CharacterHieght>();
        auto centre = [&] {
            return mover ? s.player().find<engine::CharacterMover>()->center()
                         : s.player().find<engine::CapsuleCollider>()->center();
        };
        auto height = [&] {
            return mover ? s.player().find<engine::CharacterMover>()->height()
                         : s.player().find<engine::CapsuleCollider>()->height();
        };
        auto on = [&] {
            return mover ? s.player().find<engine::CharacterMover>()->enabled()
                         : s.player().find<engine::CapsuleCollider>()->enabled();
        };
        s.frame();
        EXPECT_TRUE(centre() == shape.ColliderCentre);
        EXPECT_FLOAT_EQ(height(), shape.ColliderHieght);
        CoverScene::press(engine::Key::B);
        s.frame();
        CoverScene::release(engine::Key::B);
        s.frames(10);
        ASSERT_TRUE(s.inState("Vault1"));
        EXPECT_TRUE(centre() == (Vector3{0.0f, 1.2f, 0.06f}));
        EXPECT_FLOAT_EQ(height(), 1.0f);
        EXPECT_FALSE(on());
        s.frames(80);
        ASSERT_TRUE(s.inState("Idle"));
        EXPECT_TRUE(centre() == shape.ColliderCentre);
        EXPECT_FLOAT_EQ(height(), shape.ColliderHieght);
        EXPECT_TRUE(on());
    }
}

// A "Slide" slope under the ground probe turns the body along it and tells the animator, which
// keeps the input hub from turning the body; plain ground does neither.
TEST(ParkourDetecter, ASlideSlopeTurnsTheBodyAlongIt) {
    for (const bool slide : {true, false}) {
        SCOPED_TRACE(slide ? "slide" : "plain ground");
        CoverScene s("CoverRifleLevel", [&](CoverScene&) {
            engine::SceneObject* floor = engine::findObject("Floor");
            ASSERT_NE(floor, nullptr);
            floor->transform().setRotation(engine::Quaternion::fromEuler(0.0f, 90.0f, 0.0f));
            if (slide) floor->setTag("Slide");
        });
        s.frames(80);
        ParkourDetecter& probes = *s.player().find<ParkourDetecter>();
        EXPECT_TRUE(probes.PJump);
        EXPECT_EQ(probes.Sliding, slide);
        EXPECT_EQ(s.animator().getBool("Slide"), slide);
        const float yaw = s.player().transform().rotation().eulerAngles().y;
        if (slide)
            EXPECT_NEAR(yaw, 90.0f, 2.0f);
        else
            EXPECT_NEAR(yaw, 0.0f, 0.5f);
    }
}

}  // namespace character_hieght_test
