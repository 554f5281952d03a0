/*
 * Chooses which weapon object the player holds and carries out the change. Input in onFrame,
 * delayed calls and public requests lead to a slot index in weaponOrder, and the coroutine
 * SelectWeapon checks that slot, lowers the old weapon, activates the new one and hands it to the
 * sights, player and camera. currentWeapon and CurrentWeaponBehaviorComponent change only after
 * its first wait, while switchTime blocks further input in the meantime. A grenade throw or
 * preview keeps the slot to return to in prevWepToGrenIndex. onStart must number the slots before
 * it reads the grenade's weaponNumber.
 */
#include "player/PlayerWeapons.h"

#include <algorithm>
#include <limits>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/data/prefs.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/ui/graphics.h"
#include "frontend/GameUtils.h"
#include "hud/GamePlayUIController.h"
#include "hud/GameplayTutorialManager.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControlFPS.h"
#include "player/Ironsights.h"
#include "player/PlayerCameraControl.h"
#include "player/PlayerCharacter.h"
#include "player/WeaponBehavior.h"
#include "services/ads/AdsHandler.h"

ENGINE_EXECUTION_ORDER(PlayerWeapons, -20)
ENGINE_METHODS(PlayerWeapons, UpgradeGrenadesQuantity, CustomGrenadeThrow, AddAmmo, RefilDefaultWeaponAmmo,
               DoubleDamage, DoubleAmmo, GiveAllWeaponsAndAmmo, DropWeapon, UpdateTotalWeapons, SecondryWeapon,
               SelectKnife, SelectRifleTest, SelectSniperTest, SelectPrimayWeapon, SelectPreviousWeapon,
               DelayedSelectPrimaryWeapon, DelayedSelectPreviousWeapon, UpdateGrenadesTxt, UpdateGrenadeAmmo,
               SHowNoGrenadePanel, ShowLowAmmoMsg, DisplayGrenadeSwitch)
ENGINE_FIELDS(PlayerWeapons, backupWeapon, maxWeapons, currentWeapon, switching, noGrenadePanel, lowAmmoMsg,
              buttonAmmoRefill, WeaponIconPng, doGiveRewardWeapon, weaponOrder, grenadeOrder,
              CurrentWeaponBehaviorComponent, GrenadeWeaponBehaviorComponent, playerCharacterComponent, aSource,
              aSources, playerObj, cameraObj, InputComponent, FPSWalkerComponent, FPSPlayerComponent,
              IronsightsComponent, CameraControlComponent, CameraAnimatorComponent, WeaponObjAnimatorComponent,
              CurWeaponObjAnimatorComponent, shellParentTime, shellDzParentTime, shellBtParentTime)

namespace {
const char* boolText(bool b) { return b ? "True" : "False"; }

// The stored grenade count; a negative count (a damaged store) reads as none.
int storedGrenades() { return std::max(engine::Prefs::getInt("grenades", 0), 0); }

// Callers widen to long long before they add or multiply, so the overflow never happens in int. A
// reserve of 2147483647 plus 30 stays at 2147483647.
int saturated(long long value) {
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Weapon number 2 is the knife, which shows no icon of its own.
constexpr int knifeIndex = 2;
constexpr int rifleTestIndex = 5;

// Takes null, so a failed animator lookup can be passed straight in.
void fire(engine::Animator* animator, const char* trigger) {
    if (animator) animator->fire(trigger);
}

// Finds the animator on the weapon's own object. It is looked up separately from
// WeaponAnimatorComponent, which receives the "Neutral" trigger elsewhere.
engine::Animator* objectAnimator(const WeaponBehavior* weapon) {
    return weapon ? weapon->object().find<engine::Animator>() : nullptr;
}
}  // namespace

// Gives null for a negative or too large index, an empty slot, or an object without a
// WeaponBehavior. Callers rely on this single null check instead of testing the range themselves.
WeaponBehavior* PlayerWeapons::weaponAt(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= weaponOrder.size()) return nullptr;
    const engine::Ref<engine::SceneObject>& o = weaponOrder[static_cast<size_t>(index)];
    return o ? o->find<WeaponBehavior>() : nullptr;
}

// Without a player component the answer is "alive", so a rig without one keeps normal weapon
// handling.
bool PlayerWeapons::playerDead() const { return FPSPlayerComponent && FPSPlayerComponent->IsDead(); }

bool PlayerWeapons::cameraRotating() const { return CameraControlComponent && CameraControlComponent->rotating; }

// The main camera's control names the player; the player object carries input, movement, the
// player and the sights. A rig without that camera falls back to the scene's player.
void PlayerWeapons::takeLinks() {
    engine::Camera* main = engine::Camera::main();
    PlayerCameraControl* control = main ? main->find<PlayerCameraControl>() : nullptr;
    if (!control) control = engine::findFirstOfType<PlayerCameraControl>();
    if (control) {
        CameraControlComponent = *control;
        mainCameraTransform = control->transform();
        // The camera object is the parent of the control. A control at the root of the scene
        // leaves cameraObj as it was.
        if (engine::Transform* parent = control->transform().parent()) cameraObj = parent->object();
        playerObj = control->playerObj;
    } else if (main) {
        mainCameraTransform = main->transform();
    }
    // The player instance is used only when the control named no player object; a player already
    // linked is kept.
    if (!playerObj && FPSPlayer::instance) playerObj = FPSPlayer::instance->object();
    if (engine::SceneObject* player = playerObj.get()) {
        InputComponent = player->find<InputControlFPS>();
        FPSWalkerComponent = player->find<FPSRigidBodyWalker>();
        FPSPlayerComponent = player->find<FPSPlayer>();
        IronsightsComponent = player->find<Ironsights>();
        // A body model that is already linked wins over the search.
        if (!playerCharacterComponent) playerCharacterComponent = player->findInChildren<PlayerCharacter>(true);
    }
}

