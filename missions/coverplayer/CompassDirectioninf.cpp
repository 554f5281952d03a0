/*
 * Each frame passes the stored aim-block flag to the weapon hub, then updates the flag, then eases
 * the body's rotation towards the view. The flag comes from a raycast while aiming and is cleared
 * otherwise. Turning needs the camera reference copied from GlobalVars at start.
 */
#include "missions/coverplayer/CompassDirectioninf.h"

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "missions/coverplayer/AnimStates.h"
#include "missions/coverplayer/GlobalVars.h"
#include "missions/coverplayer/WeaponControl.h"

ENGINE_FIELDS(CompassDirectioninf, AS_S, Weap_Script, AimBlockracker, AimBlockrackerLHS, AimTrackDistance, other, cam,
              Mcamera, AimBlock)

void CompassDirectioninf::onStart() {
    if (!AS_S) return;
    if (const GlobalVars* vars = AS_S->object().find<GlobalVars>()) {
        cam = vars->cam;
        Mcamera = vars->Mcamera;
    }
}

void CompassDirectioninf::onFrame() {
    // Runs before the flag is updated, so the hub gets the previous frame's result: a block found
    // in frame 10 reaches it in frame 11.
    if (WeaponControl* weapons = Weap_Script.get(); weapons && weapons->useAimBlock) weapons->BlockedAim = AimBlock;
    const AnimStates* states = AS_S.get();
    const bool aiming = states && states->Aiming;
    if (aiming)
        AimTracker();
    else
        AimBlock = false;
    if (aiming || (states && states->InCover)) Turn(engine::frameTime());
}

// Called only while aiming, which implies AS_S is set, hence no null check.
void CompassDirectioninf::AimTracker() {
    const engine::Transform* from = AS_S->RHS ? AimBlockracker.get() : AimBlockrackerLHS.get();
    if (!from) return;
    AimBlock = engine::Physics::castRay(from->position(), from->forward(), AimTrackDistance);
}

void CompassDirectioninf::Turn(float dt) {
    const engine::Camera* camera = Mcamera.get();
    const engine::Transform* holder = camera ? camera->transform().parent() : nullptr;
    if (!holder) return;
    const engine::Vector3 aimPoint = holder->position() + holder->forward() * other.lookDistance;
    const engine::Vector3 towards = aimPoint - transform().position();
    // Within 0.00001 units of the aim point there is no usable direction.
    if (towards.sqrMagnitude() < 1e-10f) return;
    // Covers a share of the remaining angle: at 60 frames a second and lookSpeed 5, about 8% per
    // frame.
    transform().setRotation(
        engine::Quaternion::slerp(transform().rotation(), engine::Quaternion::lookRotation(towards), dt * other.lookSpeed));
}
