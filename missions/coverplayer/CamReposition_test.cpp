#include "missions/coverplayer/CamReposition.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/testing/world.h"
#include "missions/coverplayer/AnimStates.h"
#include "missions/coverplayer/CameraRig.h"

namespace {

using engine::Ref;
using engine::Vector3;

// A camera rig following a player with AnimStates, with the placement's four designer values.
struct CamRepositionRig {
    explicit CamRepositionRig(bool targetAtStart = true) {
        player = world.spawn<AnimStates>("Player");
        rig = world.spawn<CameraRig>("CameraRig");
        rig->cameraSettings.camPositionOffsetRight = {0.5f, 9.0f, 9.0f};
        rig->cameraSettings.camPositionOffsetLeft = {-0.5f, 9.0f, 9.0f};
        if (targetAtStart) rig->target = player->transform();
        placing = Ref<CamReposition>(&rig->object().add<CamReposition>());
        placing->Ydefault = 0.2f;
        placing->Zdefault = -2.5f;
        placing->Yaim = 0.4f;
        placing->Zaim = -1.5f;
        world.frame();
    }

    engine::test::World world;
    Ref<AnimStates> player;
    Ref<CameraRig> rig;
    Ref<CamReposition> placing;
};

// Hip or aim offsets on both shoulders (their sideways x untouched); in cover the sideways input
// picks the shoulder, out of cover it never does.
TEST(CamReposition, OffsetsFollowTheAimAndCoverPicksTheShoulder) {
    using Shoulder = CameraRig::Shoulder;
    struct Row {
        const char* name;
        bool aiming, inCover;
        float direction;
        Shoulder before, after;
        float y, z;
    };
    for (const Row& r : {Row{"hip", false, false, 1.0f, Shoulder::Left, Shoulder::Left, 0.2f, -2.5f},
                         Row{"aiming", true, false, -1.0f, Shoulder::Right, Shoulder::Right, 0.4f, -1.5f},
                         Row{"cover, moving right", false, true, 0.5f, Shoulder::Left, Shoulder::Right, 0.2f, -2.5f},
                         Row{"cover, moving left", true, true, -0.5f, Shoulder::Right, Shoulder::Left, 0.4f, -1.5f},
                         Row{"cover, standing", false, true, 0.0f, Shoulder::Left, Shoulder::Left, 0.2f, -2.5f}}) {
        SCOPED_TRACE(r.name);
        CamRepositionRig s;
        EXPECT_FALSE(s.placing->recall);
        s.rig->shoulder = r.before;
        s.player->Aiming = r.aiming;
        s.player->InCover = r.inCover;
        s.player->Direction = r.direction;
        s.world.frame();
        EXPECT_EQ(s.rig->shoulder, r.after);
        const CameraRig::CameraSettings& settings = s.rig->cameraSettings;
        EXPECT_EQ(settings.camPositionOffsetRight, (Vector3{0.5f, r.y, r.z}));
        EXPECT_EQ(settings.camPositionOffsetLeft, (Vector3{-0.5f, r.y, r.z}));
    }
}

// A rig that gets its target only later looks it up every frame and then places the camera;
// until then nothing moves.
TEST(CamReposition, TargetSetLaterIsLookedUp) {
    CamRepositionRig s(false);
    EXPECT_TRUE(s.placing->recall);
    s.world.frame();
    EXPECT_EQ(s.rig->cameraSettings.camPositionOffsetRight, (Vector3{0.5f, 9.0f, 9.0f}));
    s.rig->target = s.player->transform();
    s.player->InCover = true;
    s.player->Direction = -1.0f;
    s.world.frame();
    EXPECT_EQ(s.placing->AS_script.get(), s.player.get());
    EXPECT_EQ(s.rig->shoulder, CameraRig::Shoulder::Left);
    EXPECT_EQ(s.rig->cameraSettings.camPositionOffsetRight, (Vector3{0.5f, 0.2f, -2.5f}));
}

}  // namespace