void PlayerWeapons::onStart() {
    // GetSelectedWeaponIndex falls back to backupWeapon itself, so an unknown menu choice and
    // missing menu data end at the same slot.
    firstWeapon = menueStats ? GetSelectedWeaponIndex(menueStats->selectedGun) : backupWeapon;
    takeLinks();
    CurrentWeaponBehaviorComponent = weaponAt(firstWeapon);
    std::vector<WeaponBehavior*> found;
    object().findAllInChildren(found, true);
    weaponBehaviors.assign(found.begin(), found.end());
    std::vector<engine::AudioSource*> own;
    // The holder's own sources are listed before the new one is added below. When there is no
    // player object the new source lands on this same object, and listing later could let it into
    // aSources, where index 1 has a fixed use.
    object().findAll<engine::AudioSource>(own);
    aSources.assign(own.begin(), own.end());
    engine::SceneObject& soundHost = playerObj ? *playerObj : object();
    aSource = soundHost.add<engine::AudioSource>();
    aSource->playOnEnable = false;
    // Zero blend makes the switch sound play without position, equally loud wherever the listener
    // stands.
    aSource->spatialBlend = 0.0f;
    for (size_t i = 0; i < weaponOrder.size(); ++i) {
        if (WeaponBehavior* w = weaponAt(static_cast<int>(i))) {
            // From here on weaponNumber equals the slot index, which the grenade code depends on
            // when it passes weaponNumber to SelectWeapon. defaultAmmo is also taken here, before
            // the stored grenade count replaces the grenade's ammo below.
            w->weaponNumber = static_cast<int>(i);
            w->defaultAmmo = w->ammo;
        }
    }
    currentGrenade = 0;
    GrenadeWeaponBehaviorComponent = nullptr;
    if (!grenadeOrder.empty() && grenadeOrder.front())
        GrenadeWeaponBehaviorComponent = grenadeOrder.front()->find<WeaponBehavior>();
    // Read only after the numbering loop; earlier, weaponNumber would not yet match the slot.
    if (GrenadeWeaponBehaviorComponent) grenadeWeapon = GrenadeWeaponBehaviorComponent->weaponNumber;

    // A HUD that appears after this start missed the earlier updates, so it gets the current
    // counts on arrival.
    GamePlayUIController::onLateArrival.add(*this, &PlayerWeapons::showOnLateHud);
    WeaponBehavior* first = weaponAt(firstWeapon);
    // Slot 0 stands in while the first weapon is not owned yet. The delayed call below then grants
    // that weapon and selects it.
    startSwitch(first && first->haveWeapon ? firstWeapon : 0);
    if (WeaponBehavior* backup = weaponAt(backupWeapon)) {
        // The sidearm must be taken out of the count before UpdateTotalWeapons runs, because a
        // total of zero is what tells DropWeapon to fall back to it.
        backup->droppable = false;
        backup->addsToTotalWeaps = false;
    }
    UpdateTotalWeapons();
    GameUtils::weaponStreakAcitve = false;
    callLater("DelayedSelectPrimaryWeapon", 0.5f);

    defaultGrenadesQuantity = storedGrenades();
    if (GrenadeWeaponBehaviorComponent) {
        // A grenade weapon keeps its whole supply in ammo and starts with nothing loaded.
        // SelectWeapon treats it as used up only when both numbers are zero.
        GrenadeWeaponBehaviorComponent->bulletsLeft = 0;
        GrenadeWeaponBehaviorComponent->ammo = defaultGrenadesQuantity;
    }
    engine::logInfo("GrenadeWeaponBehaviorComponent == " + std::to_string(defaultGrenadesQuantity));
    engine::logInfo("defaultGrenadesQuantity == " + std::to_string(defaultGrenadesQuantity));
    callLater("UpdateGrenadesTxt", 3.0f);
}

