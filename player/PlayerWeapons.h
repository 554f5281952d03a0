#pragma once
// The first-person player's weapon inventory: which weapon is in the hands, switching with its
// animations and delays, the off-hand grenade throw, grenade-type display, drops, the menu gun's
// upgrades applied on every draw, and the grenade stock kept in step with the stored count. Index
// 0 of `weaponOrder` is the empty-hands slot. The holder follows the main camera.
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/data/assets.h"
#include "engine/math/color.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "frontend/shop/CustomGunsDetail.h"

class WeaponBehavior;
class InputControlFPS;
class FPSRigidBodyWalker;
class FPSPlayer;
class Ironsights;
class PlayerCameraControl;
class PlayerCharacter;
namespace engine {
class Animator;
class AudioSource;
class Image;
}  // namespace engine

class PlayerWeapons : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerWeapons, engine::Behaviour)

public:
    // Switching (resumable; the caller starts it). An index outside `weaponOrder` is refused
    // like a weapon not owned.
    engine::Routine SelectWeapon(int index, bool isOffhandThrow, bool endOffhandThrow, bool isStreakWeapon);
    // Mark the menu gun (or the weapon before a throw) owned and switch to it; the delayed forms
    // also tell the body model (called by name).
    void SelectPrimayWeapon();
    void SelectPreviousWeapon();
    void DelayedSelectPrimaryWeapon();
    void DelayedSelectPreviousWeapon();
    void SelectMWeapons(engine::AssetRef<CustomGunsDetail> weaponToSelect);
    int GetSelectedWeaponIndex(const engine::AssetRef<CustomGunsDetail>& weaponAssetFile) const;
    WeaponBehavior* GetDefaultWeapon() const;
    // Entries bound to HUD buttons and scene events; an index the list lacks does nothing.
    void SecondryWeapon();
    void SelectKnife();
    void SelectRifleTest();
    void SelectSniperTest();

    // Rounds
    void AddAmmo(int ammo);
    void RefilDefaultWeaponAmmo();
    // Cheats for test and developer scenes.
    void DoubleDamage();
    void DoubleAmmo();
    void GiveAllWeaponsAndAmmo();
    // Drops an owned weapon (the weapon pick-ups call it); an index outside the list does nothing.
    void DropWeapon(int weapon);
    void UpdateTotalWeapons();

    // Grenades: the rewarded refill, the grenade-button throw and the HUD texts.
    void UpgradeGrenadesQuantity(int quantity);
    void CustomGrenadeThrow();
    void UpdateGrenadesTxt();
    void UpdateGrenadeAmmo();
    void SHowNoGrenadePanel();
    void ShowLowAmmoMsg(bool show);
    // Waits 1 s, then puts the displayed grenade away again (started by name).
    engine::Routine DisplayGrenadeSwitch();

    // Scene data
    std::vector<engine::Ref<engine::SceneObject>> weaponOrder;
    std::vector<engine::Ref<engine::SceneObject>> grenadeOrder;
    int backupWeapon = 1;
    int maxWeapons = 10;
    float shellParentTime = 0.5f, shellDzParentTime = 0.1f, shellBtParentTime = 0.2f;
    engine::AssetRef<MenueSelectionStats> menueStats;
    engine::AudioClip changesnd;
    engine::Ref<engine::SceneObject> noGrenadePanel, lowAmmoMsg, buttonAmmoRefill;
    engine::Ref<engine::Image> WeaponIconPng;  // the HUD weapon icon (optional)
    std::string DefaultSprite;                 // icon of a gun asset without one
    engine::Color waterMuzzleFlashColor{0.3f, 0.5f, 0.6f, 1.0f};
    engine::Ref<PlayerCharacter> playerCharacterComponent;

    // State
    std::vector<engine::Ref<WeaponBehavior>> weaponBehaviors;
    int currentWeapon = -1;  // none drawn yet: the start's switch always draws
    engine::Ref<WeaponBehavior> CurrentWeaponBehaviorComponent;
    engine::Ref<WeaponBehavior> GrenadeWeaponBehaviorComponent;
    int grenadeWeapon = 0;
    int currentGrenade = 0;
    int firstWeapon = 0;
    int totalWeapons = 0;  // owned weapons above slot 0 that count towards the limit
    int prevWepToGrenIndex = 0;
    int defaultGrenadesQuantity = 0;
    bool switching = false;
    float switchTime = -1.0f;
    bool sprintSwitching = false;
    float sprintSwitchTime = 0.0f;
    bool displayingGrenade = false;
    float grenDisplayTime = 0.0f;
    bool pullGrenadeState = false;
    bool grenadeThrownState = false;
    bool offhandThrowActive = false;
    bool dropWeapon = false;
    bool deadDropped = false;
    bool cameraToggleState = false;
    bool audioPaused = false;
    engine::AssetRef<CustomGunsDetail> rewardWeapon;
    bool doGiveRewardWeapon = false;

    // Links
    engine::Ref<engine::AudioSource> aSource;  // flat, on the player object: the switch sound
    std::vector<engine::Ref<engine::AudioSource>> aSources;  // the holder's own
    engine::Ref<engine::SceneObject> playerObj, cameraObj;
    engine::Ref<InputControlFPS> InputComponent;
    engine::Ref<FPSRigidBodyWalker> FPSWalkerComponent;
    engine::Ref<FPSPlayer> FPSPlayerComponent;
    engine::Ref<Ironsights> IronsightsComponent;
    engine::Ref<PlayerCameraControl> CameraControlComponent;
    engine::Ref<engine::Animator> CameraAnimatorComponent, WeaponObjAnimatorComponent, CurWeaponObjAnimatorComponent;

protected:
    void onStart() override;
    void onFrame() override;
    void onLateFrame() override;

private:
    WeaponBehavior* weaponAt(int index) const;
    bool exists(int index) const { return weaponAt(index) != nullptr; }
    void startSwitch(int index) { startRoutine(SelectWeapon(index, false, false, false)); }
    void takeLinks();
    // The off-hand throw, from the grenade hold (`fromButton` false) or the grenade button.
    void OffhandGrenade(bool fromButton);
    void selectGrenadeType();
    void cycleWeapons();
    void numberKeys();
    // The first weapon other than the held one, owned and cycle-selectable, searching down
    // (`step` -1) or up (+1) with wrap-round; every index is visited once. -1: none.
    int searchWeapon(int step, bool skipSidearm) const;
    void endCameraToggle();
    void pauseHolderSound();
    void showHudAmmo();
    void showHudGrenades(int count);
    // A HUD that arrives after the inventory started shows the rounds and grenades again.
    void showOnLateHud();
    bool cameraRotating() const;
    bool playerDead() const;
    engine::Ref<engine::Transform> mainCameraTransform;
};
