#include "missions/coverplayer/InputControl.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/math/quaternion.h"
#include "engine/render/camera.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "missions/coverplayer/AnimStates.h"
#include "missions/coverplayer/CoverSystemControl.h"
#include "missions/coverplayer/GlobalVars.h"
#include "missions/coverplayer/Health.h"
#include "missions/coverplayer/IKControl.h"
#include "missions/coverplayer/LadderControl.h"
#include "missions/coverplayer/MoveToLocation.h"
#include "missions/coverplayer/WeaponControl.h"
#include "missions/coverplayer/WeaponInfo.h"
#include "missions/killcam/GameEffectsController.h"

ENGINE_METHODS(InputControl, AimState, CharacterLook, UnAgresive)
ENGINE_FIELDS(InputControl, onZoomInEvents, onZoomOutEvents, AssignInput, MoveCustom_Script, AS_Script, Weap_Script,
              Cover_Script, anim, Health_Script, IK_Script, Ladder_Script, cam, Mcamera, v, H, turn, Sprint, aim,
              Customaim, fire, melee, leftfree, Rightfree)
ENGINE_EXECUTION_ORDER(InputControl, -100)

namespace {

using engine::Input;

constexpr float runModeFactor = 2.0f;
constexpr float stanceSeconds = 15.0f;
constexpr float aimingLookSpeed = 30.0f;
constexpr float lookSpeedDefault = 10.0f;
constexpr int rifleSlot = 1;

}  // namespace

void InputControl::onStart() {
    AS_Script = find<AnimStates>();
    Weap_Script = find<WeaponControl>();
    anim = find<engine::Animator>();
    Cover_Script = find<CoverSystemControl>();
    Health_Script = find<Health>();
    IK_Script = find<IKControl>();
    Ladder_Script = find<LadderControl>();
    if (const GlobalVars* vars = find<GlobalVars>()) {
        cam = vars->cam;
        Mcamera = vars->Mcamera;
    }
    if (!AS_Script) engine::logError("InputControl: the player has no AnimStates; input is not read");
}

void InputControl::AimState(bool val) { Customaim = val; }

void InputControl::UnAgresive() {
    if (AS_Script) AS_Script->Aggressive = false;
}

// ------------------------------------------------------------------------------------ each frame

void InputControl::onFrame() {
    if (!AS_Script) return;
    AnimStates& states = *AS_Script;

    if (Health_Script && !Health_Script->alive) {
        states.Sprint = false;
        states.Speed = 0.0f;
        states.Direction = 0.0f;
        states.Turn = 0.0f;
        states.Aiming = false;
        states.Firing = false;
        states.Fighting = false;
        // A dead player neither fires nor strikes; aiming stays as it was, so a sniper's aim
        // survives a respawn.
        fire = false;
        melee = false;
        return;
    }

    ReadInput();
    if (!AssignInput) return;

    if ((v != 0.0f || H != 0.0f) && !states.InCover && AnimatorFloat("ParkourState") == 0.0f) CharacterLook();
    if (aim) CharacterLook();

    if (MoveCustom_Script && MoveCustom_Script->movingToLocatoin)
        v = 1.0f;  // the scripted walk drives the speed itself
    else
        states.Speed = v;
    states.Direction = H;
    states.Sprint = Sprint;
    states.Turn = turn;

    // No aiming while the hands are off the gun, as during a reload.
    const bool handsOnGun = !IK_Script || IK_Script->ikActive;
    states.Aiming = Weap_Script && Weap_Script->reloadCancelsZoom && aim ? handsOnGun : aim;
    states.Firing = fire;
    states.Fighting = melee;

    const bool inCover = Cover_Script && Cover_Script->Cover;
    leftfree = inCover && Cover_Script->CoverOutLeft;
    Rightfree = inCover && Cover_Script->CoverOutRight;
}