void PlayerWeapons::onFrame() {
    const float now = engine::time();
    // 1. A pending view toggle settles the weapon instead of switching.
    const bool toggled = cameraToggleState;
    // The flag was copied into toggled first, since this call clears it. The copy keeps weapon
    // input shut for the rest of the frame.
    if (toggled) endCameraToggle();
    // 2. The thrown grenade hands back to the weapon before it.
    if (grenadeThrownState) {
        engine::logError(std::to_string(prevWepToGrenIndex));
        callLater("DelayedSelectPreviousWeapon", 0.2f);
        // pullGrenadeState has to be down before the delayed call fires, as SelectWeapon refuses
        // to switch while it is up. Clearing grenadeThrownState makes this block run once per
        // throw.
        pullGrenadeState = grenadeThrownState = offhandThrowActive = false;
    }
    // 3. Weapon input.
    FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    const InputControlFPS* in = InputComponent.get();
    const WeaponBehavior* held = CurrentWeaponBehaviorComponent.get();
    // A firing weapon blocks input, but not after death, so that the drop handling below is still
    // reached.
    const bool weaponBusy = held && held->shooting && !playerDead();
    // Input counts only from 2 seconds after the scene load, while time runs, with no switch under
    // way, no view toggle held and no object carried. A sprinting player must also be on the
    // ground. A missing walker passes the movement tests.
    if (!toggled && in && engine::timeSinceSceneLoad() > 2.0f && engine::timeScale() > 0.0f &&
        (!walker || walker->grounded || !walker->sprintActive) && !switching && !in->toggleCameraHold &&
        !(walker && walker->holdingObject) && !weaponBusy) {
        // This comes before the hold test: if it starts a preview, displayingGrenade is set at
        // once and OffhandGrenade refuses a throw in the same frame.
        if (in->selectGrenPress && !displayingGrenade) selectGrenadeType();
        if (in->grenadeHold) OffhandGrenade(false);
        if (in->grenadeHold && GrenadeWeaponBehaviorComponent && GrenadeWeaponBehaviorComponent->ammo == 0)
            SHowNoGrenadePanel();
        if (!sprintSwitching) {
            // deadDropped makes this a one-time step. It also selects the weaker throw forces in
            // DropWeapon.
            if (playerDead() && !deadDropped) {
                if (WeaponBehavior* w = CurrentWeaponBehaviorComponent.get()) {
                    w->droppable = true;
                    if (engine::Renderer* flash = w->FPmuzzleRenderer.get()) flash->setEnabled(false);
                }
                deadDropped = true;
            }
            if (engine::timeScale() > 0.0f) cycleWeapons();
            numberKeys();
        }
    }
    // 4. Timers.
    switching = now - switchTime < 0.5f;
    // The preview returns to the old weapon after 1 second, so this 2 second flag still stands
    // then and keeps the switch sound and camera move off for the return as well.
    if (displayingGrenade && now - grenDisplayTime > 2.0f) displayingGrenade = false;
    sprintSwitching = now - sprintSwitchTime < 0.44f;
    // 5. The holder's second sound holds while the game is paused.
    pauseHolderSound();
}

// Copies the camera's position after the frame's updates, so the weapons follow where the camera
// ended up. Rotation is not touched here.
void PlayerWeapons::onLateFrame() {
    if (engine::Transform* camera = mainCameraTransform.get()) transform().setPosition(camera->position());
}

void PlayerWeapons::endCameraToggle() {
    cameraToggleState = false;
    WeaponBehavior* w = CurrentWeaponBehaviorComponent.get();
    if (w) {
        fire(objectAnimator(w), "IdleForward");
        // Clears the leftover aim angles, so the weapon does not keep leaning towards a target
        // from before the view change.
        w->gunAnglesTarget = {};
        // Slot 0 is left out, and so are weapons that load more than one bullet at a time.
        if (w->bulletsToReload <= 1 && w->weaponNumber != 0)
            if (engine::Animator* a = w->WeaponAnimatorComponent.get()) a->fire("Neutral");
    }
    if (CameraControlComponent) CameraControlComponent->CameraAnglesAnim = {};
    if (engine::Animator* camera = CameraAnimatorComponent.get()) {
        camera->speed = 1.0f;
        camera->fire("CamIdle");
    }
}

// The pause is recognised by a time scale of zero, so this must run in every frame, including the
// paused ones.
void PlayerWeapons::pauseHolderSound() {
    if (aSources.size() < 2) return;
    engine::AudioSource* second = aSources[1].get();
    if (!second) return;
    if (engine::timeScale() > 0.0f) {
        // audioPaused records that the sound was halted here. Without it, a sound that had simply
        // ended or was never started would be resumed when play continues.
        if (audioPaused) {
            second->resume();
            audioPaused = false;
        }
    } else if (second->isPlaying()) {
        second->pause();
        audioPaused = true;
    }
}

// Walks the slots in a circle from the current one and returns the first that is owned and marked
// cycleSelect, or -1 if there is none. A step of -1 searches backwards. With skipSidearm the
// backup slot is passed over too.
int PlayerWeapons::searchWeapon(int step, bool skipSidearm) const {
    const int count = static_cast<int>(weaponOrder.size());
    if (count == 0) return -1;
    // Keeps the starting point inside the list even if currentWeapon is not a valid slot.
    int i = std::clamp(currentWeapon, 0, count - 1);
    for (int visited = 0; visited < count; ++visited) {
        // Adding count keeps the dividend from going negative. With 5 slots, going back from 0
        // gives (0 - 1 + 5) % 5 = 4, and going on from 4 gives (4 + 1 + 5) % 5 = 0.
        i = (i + step + count) % count;
        if (i == currentWeapon) continue;
        const WeaponBehavior* w = weaponAt(i);
        if (!w || !w->haveWeapon || !w->cycleSelect) continue;
        if (skipSidearm && i == backupWeapon) continue;
        return i;
    }
    return -1;
}

// Needs a valid InputComponent; onFrame has tested it before calling. When both directions are
// pressed, previous wins.
void PlayerWeapons::cycleWeapons() {
    const InputControlFPS& in = *InputComponent;
    const bool rotating = cameraRotating();
    const bool previous = (in.mouseWheel < 0.0f && !rotating) || in.selectPrevPress || in.xboxDpadLeftPress;
    // A pending drop acts like a press of "next" as long as another counted weapon is left. With
    // none left, DropWeapon picks the replacement itself.
    const bool next = (in.mouseWheel > 0.0f && !rotating) || in.selectNextPress || in.xboxDpadRightPress ||
                      (dropWeapon && totalWeapons > 0);
    // After a drop the search leaves out the sidearm, so the player gets one of the remaining main
    // weapons. With no hit the target stays -1 and nothing switches.
    int target = -1;
    if (previous)
        target = searchWeapon(-1, false);
    else if (next)
        target = searchWeapon(1, dropWeapon);
    if (target >= 0) startSwitch(target);
}

