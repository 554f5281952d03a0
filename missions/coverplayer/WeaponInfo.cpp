#include "missions/coverplayer/WeaponInfo.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "frontend/selection/LevelSelectionController.h"
#include "hud/GamePlayUIController.h"
#include "missions/LevelWeaponType.h"
#include "missions/coverenemies/AIAnimStates.h"
#include "missions/coverenemies/AIGUI.h"
#include "missions/coverplayer/AnimStates.h"
#include "missions/coverplayer/Health.h"
#include "missions/coverplayer/Hitmark.h"
#include "missions/coverplayer/IKControl.h"
#include "missions/coverplayer/InputControl.h"
#include "missions/coverplayer/WeaponControl.h"

// The reload operations are also reached by name: the delayed calls, the HUD's reload button and
// the level setups' bindings.
ENGINE_METHODS(WeaponInfo, ReloadFunction, Reload, DelayedReloadEndEvents, Restock, BulletSpray, RotateMiniGunBarrel)
// Every reference a template may point inside itself (clones remap these) and the numbers the
// level setups and weapon models write; the hubs taken at start are left out.
ENGINE_FIELDS(WeaponInfo, LeftHand_R, RightHand_R, LeftHand_L, RightHand_L, GunUser, Damage, realisticBulletTransform,
              bulletspawn, BulletSpawner, AmmoLeft, Totalammo, megazine, miniGinLoopSound, miniGunIntroSound,
              miniGunOutroSound, miniGunBarrel, barrelRotateSpeed, speed, Setreload, reloadDelay, currentReloadDelay,
              nextFire, fireRate, recoilAmount, recoilRecoverTime, currentRecoilZPos, currentRecoilZPosV, MaxSpray,
              XRotation, YRotation, crosshairPoint, last_PersonAimed, onWeaponReloadEvent, onWeaponReloadEnd)
// After the weapon hub, so the shot that empties the magazine counts towards its reload that frame.
ENGINE_EXECUTION_ORDER(WeaponInfo, -10)

namespace {

using Kind = Enums::WeaponTypeCast;

constexpr float barrelTopSpeed = 20.0f;
constexpr float barrelSpinDownShare = 7.0f;
constexpr float busyAnimation = 0.05f;      // "BZWep" from here on: no automatic reload
constexpr float reloadSeconds = 1.5f;       // from the start to the full magazine
constexpr float reloadEndSeconds = 1.0f;    // from the full magazine to the end events
constexpr float sniperReloadEndSeconds = 0.6f;
constexpr int restockedMagazines = 7;
constexpr float navMeshEnemySpray = 5.0f;
constexpr float aimRayStart = 3.0f;         // metres ahead of the camera: past the player's own body
constexpr float aimPointOnMiss = 100.0f;    // metres along the ray when it meets nothing

// The gun kind of the level the hand-over holds: no hand-over or no level gives the rifle's rules,
// with one warning per scene.
Kind LevelKind() {
    const LevelSelectionController* handOver = LevelSelectionController::instance.get();
    return LevelWeaponType(handOver ? handOver->menuestats : engine::AssetRef<MenueSelectionStats>());
}

}  // namespace

// ------------------------------------------------------------------------------------ start

void WeaponInfo::onStart() {
    if (GunUser) {
        WeaponControlComponent = GunUser->find<WeaponControl>();
        InputControlComponent = GunUser->find<InputControl>();
        AnimatorComponent = GunUser->find<engine::Animator>();
        AnimationStatesComponent = GunUser->find<AnimStates>();
    }
    ShowAmmo();
}

// ------------------------------------------------------------------------------------ each frame

void WeaponInfo::onFrame() {
    if (!InputControlComponent || !GunUser || !IsCurrent()) return;
    if (bulletspawn) bulletspawn->setLocalRotation(engine::Quaternion::fromEuler(XRotation, YRotation, 0.0f));

    bool reloadWanted = false;
    if (AmmoLeft > 0) {
        Setreload = true;
        reloadWanted = megazine >= 1 && engine::Input::buttonPressed("Reload");
    } else {
        reloadWanted = megazine > 0;
    }
    if (!reloadWanted) return;

    // An empty magazine counts every frame; a press of the reload control counts its one frame.
    if (currentReloadDelay <= reloadDelay) {
        currentReloadDelay += engine::frameTime();
        return;
    }
    currentReloadDelay = 0.0f;
    const float busy = AnimatorComponent ? AnimatorComponent->getFloat("BZWep") : 0.0f;
    if (AmmoLeft == Totalammo || busy >= busyAnimation || !Setreload) return;

    BeginReload();
    onWeaponReloadEvent.raise();
    ShowFireButton(false);
    if (AnimationStatesComponent) {
        AnimationStatesComponent->allowFire = false;
        AnimationStatesComponent->Aggressive = true;
    }
    engine::logInfo([this] { return engine::format("ReloadDelay{0}  {1}", currentReloadDelay, reloadDelay); });
}

bool WeaponInfo::IsCurrent() const {
    return WeaponControlComponent && WeaponControlComponent->CurrentGun.get() == &object();
}

// ------------------------------------------------------------------------------------ reload