// The names read are the content's (content/input.json and the touch rig): a missing one is the
// input layer's error, once, and reads as 0 or released.
void InputControl::ReadInput() {
    AnimStates& states = *AS_Script;
    const bool parkourIdle = AnimatorFloat("ParkourState") == 0.0f;
    const bool walkingScripted = MoveCustom_Script && MoveCustom_Script->movingToLocatoin;

    turn = Input::axis("Mouse X");
    v = Input::axis("Vertical") * (states.ToggleRun ? runModeFactor : 1.0f);
    H = ReadSideways(states.ToggleRun);

    if (Input::button("Sprint") || walkingScripted) {
        states.Aggressive = false;
        Sprint = true;
    } else {
        Sprint = false;
    }

    if (Input::buttonPressed("Jump") && parkourIdle) {
        if (anim) anim->fire("Roll");
        if (Cover_Script) Cover_Script->Cover = false;
    }

    if (Input::button("Melee")) {
        states.Aggressive = false;
        melee = true;
        CharacterLook();
        if (Weap_Script && Weap_Script->CurrentSlot == rifleSlot) Weap_Script->SwitchWeapon(-1);
    } else {
        melee = false;
    }

    if (Input::buttonPressed("ToggleMovement")) states.ToggleRun = !states.ToggleRun;

    if (states.Aggressive) {
        ScheduleStanceEnd();
    } else {
        cancelCalls();
        stanceCallPending = false;
    }

    if (Input::button("Fire2") && parkourIdle)
        aim = true;
    else if (!IsSniperLevel() && !Customaim)
        aim = false;

    const bool inCover = Cover_Script && Cover_Script->Cover;
    const bool onLadder = Ladder_Script && Ladder_Script->isClimbing;
    if (Input::key(engine::Key::T) && !aim) {
        if (!onLadder && !inCover) {
            states.Taunting = true;
            if (Weap_Script && Weap_Script->CurrentSlot == rifleSlot) Weap_Script->SwitchWeapon(-1);
        }
    } else {
        states.Taunting = false;
    }

    PlaceScopeCamera();

    if (Input::button("Fire1") && parkourIdle) {
        states.Aggressive = true;
        fire = aim || states.InCover;  // without aiming only from cover, as blind fire
    } else {
        fire = false;
    }
    if (aim) return;

    if (AnimatorFloat("BZWep") != 0.0f) return;  // a weapon change or another busy action plays
    const float scroll = Input::axis("Mouse ScrollWheel");
    if (Weap_Script) {
        if (Input::buttonPressed("NextWeapon") || scroll > 0.0f) Weap_Script->SwitchWeapon(1);
        if (scroll < 0.0f) Weap_Script->SwitchWeapon(-1);
    }
}

// In cover the open edge decides which input moves the player along the cover: only the left
// edge open reads "CoverRight", only the right one "CoverLeft"; with both open the last value
// stays. Run mode doubles a value read this frame, never the kept one.
float InputControl::ReadSideways(bool runMode) {
    const float factor = runMode ? runModeFactor : 1.0f;
    const bool inCover = Cover_Script && Cover_Script->Cover;
    if (!inCover || (!leftfree && !Rightfree)) return Input::axis("Horizontal") * factor;
    if (leftfree && !Rightfree) return Input::axis("CoverRight") * factor;
    if (Rightfree && !leftfree) return Input::axis("CoverLeft") * factor;
    return H;
}

// One call per frame that finds the stance on; the pile is kept on purpose (the stance ends 15 s
// after the first such frame). A frame at the same scaled time as the last call adds none.
void InputControl::ScheduleStanceEnd() {
    const float now = engine::time();
    if (stanceCallPending && stanceCallTime == now) return;
    callLater("UnAgresive", stanceSeconds);
    stanceCallPending = true;
    stanceCallTime = now;
}

void InputControl::PlaceScopeCamera() {
    if (!Mcamera) return;
    engine::Transform& camera = Mcamera->transform();
    if (!AS_Script->Scoped) {
        camera.setLocalPosition(engine::Vector3::zero());
        return;
    }
    if (!Weap_Script || !Weap_Script->CurrentGun) return;
    const WeaponInfo* gun = Weap_Script->CurrentGun->find<WeaponInfo>();
    if (gun && gun->bulletspawn) camera.setPosition(gun->bulletspawn->position());
}

void InputControl::CharacterLook() {
    if (anim && anim->getBool("Slide")) return;
    if (!Mcamera) return;
    other.lookSpeed = aim ? aimingLookSpeed : lookSpeedDefault;

    const engine::Transform& camera = Mcamera->transform();
    const engine::Transform& pivot = camera.parent() ? *camera.parent() : camera;
    const engine::Vector3 aimPoint = pivot.position() + pivot.forward() * other.lookDistance;

    // The look rotation reduced to its yaw by dropping x and z, not renormalised: the blend
    // below normalises.
    engine::Quaternion yaw = engine::Quaternion::lookRotation(aimPoint - transform().position());
    yaw.x = 0.0f;
    yaw.z = 0.0f;
    transform().setRotation(
        engine::Quaternion::lerp(transform().rotation(), yaw, engine::frameTime() * other.lookSpeed));
}

bool InputControl::IsSniperLevel() const {
    const MenueSelectionStats* stats = menueStats.get();
    const LevelDataFile* level = stats ? stats->selectedLevel.get() : nullptr;
    return level && level->isSniperMode;
}

float InputControl::AnimatorFloat(const char* name) const { return anim ? anim->getFloat(name) : 0.0f; }

// ------------------------------------------------------------------------------------ zoom events

void InputControl::onLateFrame() {
    if (GameEffectsController::isPlayingFinalBullet) return;
    auto raise = [](auto& list, auto... status) {
        if (list.persistentCount() > 0 || list.listenerCount() > 0) list.raise(status...);
    };
    if (aim) {
        raise(onZoomInEvents);
        raise(onZoomedInOutDelegateEvents, true);
    } else {
        raise(onZoomedInOutDelegateEvents, false);
        raise(onZoomOutEvents);
    }
}