// Like cycleWeapons, this relies on onFrame's test of InputComponent. Ownership is not checked
// here, because SelectWeapon refuses weapons that are not owned.
void PlayerWeapons::numberKeys() {
    const InputControlFPS& in = *InputComponent;
    int chosen = -1;
    if (in.holsterPress) chosen = 0;
    const bool keys[9] = {in.selectWeap1Press, in.selectWeap2Press, in.selectWeap3Press,
                          in.selectWeap4Press, in.selectWeap5Press, in.selectWeap6Press,
                          in.selectWeap7Press, in.selectWeap8Press, in.selectWeap9Press};
    // Key 1 means slot 1, since slot 0 belongs to the holster key, which takes precedence. The
    // lowest pressed key with a slot wins: in a list of 6, key 6 would need slot 6 and is ignored.
    for (int k = 0; k < 9 && chosen < 0; ++k)
        if (keys[k] && static_cast<size_t>(k + 1) < weaponOrder.size()) chosen = k + 1;
    if (chosen >= 0 && chosen != currentWeapon && exists(chosen)) startSwitch(chosen);
}

// Moves to the next grenade type and shows it briefly in the hand. The throw itself is left to
// OffhandGrenade.
void PlayerWeapons::selectGrenadeType() {
    if (grenadeOrder.empty()) return;
    const int count = static_cast<int>(grenadeOrder.size());
    // Wraps at the end: with 3 types, place 2 is followed by (2 + 1) % 3 = 0.
    const int nextPlace = (currentGrenade + 1) % count;
    const engine::Ref<engine::SceneObject>& candidateObj = grenadeOrder[static_cast<size_t>(nextPlace)];
    const WeaponBehavior* candidate = candidateObj ? candidateObj->find<WeaponBehavior>() : nullptr;
    // Only the direct neighbour is tried. If it is not owned or is empty, the current type stays
    // and is shown again.
    if (candidate && candidate->haveWeapon && candidate->ammo > 0) currentGrenade = nextPlace;
    currentGrenade = std::clamp(currentGrenade, 0, count - 1);
    const engine::Ref<engine::SceneObject>& chosenObj = grenadeOrder[static_cast<size_t>(currentGrenade)];
    GrenadeWeaponBehaviorComponent = chosenObj ? chosenObj->find<WeaponBehavior>() : nullptr;
    WeaponBehavior* grenade = GrenadeWeaponBehaviorComponent.get();
    if (!grenade || !grenade->haveWeapon || grenade->ammo <= 0) return;
    grenadeWeapon = grenade->weaponNumber;
    // Saved before the switch starts, because SelectWeapon overwrites currentWeapon and
    // DisplayGrenadeSwitch needs the way back.
    prevWepToGrenIndex = currentWeapon;
    displayingGrenade = true;
    grenDisplayTime = engine::time();
    // The off-hand argument lets a grenade through that is not marked cycleSelect.
    startRoutine(SelectWeapon(grenadeWeapon, true, false, false));
    startRoutine("DisplayGrenadeSwitch");
}

// Ends the preview after one second. The endOffhandThrow argument makes SelectWeapon set
// switchTime back, so input opens again without the usual half second.
engine::Routine PlayerWeapons::DisplayGrenadeSwitch() {
    co_await engine::waitSeconds(1.0f);
    startRoutine(SelectWeapon(prevWepToGrenIndex, false, true, false));
}

// The one off-hand road of the grenade hold and the grenade button.
void PlayerWeapons::OffhandGrenade(bool fromButton) {
    // Refuses when the grenade is already in hand or used up, during a preview or another pull,
    // and while the camera rotates. Nothing has been changed at that point, so a refused call
    // leaves no trace.
    WeaponBehavior* grenade = GrenadeWeaponBehaviorComponent.get();
    // An unowned grenade weapon is refused here: its switch would be refused anyway, while the
    // pull flag and the spent grenade would stay.
    if (!grenade || !grenade->haveWeapon || grenade == CurrentWeaponBehaviorComponent.get() || grenade->ammo <= 0 ||
        displayingGrenade || pullGrenadeState || cameraRotating())
        return;
    GameplayTutorialManager::MarkUsed("Tutorial_Grenade_Used");
    if (WeaponBehavior* held = CurrentWeaponBehaviorComponent.get()) held->CancelWeaponPull(false);
    if (fromButton) {
        engine::logError("Grenade Thrown via Custom Button");
    } else {
        engine::logError("Grenade Thrown");
        engine::logError("Grenade input");
    }
    // Holds off SelectSniperTest until onFrame has handled the thrown grenade.
    offhandThrowActive = true;
    prevWepToGrenIndex = currentWeapon;
    // The routine is started before pullGrenadeState goes up. The other way round, SelectWeapon
    // would see the flag and refuse the grenade's own switch.
    startRoutine(SelectWeapon(grenadeWeapon, true, false, false));
    pullGrenadeState = true;
    grenadeThrownState = false;
    // The saved count drops at the pull, not at the release, and stops at 0. The weapon's own ammo
    // is not changed in this method.
    const int stored = std::max(storedGrenades() - 1, 0);
    engine::Prefs::setInt("grenades", stored);
    if (!fromButton) {
        engine::logInfo("Current Grenades in Vallet == " + std::to_string(stored));
        engine::logInfo("GrenadeWeaponBehaviorComponent.ammo == " + std::to_string(grenade->ammo));
    }
    // The HUD reads the weapon's ammo 2 seconds later instead of the saved count written above.
    callLater("UpdateGrenadeAmmo", 2.0f);
}

// Called from outside the frame's input handling, so none of onFrame's conditions apply here, only
// the ones in OffhandGrenade.
void PlayerWeapons::CustomGrenadeThrow() { OffhandGrenade(true); }