// What both reload roads share: the mounted gun lets go with the right hand, the user's animator
// plays the reload, and the magazine is refilled 1.5 s later.
void WeaponInfo::BeginReload() {
    if (LevelKind() == Kind::MachineGun) ReleaseRightHand(true);
    if (AnimatorComponent) AnimatorComponent->fire("Reload");
    Setreload = false;
    callLater("Reload", reloadSeconds);
}

void WeaponInfo::ReloadFunction() {
    // A reload already under way would spend another spare magazine for the same refill.
    if (isPending("Reload")) return;
    if (AmmoLeft >= Totalammo) return;
    onWeaponReloadEvent.raise();
    engine::logInfo("Weapon Reloading");
    BeginReload();
    if (AnimationStatesComponent) {
        AnimationStatesComponent->allowFire = false;
        AnimationStatesComponent->Aggressive = true;
    }
}

void WeaponInfo::Reload() {
    engine::logInfo("Reloading");
    AmmoLeft = Totalammo;
    megazine -= 1;
    if (AnimationStatesComponent && !CarriedByNavMeshEnemy()) AnimationStatesComponent->allowFire = true;
    callLater("DelayedReloadEndEvents", LevelKind() == Kind::Sniper ? sniperReloadEndSeconds : reloadEndSeconds);
    ShowAmmo();
}

void WeaponInfo::DelayedReloadEndEvents() {
    const Kind kind = LevelKind();
    if (kind != Kind::Sniper) ShowFireButton(true);
    onWeaponReloadEnd.raise();
    if (kind == Kind::MachineGun) ReleaseRightHand(false);
}

void WeaponInfo::Restock() { megazine = restockedMagazines; }

// The mounted gun's reload takes the right hand off the gun, lowers the rifle pose and the forced
// aim; its end puts them back.
void WeaponInfo::ReleaseRightHand(bool released) {
    if (!GunUser) return;
    if (IKControl* ik = GunUser->find<IKControl>()) ik->ikRightHandActive = !released;
    if (AnimatorComponent) AnimatorComponent->set("RIFLE", !released);
    if (InputControlComponent) InputControlComponent->Customaim = !released;
}

// Only the cover player's own guns speak to the HUD: an enemy's gun would overwrite its numbers.
bool WeaponInfo::CarriedByCoverPlayer() const { return bool(WeaponControlComponent); }

bool WeaponInfo::CarriedByNavMeshEnemy() const { return GunUser && GunUser->find<AIAnimStates>(); }

void WeaponInfo::ShowAmmo() const {
    if (!CarriedByCoverPlayer()) return;
    if (GamePlayUIController* hud = GamePlayUIController::instance.get()) hud->UpdateAmmoTxt(AmmoLeft, Totalammo * megazine);
}

void WeaponInfo::ShowFireButton(bool shown) const {
    if (GamePlayUIController* hud = GamePlayUIController::instance.get()) hud->ShowFireButton(shown);
}

// ------------------------------------------------------------------------------------ spray and barrel

void WeaponInfo::BulletSpray() {
    const float u = engine::Random::value();
    const float w = engine::Random::value();
    const float spray = CarriedByNavMeshEnemy() ? MaxSpray * navMeshEnemySpray : MaxSpray;
    XRotation += (u - 0.5f) * spray;
    YRotation += (w - 0.5f) * spray;
}

void WeaponInfo::RotateMiniGunBarrel(bool isFiring) {
    const float step = engine::frameTime() * barrelRotateSpeed;
    speed = std::clamp(isFiring ? speed + step : speed - step / barrelSpinDownShare, 0.0f, barrelTopSpeed);
    if (miniGunBarrel) miniGunBarrel->rotate(engine::Vector3::forward(), speed);
}

// ------------------------------------------------------------------------------------ aim point

// The point under the screen centre: a ray from just ahead of the main camera. A character's body
// (other than the user's own) takes the aim and switches on its floating label; the user's own
// body leaves the aim where it was.
void WeaponInfo::onPhysicsStep() {
    if (!GunUser || !InputControlComponent) return;
    const engine::Camera* camera = InputControlComponent->Mcamera.get();
    if (!camera || !BulletSpawner) return;
    const engine::Transform& view = camera->transform();
    const engine::Vector3 forward = view.forward();
    const engine::Vector3 origin = view.position() + forward * aimRayStart;

    engine::Hit hit;
    if (!engine::Physics::castRay(origin, forward, hit)) {
        crosshairPoint = origin + forward * aimPointOnMiss;
    } else {
        const Hitmark* mark = hit.collider ? hit.collider->object().find<Hitmark>() : nullptr;
        engine::SceneObject* character = mark && mark->HealthScript ? &mark->HealthScript->object() : nullptr;
        if (character && character != GunUser.get()) {
            crosshairPoint = hit.point;
            if (AIGUI* label = character->find<AIGUI>()) {
                last_PersonAimed = character;
                label->TurnONGUI = true;
            }
            AimSpawner();
            return;
        }
        if (!character) crosshairPoint = hit.point;
    }
    SwitchOffLabel();
    AimSpawner();
}

void WeaponInfo::SwitchOffLabel() const {
    if (!last_PersonAimed) return;
    if (AIGUI* label = last_PersonAimed->find<AIGUI>()) label->TurnONGUI = false;
}

void WeaponInfo::AimSpawner() const {
    if (BulletSpawner) BulletSpawner->lookAt(crosshairPoint);
}
