#include "missions/coverplayer/ParkourDetecter.h"

#include "engine/anim/animator.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/tags.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/math/quaternion.h"
#include "missions/coverplayer/AnimStates.h"

ENGINE_FIELDS(ParkourDetecter, AS_S, anim, PHigh, PLow, PDense, PJump, Sliding, prkrdtector, ParkourDetector,
              ParkourDetectorTop, ParkourDetectorDense, ParkourDetectorJump)
// After the input hub and before the state hub, which takes the findings in the same frame.
ENGINE_EXECUTION_ORDER(ParkourDetecter, -60)

namespace {
// The tags of the obstacles a vault or climb may use and of the slopes one slides down.
const bool parkourTagsDefined = (engine::Tags::define("Parkour"), engine::Tags::define("Slide"), true);
constexpr float parkourGroundProbe = 1.0f;
constexpr float parkourSlideTurnSpeed = 5.0f;
}  // namespace

void ParkourDetecter::onStart() {
    AS_S = find<AnimStates>();
    anim = find<engine::Animator>();
}

void ParkourDetecter::onFrame() {
    GroundProbe();
    if (engine::Input::buttonPressed("Climb")) {
        PLow = ParkourProbe(ParkourDetector, VaultHit);
        PHigh = ParkourProbe(ParkourDetectorTop, ClimbHit);
        PDense = ParkourProbe(ParkourDetectorDense, DenseHit);
    } else {
        PLow = PHigh = PDense = false;
    }
}

void ParkourDetecter::GroundProbe() {
    engine::Hit ground;
    PJump = ParkourDetectorJump &&
            engine::Physics::castRay(ParkourDetectorJump->position(), ParkourDetectorJump->forward(), ground,
                                     parkourGroundProbe);
    Sliding = PJump && ground.object && ground.object->compareTag("Slide");
    if (Sliding) {
        engine::Transform& body = transform();
        body.setRotation(engine::Quaternion::slerp(body.rotation(), ground.object->transform().rotation(),
                                                   engine::frameTime() * parkourSlideTurnSpeed));
    }
    if (AS_S) AS_S->Falling = !PJump;
    if (anim && anim->bound()) anim->set("Slide", Sliding);
}

// A probe finds only obstacles tagged "Parkour"; the hit record is kept either way.
bool ParkourDetecter::ParkourProbe(const engine::Ref<engine::Transform>& from, engine::Hit& hit) const {
    hit = {};
    if (!from) return false;
    if (!engine::Physics::castRay(from->position(), from->forward(), hit, prkrdtector)) return false;
    return hit.object && hit.object->compareTag("Parkour");
}