// Runs in three stages: check and lower the old weapon, wait 0.2 seconds and exchange the objects,
// then wait 0.1 seconds and refresh body, HUD and icon. isOffhandThrow admits weapons outside the
// normal cycle and mutes the switch effects, endOffhandThrow marks the return from a grenade
// preview, and isStreakWeapon keeps the streak selection and the icon as they are. Asking for the
// slot already held does nothing.
engine::Routine PlayerWeapons::SelectWeapon(int index, bool isOffhandThrow, bool endOffhandThrow, bool isStreakWeapon) {
    if (index == currentWeapon) co_return;
    WeaponBehavior* old = CurrentWeaponBehaviorComponent.get();
    if (!mainCameraTransform && !playerObj) takeLinks();
    CameraAnimatorComponent = mainCameraTransform ? mainCameraTransform->object().find<engine::Animator>() : nullptr;
    WeaponObjAnimatorComponent = objectAnimator(old);
    // Cleared before the checks below, so even a refused switch uses up the drop request.
    // Otherwise cycleWeapons would ask again in each frame.
    dropWeapon = false;
    // The movement lowers the weapons (climbing, under water, carrying); with no grenade left the
    // lowering gives way to the switch.
    FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    if (walker && GrenadeWeaponBehaviorComponent && GrenadeWeaponBehaviorComponent->ammo == 0 &&
        GrenadeWeaponBehaviorComponent->bulletsLeft == 0)
        walker->hideWeapon = false;
    const bool hideWeapon = walker && walker->hideWeapon;

    WeaponBehavior* target = weaponAt(index);
    // Slot 0 can be chosen without being owned, which keeps an empty-handed state available at all
    // times the slot is filled.
    const bool notOwned = !target || (!target->haveWeapon && index != 0);
    const bool notCyclable = (!target || !target->cycleSelect) && !isOffhandThrow;
    if (notOwned || notCyclable || hideWeapon || pullGrenadeState) {
        engine::logError(std::string(boolText(notOwned)) + " " + boolText(notCyclable) + " " + boolText(hideWeapon) +
                         " " + boolText(pullGrenadeState));
        co_return;
    }
    // Slot 0 loses its ownership once another weapon is taken, so searchWeapon does not stop at
    // it. It can still be chosen directly thanks to the exception above.
    if (index != 0)
        if (WeaponBehavior* empty = weaponAt(0)) empty->haveWeapon = false;
    if (FPSPlayerComponent) FPSPlayerComponent->zoomed = false;
    // The old weapon's light parts are switched off one by one, since each of them may be missing.
    if (old && old->useLight) {
        if (engine::Renderer* cone = old->lightConeMesh.get()) cone->setEnabled(false);
        if (engine::Light* spot = old->spot.get()) spot->setEnabled(false);
        if (engine::Light* point = old->point.get()) point->setEnabled(false);
    }
    Ironsights* sights = IronsightsComponent.get();
    if (old) {
        // Applies to weapons that load less than a full clip per step: a broken-off reload returns
        // to the neutral pose and its count starts over. It reads sights->reloading, so that flag
        // may only be cleared afterwards.
        if (old->bulletsToReload != old->bulletsPerClip && sights && sights->reloading) {
            if (engine::Animator* a = old->WeaponAnimatorComponent.get()) a->fire("Neutral");
            old->bulletsReloaded = 0;
        }
        old->stopRoutine("Reload");
    }
    if (sights) sights->reloading = false;
    // Both are set now, so other code in this frame already sees the switch; onFrame takes over
    // from switchTime later.
    switchTime = engine::time();
    switching = true;

    // Measured once, so that lowering and raising follow the same rule. A switch begun 1.9 seconds
    // after the load skips the wait and shows the new weapon in its idle pose, even if its end
    // comes later.
    const float sinceLoad = engine::timeSinceSceneLoad();
    if (sinceLoad > 1.0f && !isOffhandThrow && !displayingGrenade) {
        if (aSource && changesnd) {
            aSource->clip = changesnd;
            aSource->setVolume(1.0f);
            aSource->play();
        }
        if (engine::Animator* camera = CameraAnimatorComponent.get()) {
            camera->speed = 1.0f;
            camera->fire("CamSwitch");
        }
    }
    // Also fixed before the wait, so the new weapon comes up in the pose that matches how the old
    // one went down.
    const bool sprintPose = walker && (walker->canRun || walker->proneMove);
    if (old && old->object().activeSelf()) {
        if (sprintPose) {
            fire(WeaponObjAnimatorComponent.get(), "SprintBack");
            old->sprintAnimState = true;
        } else {
            fire(WeaponObjAnimatorComponent.get(), "Switch");
        }
    }
    if (sinceLoad > 2.0f) {
        // A vertical weapon is moved by -1.2 rather than -0.4. The value returns to 0 once the new
        // weapon is up.
        if (sights) sights->switchMove = old && old->verticalWeapon && !isOffhandThrow ? -1.2f : -0.4f;
        // Gives the lowering animation time to play before the loop below deactivates the old
        // object.
        co_await engine::waitSeconds(0.2f);
    }

    // The weapon list may have changed during the wait: look the target up again.
    target = weaponAt(index);
    if (!target) co_return;
    // Goes through the whole list rather than just the old and new slots, so exactly one listed
    // weapon can remain active whatever was active before.
    for (size_t i = 0; i < weaponOrder.size(); ++i) {
        engine::SceneObject* o = weaponOrder[i].get();
        if (!o) continue;
        WeaponBehavior* visited = o->find<WeaponBehavior>();
        CurWeaponObjAnimatorComponent = o->find<engine::Animator>();
        if (static_cast<int>(i) != index) {
            o->transform().setPosition(transform().position());
            if (o->activeSelf()) {
                fire(CurWeaponObjAnimatorComponent.get(), "SprintBack");
                if (CurrentWeaponBehaviorComponent) CurrentWeaponBehaviorComponent->sprintAnimState = true;
            }
            if (visited) visited->sprintState = true;
            o->setActive(false);
            continue;
        }
        // Sights, player and camera get the new weapon before its object is activated, so whatever
        // runs on activation or in InitializeWeapon finds the new links in place.
        if (sights) {
            sights->gun = o->transform();
            sights->gunObj = *o;
            sights->WeaponBehaviorComponent = target;
        }
        if (FPSPlayerComponent) FPSPlayerComponent->WeaponBehaviorComponent = target;
        if (CameraControlComponent) CameraControlComponent->gun = *o;
        CurrentWeaponBehaviorComponent = target;
        o->setActive(true);
        if (endOffhandThrow) {
            target->isOffhandThrow = true;
            // Half a second back is the full length of the block, so the next onFrame already
            // finds switching over.
            switchTime = engine::time() - 0.5f;
        }
        target->InitializeWeapon();
        // The asset's figures are written after InitializeWeapon so that they have the last word.
        // A weapon without an asset keeps its own values.
        if (const CustomGunsDetail* gun = target->weaponAssetFile.get()) {
            target->damage = static_cast<float>(gun->Getdamage());
            target->bulletsPerClip = gun->GetBuleltsPerClip();
            target->bulletsLeft = target->bulletsPerClip;
            engine::logInfo("bulletsPerClip== " + std::to_string(target->bulletsPerClip) +
                            "bulletsLeft == " + std::to_string(target->bulletsPerClip));
        }
        // Until this line currentWeapon still names the old slot, even during the wait.
        currentWeapon = index;
        const engine::Vector3 local = o->transform().localPosition();
        // Starts the weapon lower for any height below 0.3: a local y of 0 becomes -0.3, and -0.1
        // becomes -0.5.
        o->transform().setLocalPosition({local.x, 2.0f * local.y - 0.3f, local.z});
        if (sinceLoad > 2.0f) {
            if (sights) sights->switchMove = 0.0f;
            if (sprintPose) {
                fire(CurWeaponObjAnimatorComponent.get(), "SprintBack");
                target->sprintAnimState = true;
            } else {
                fire(CurWeaponObjAnimatorComponent.get(), "SwitchReverse");
            }
        } else {
            fire(CurWeaponObjAnimatorComponent.get(), "IdleForward");
        }
    }
    // A weapon without a first-person mode forces the outside view.
    if (!target->HasFpsMode && CameraControlComponent) CameraControlComponent->thirdPersonActive = true;
    co_await engine::waitSeconds(0.1f);

    if (PlayerCharacter* body = playerCharacterComponent.get()) body->SelectCurrentWeapon();
    // The HUD is refreshed before the streak exit, so streak weapons show their ammo too.
    showHudGrenades(GrenadeWeaponBehaviorComponent ? GrenadeWeaponBehaviorComponent->ammo : 0);
    showHudAmmo();
    if (isStreakWeapon) co_return;
    GameUtils::currentSelectedStreak = nullptr;
    engine::logError("Non Streak Weapon Selected " + std::to_string(index));
    // Looked up once more, because the second wait also gives the list time to change.
    WeaponBehavior* held = weaponAt(index);
    if (!held) co_return;
    const CustomGunsDetail* gun = held->weaponAssetFile.get();
    // Throwables, the knife and the weapon numbered noRefillWeaponNumber leave the previous icon
    // standing. A gun whose asset has no sprite shows DefaultSprite.
    if (gun && WeaponIconPng && !held->isThrowable && held->weaponNumber != knifeIndex &&
        held->weaponNumber != noRefillWeaponNumber)
        WeaponIconPng->sprite = gun->WeaponSprite.empty() ? DefaultSprite : gun->WeaponSprite;
}

