/*
 * Runs the player's cover as a fixed sequence each frame: the forward ray decides whether cover
 * can exist and whether the button flips it, the edge rays then describe it, and the results go to
 * AnimStates and the animator. `Cover` is the shared state: button, script, death, a lost surface,
 * a vault and a backward sprint write it, and the other cover flags follow from it. The probe
 * length is chosen after the ray is cast, so it serves the next frame. Scripted entries and exits
 * also start delayed root motion changes, and a count of exits tells a late switch-off that it is
 * outdated.
 */
#include "missions/coverplayer/CoverSystemControl.h"

#include "engine/anim/animator.h"
#include "engine/anim/humanoid.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/math/quaternion.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "missions/coverplayer/AnimStates.h"
#include "missions/coverplayer/Health.h"

ENGINE_METHODS(CoverSystemControl, TakeCover, SlideToCover, DonePSlidin, TriggerAutoCoer, GetOutOfCover,
               ExitedFromCover, EnableCoverMode)
ENGINE_FIELDS(CoverSystemControl, menueStats, anim, AS_Script, heath_Script, stateInfo, CoverDhukse, CastLayer,
              Coverhit, CloseCall, Cover, CoverFull, CoverOutLeft, CoverOutRight, cvrdtector, cvrddetectordefault,
              cvrdtectorSprint, cvrdCloseDist, CoverDetector, CoverDetectorLeft, CoverDetectorRight, CoverDetectorUp,
              doneSlidin, coverExitTime, exitedFromCover)

namespace {

constexpr float coverFacingSpeed = 8.0f;
constexpr float parkourLeavesCover = 0.8f;
constexpr float autoCoverRootMotionDelay = 2.0f;
// Compared with a squared length, so a point within 0.00001 m of the world origin counts as no
// cover point.
constexpr float coverPointEpsilon = 1e-10f;

// A ray along `forward` from `origin`, `length` long, on the default layers; a missing origin
// finds nothing.
bool coverEdgeHit(const engine::Transform* origin, engine::Vector3 forward, float length) {
    return origin && engine::Physics::castRay(origin->position(), forward, length);
}

}  // namespace

void CoverSystemControl::onStart() {
    if (!anim) anim = find<engine::Animator>();
    AS_Script = find<AnimStates>();
    heath_Script = find<Health>();
    // Taken before the first frame, because onFrame overwrites `cvrdtector` and needs the walking
    // length to return to.
    cvrddetectordefault = cvrdtector;
    if (!CoverDetector) engine::logError("CoverSystemControl: no CoverDetector set; no cover is ever found");
}

void CoverSystemControl::TakeCover() { Cover = !Cover; }

void CoverSystemControl::SlideToCover() {
    if (anim) anim->fire("StartCover");
}

void CoverSystemControl::DonePSlidin() { doneSlidin = true; }

void CoverSystemControl::TriggerAutoCoer(bool status) {
    // A scripted entry still needs a surface: for a living player the next CoverInput clears
    // `Cover` if the forward ray misses.
    Cover = status;
    if (status) {
        startRoutine(RootMotionOffLater());
        if (anim) anim->set("CloseCCall", true);
        return;
    }
    // Makes a switch-off still waiting from an earlier entry stale. If the count was 0 at an entry
    // and the exit comes 1 s later, the routine wakes at 2 s, finds 1 instead of 0 and leaves root
    // motion on.
    ++scriptedExits_;
    GetOutOfCover();
    exitedFromCover = false;
    callLater("ExitedFromCover", coverExitTime);
    startRoutine(RootMotionOnNextFrame());
}

void CoverSystemControl::GetOutOfCover() {
    if (anim) anim->fire("ExitCover");
}

void CoverSystemControl::ExitedFromCover() { exitedFromCover = true; }

engine::Routine CoverSystemControl::EnableCoverMode() { co_await engine::nextFrame(); }

// Unless the player has been taken out of cover meanwhile: the exit has switched it back on.
engine::Routine CoverSystemControl::RootMotionOffLater() {
    const int exits = scriptedExits_;
    co_await engine::waitSeconds(autoCoverRootMotionDelay);
    if (anim && exits == scriptedExits_) anim->setRootMotion(false);
}

engine::Routine CoverSystemControl::RootMotionOnNextFrame() {
    co_await engine::nextFrame();
    if (anim) anim->setRootMotion(true);
}

bool CoverSystemControl::IsSniperLevel() const {
    const MenueSelectionStats* stats = menueStats.get();
    // Without stats or a selected level the answer is false, so cover works as on an ordinary
    // level.
    const LevelDataFile* level = stats ? stats->selectedLevel.get() : nullptr;
    return level && level->isSniperMode;
}

// ------------------------------------------------------------------------------------ each frame