// Without a HUD the call is dropped; showOnLateHud makes up for it when one arrives.
void PlayerWeapons::showHudAmmo() {
    const WeaponBehavior* held = CurrentWeaponBehaviorComponent.get();
    if (!held) return;
    if (GamePlayUIController* hud = GamePlayUIController::instance.find())
        hud->UpdateAmmoTxt(held->bulletsLeft, held->ammo);
}

void PlayerWeapons::showHudGrenades(int count) {
    if (GamePlayUIController* hud = GamePlayUIController::instance.find())
        hud->UpgradeGrendesQuantityTxt(std::max(count, 0));
}

void PlayerWeapons::showOnLateHud() {
    GamePlayUIController* hud = GamePlayUIController::instance.get();
    if (!hud) return;
    if (CurrentWeaponBehaviorComponent)
        hud->UpdateAmmoTxt(CurrentWeaponBehaviorComponent->bulletsLeft, CurrentWeaponBehaviorComponent->ammo);
    hud->UpgradeGrendesQuantityTxt(
        GrenadeWeaponBehaviorComponent ? std::max(GrenadeWeaponBehaviorComponent->ammo, 0) : 0);
}

// The first slot with the same asset wins. An unset asset or one without a match gives
// backupWeapon, so callers never have to deal with -1.
int PlayerWeapons::GetSelectedWeaponIndex(const engine::AssetRef<CustomGunsDetail>& weaponAssetFile) const {
    if (weaponAssetFile) {
        for (size_t i = 0; i < weaponOrder.size(); ++i) {
            const WeaponBehavior* w = weaponAt(static_cast<int>(i));
            if (w && w->weaponAssetFile == weaponAssetFile) {
                engine::logInfo("Selected Weapon Index==" + std::to_string(i));
                return static_cast<int>(i);
            }
        }
    }
    engine::logInfo("returning backup Weapon");
    return backupWeapon;
}