void CoverSystemControl::onFrame() {
    if (IsSniperLevel()) return;

    // A missing Health counts as alive. A dead player's cover is cleared before `InCover` is
    // written, so AnimStates learns of it in the same frame.
    if (!heath_Script || heath_Script->alive)
        CoverInput();
    else
        Cover = false;

    if (AS_Script) AS_Script->InCover = Cover;

    // True on every frame spent out of cover, not just the one in which it ends.
    bool leftCover = false;
    if (!Cover) {
        CoverFull = false;
        CoverOutLeft = false;
        CoverOutRight = false;
        leftCover = true;
    } else {
        if (anim && anim->getFloat("ParkourState") > parkourLeavesCover) Cover = false;  // a vault or climb
        if (AS_Script && AS_Script->Sprint && AS_Script->Speed < 0.0f) Cover = false;    // sprinting backwards
        EdgeProbes();
        // The latch keeps "StartCover" to one firing per cover; it opens again only once cover has
        // been left.
        if (Cover && !CoverDhukse) {
            CoverDhukse = true;
            SlideToCover();
        }
        if (!Cover) leftCover = true;
    }
    if (leftCover) CoverDhukse = false;

    const bool sprintingAtCover = AS_Script && AS_Script->Speed > 0.0f && AS_Script->Sprint && !doneSlidin;
    cvrdtector = sprintingAtCover ? cvrdtectorSprint : cvrddetectordefault;

    // The order matters: a press that leaves cover near the wall can set `CloseCall` too, and the
    // reset must win or the next sprint would keep the short probe.
    if (CloseCall) doneSlidin = true;
    if (leftCover) doneSlidin = false;

    if (anim) anim->set("CoverFull", CoverFull);
}

void CoverSystemControl::CoverInput() {
    // Runs before the cast, so the foot is matched to the previous frame's hit point.
    SlideMatching();

    const engine::QueryOptions castOn{CastLayer, engine::TriggerOption::Global};
    const bool found =
        CoverDetector && engine::Physics::castRay(CoverDetector->position(), transform().forward(), Coverhit, cvrdtector, castOn);
    if (!found) {
        // Emptying the hit also stops SlideMatching from aiming the foot at an old point.
        Coverhit = {};
        CloseCall = false;
        Cover = false;  // the surface is gone: so is the cover
    } else if (engine::Input::buttonPressed("TakeCover")) {
        // Measured from the body's own position, height included: 1.4 m from the wall with the hit
        // 0.9 m up gives about 1.66 m, within the default 2 m.
        CloseCall = engine::Vector3::distance(transform().position(), Coverhit.point) <= cvrdCloseDist;
        Cover = !Cover;
    }
    if (Cover) FaceSurface();
}

void CoverSystemControl::FaceSurface() {
    if (AS_Script && AS_Script->Aiming) return;
    engine::Transform& body = transform();
    // The normal points out of the surface, so its negative looks into it. At 60 frames a second
    // each step covers 8/60, about 13% of the remaining turn.
    const engine::Quaternion facing = engine::Quaternion::lookRotation(-Coverhit.normal, body.up());
    body.setRotation(engine::Quaternion::lerp(body.rotation(), facing, engine::frameTime() * coverFacingSpeed));
}

void CoverSystemControl::EdgeProbes() {
    if (!Cover) {
        CoverOutLeft = false;
        CoverOutRight = false;
        return;
    }
    const engine::Vector3 forward = transform().forward();
    // The upper ray must hit for full height, while a side ray must miss for an open edge. A
    // missing detector therefore reads as not full height, or as an open edge.
    CoverFull = coverEdgeHit(CoverDetectorUp.get(), forward, cvrdCloseDist);
    CoverOutLeft = !coverEdgeHit(CoverDetectorLeft.get(), forward, cvrdCloseDist);
    CoverOutRight = !coverEdgeHit(CoverDetectorRight.get(), forward, cvrdCloseDist);
}

// While a slide into cover plays, its right foot is matched to the cover point, position only.
// A rig without a humanoid bone map has no foot to match.
void CoverSystemControl::SlideMatching() {
    if (!anim || anim->inTransition(0)) return;
    stateInfo = anim->currentState(0);
    if (!stateInfo.isName("SlideRHS") && !stateInfo.isName("SlideLHS")) return;
    if (Coverhit.point.sqrMagnitude() < coverPointEpsilon || !anim->isHuman()) return;
    // Once matching, or past its window, the match stands as it is.
    if (anim->isAligning() || stateInfo.normalizedTime >= m_CoverMatchTargetStop) return;
    // The rotation weight is 0, so the identity rotation has no effect. In a 0.6 s clip the window
    // runs from 0.03 s to 0.3 s.
    anim->alignPart(Coverhit.point, engine::Quaternion::identity(), engine::HumanBone::RightFoot, {1.0f, 1.0f, 1.0f},
                    0.0f, m_CoverMatchTargetStart, m_CoverMatchTargetStop);
}