void PlayerWeapons::SelectMWeapons(engine::AssetRef<CustomGunsDetail> weaponToSelect) {
    startSwitch(GetSelectedWeaponIndex(weaponToSelect));
}

// Searches the weapons found among the children at the start, which may include some outside
// weaponOrder. Without a match it returns the weapon in hand, which can be null.
WeaponBehavior* PlayerWeapons::GetDefaultWeapon() const {
    if (menueStats && menueStats->selectedGun)
        for (const engine::Ref<WeaponBehavior>& w : weaponBehaviors)
            if (w && w->weaponAssetFile && w->weaponAssetFile == menueStats->selectedGun) return w.get();
    return CurrentWeaponBehaviorComponent.get();
}

void PlayerWeapons::SelectPrimayWeapon() {
    WeaponBehavior* primary = weaponAt(firstWeapon);
    if (!primary) return;
    // Ownership comes first, because SelectWeapon refuses a weapon that is not owned. This is how
    // the menu's choice becomes usable after the start.
    primary->haveWeapon = true;
    startSwitch(firstWeapon);
}

// Leads back from a grenade to the saved slot. An index without a weapon ends here without effect.
void PlayerWeapons::SelectPreviousWeapon() {
    WeaponBehavior* previous = weaponAt(prevWepToGrenIndex);
    if (!previous) return;
    previous->haveWeapon = true;
    startSwitch(prevWepToGrenIndex);
}

// Tells the body model right away; SelectWeapon tells it again when a switch completes.
void PlayerWeapons::DelayedSelectPrimaryWeapon() {
    SelectPrimayWeapon();
    if (PlayerCharacter* body = playerCharacterComponent.get()) body->SelectCurrentWeapon();
}

void PlayerWeapons::DelayedSelectPreviousWeapon() {
    SelectPreviousWeapon();
    if (PlayerCharacter* body = playerCharacterComponent.get()) body->SelectCurrentWeapon();
}

void PlayerWeapons::SecondryWeapon() {
    if (exists(backupWeapon)) startSwitch(backupWeapon);
}

void PlayerWeapons::SelectKnife() {
    if (exists(knifeIndex)) startSwitch(knifeIndex);
}

void PlayerWeapons::SelectRifleTest() {
    if (exists(rifleTestIndex)) startSwitch(rifleTestIndex);
}

void PlayerWeapons::SelectSniperTest() {
    // Selects the start weapon, whichever type it is. During an off-hand throw it does nothing, so
    // the grenade stays in hand until it is thrown.
    if (!offhandThrowActive && exists(firstWeapon)) startSwitch(firstWeapon);
}

// Adds to the reserve, not to the loaded clip, and does not cap at maxAmmo. A negative amount
// takes ammo away.
void PlayerWeapons::AddAmmo(int ammo) {
    if (!CurrentWeaponBehaviorComponent) return;
    CurrentWeaponBehaviorComponent->ammo = saturated(static_cast<long long>(CurrentWeaponBehaviorComponent->ammo) + ammo);
    showHudAmmo();
}

void PlayerWeapons::RefilDefaultWeaponAmmo() {
    engine::logError("Refilling default Ammo");
    WeaponBehavior* held = CurrentWeaponBehaviorComponent.get();
    if (!held) return;
    // For these weapons the refill goes to the weapon chosen in the menu, so a refill taken while
    // holding a grenade or launcher is not lost when that weapon is present.
    const bool takesNoMagazines = held->isThrowable || held->isRPG || held->weaponNumber == noRefillWeaponNumber ||
                                  held->weaponNumber == otherNoRefillWeaponNumber;
    WeaponBehavior* refilled = takesNoMagazines ? GetDefaultWeapon() : held;
    if (refilled) refilled->RefileAmmo();
}

void PlayerWeapons::DoubleDamage() {
    // Holds until SelectWeapon next equips this weapon and writes the asset's damage again; a
    // weapon without an asset is not reset there.
    if (WeaponBehavior* held = CurrentWeaponBehaviorComponent.get()) held->damage *= 2.0f;
}

void PlayerWeapons::DoubleAmmo() {
    WeaponBehavior* held = CurrentWeaponBehaviorComponent.get();
    if (!held) return;
    // Doubled in 64 bits: 1500000000 would become 3000000000, which does not fit an int, and ends
    // at 2147483647.
    held->ammo = saturated(static_cast<long long>(held->ammo) * 2);
    showHudAmmo();
}

void PlayerWeapons::GiveAllWeaponsAndAmmo() {
    for (const engine::Ref<WeaponBehavior>& w : weaponBehaviors) {
        if (!w) continue;
        w->haveWeapon = true;
        w->ammo = w->maxAmmo;
    }
    // Ownership was changed above, so the total has to be counted again.
    UpdateTotalWeapons();
}

// Counts from slot 1, so slot 0 never adds to the total. The sidearm is left out because onStart
// cleared its addsToTotalWeaps. Must be called after each change of ownership, since cycleWeapons
// and DropWeapon decide by this number.
void PlayerWeapons::UpdateTotalWeapons() {
    int count = 0;
    for (size_t i = 1; i < weaponOrder.size(); ++i)
        if (const WeaponBehavior* w = weaponAt(static_cast<int>(i)); w && w->haveWeapon && w->addsToTotalWeaps) ++count;
    totalWeapons = count;
}

// Takes the weapon away, throws a pickup copy if one is set, and arranges the replacement. A
// weapon that is not owned is ignored, so a second call for the same slot drops nothing.
void PlayerWeapons::DropWeapon(int weapon) {
    WeaponBehavior* dropped = weaponAt(weapon);
    if (!dropped || !dropped->haveWeapon) return;
    dropped->haveWeapon = false;
    if (aSources.size() > 1 && aSources[1]) aSources[1]->stop();

    const bool dead = playerDead();
    const float forward = FPSWalkerComponent ? FPSWalkerComponent->inputY : 0.0f;
    // Walking forward throws with 8, standing with 4 and walking back with 2, so the pickup clears
    // a player who moves after it. Once deadDropped is set, forward gives 4 and the rest 2.
    float throwForce = 4.0f;
    if (deadDropped)
        throwForce = forward > 0.0f ? 4.0f : 2.0f;
    else if (forward > 0.0f)
        throwForce = 8.0f;
    else if (forward < 0.0f)
        throwForce = 2.0f;

    // Asks cycleWeapons for a replacement. Empty hands and a living player's sidearm do not need
    // one.
    if (currentWeapon != 0 && (dead || currentWeapon != backupWeapon)) dropWeapon = true;
    // Runs after haveWeapon was cleared, so the total used below no longer includes the dropped
    // weapon.
    UpdateTotalWeapons();

    if (const engine::SceneObject* pickup = dropped->weaponDropObj.get()) {
        const bool thirdPerson = CameraControlComponent && CameraControlComponent->thirdPersonActive;
        const engine::Transform* camera = mainCameraTransform.get();
        const engine::Vector3 playerForward = playerObj ? playerObj->transform().forward() : transform().forward();
        // In third person the pickup starts at the player, since the camera is away from the body;
        // otherwise at the camera, or at this holder if there is none. It is then moved 0.25 ahead
        // and 0.25 down.
        const engine::Vector3 from = thirdPerson && playerObj ? playerObj->transform().position()
                                     : camera                 ? camera->position()
                                                              : transform().position();
        const engine::Quaternion rotation = camera ? camera->rotation() : transform().rotation();
        engine::Ref<engine::SceneObject> copy =
            engine::create(*pickup, from + playerForward * 0.25f - engine::Vector3::up() * 0.25f, rotation);
        if (engine::RigidBody* body = copy ? copy->find<engine::RigidBody>() : nullptr) {
            body->push(playerForward * throwForce, engine::ForceKind::Impulse);
            // Each spin axis gets a random sign, so pickups do not all tumble the same way.
            const float up = engine::Random::range(0, 2) == 0 ? -7.0f : 7.0f;
            const float right = engine::Random::range(0, 2) == 0 ? -7.0f : 7.0f;
            body->twistLocal({0.0f, up, 0.0f}, engine::ForceKind::Impulse);
            body->twistLocal({right, 0.0f, 0.0f}, engine::ForceKind::Impulse);
        }
    }

    // A dead player goes to slot 0 whatever other weapons are left.
    if (dead) {
        startSwitch(0);
        return;
    }
    // With counted weapons left, the flag set above lets cycleWeapons choose. If the last one was
    // dropped from the hand, the total is 0 and the sidearm follows, or slot 0 if that is not
    // owned.
    if (totalWeapons > 0 || currentWeapon == 0 || currentWeapon == backupWeapon) return;
    const WeaponBehavior* sidearm = weaponAt(backupWeapon);
    startSwitch(sidearm && sidearm->haveWeapon ? backupWeapon : 0);
}

void PlayerWeapons::UpgradeGrenadesQuantity(int quantity) {
    // Saturates instead of overflowing the stored count.
    const long long sum = static_cast<long long>(storedGrenades()) + quantity;
    // A negative quantity cannot push the count below zero: 3 stored and -5 gives 0, while 3 and 5
    // gives 8.
    const int stored = static_cast<int>(std::clamp<long long>(sum, 0, std::numeric_limits<int>::max()));
    engine::Prefs::setInt("grenades", stored);
    // The saved count, the weapon and the HUD all take the same number, so a throw right
    // afterwards sees the new grenades.
    if (GrenadeWeaponBehaviorComponent) GrenadeWeaponBehaviorComponent->ammo = stored;
    showHudGrenades(stored);
    if (noGrenadePanel) noGrenadePanel->setActive(false);
    if (AdsHandler::instance) AdsHandler::instance->LogEvent("RewardedAd_penal_Grenade");
}

void PlayerWeapons::UpdateGrenadesTxt() { showHudGrenades(GrenadeWeaponBehaviorComponent ? defaultGrenadesQuantity : 0); }

// Shows what the grenade weapon holds now, whereas UpdateGrenadesTxt shows the count read at the
// start.
void PlayerWeapons::UpdateGrenadeAmmo() {
    showHudGrenades(GrenadeWeaponBehaviorComponent ? GrenadeWeaponBehaviorComponent->ammo : 0);
}

void PlayerWeapons::SHowNoGrenadePanel() {
    // onFrame calls this in each frame of a grenade hold with no ammo, so a panel already open is
    // left alone.
    if (noGrenadePanel && !noGrenadePanel->activeSelf()) noGrenadePanel->setActive(true);
}

void PlayerWeapons::ShowLowAmmoMsg(bool show) {
    if (lowAmmoMsg && lowAmmoMsg->activeSelf() != show) lowAmmoMsg->setActive(show);
    if (buttonAmmoRefill) buttonAmmoRefill->setActive(false);
}
