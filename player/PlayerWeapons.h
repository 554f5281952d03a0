#pragma once
// The first-person player's weapon inventory: which weapon is in the hands, switching with its
// delays, the menu gun's upgrades applied on every draw, and the grenade stock kept in step with
// the stored count. Index 0 of `weaponOrder` is the empty-hands slot. The HUD texts and icon,
// animations and the off-hand throw's pull follow with the HUD hub and the full weapons.
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/data/assets.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "frontend/shop/CustomGunsDetail.h"

class WeaponBehavior;
namespace engine {
class AudioSource;
class Image;
}  // namespace engine

class PlayerWeapons : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerWeapons, engine::Behaviour)

public:
    // Switching (resumable; the caller starts it). An index outside `weaponOrder` is refused
    // like a weapon not owned.
    engine::Routine SelectWeapon(int index, bool isOffhandThrow, bool endOffhandThrow, bool isStreakWeapon);
    // Starts the switch to the primary weapon (`firstWeapon`) on this component.
    void SelectPrimayWeapon();
    void SelectMWeapons(engine::AssetRef<CustomGunsDetail> weaponToSelect);
    int GetSelectedWeaponIndex(const engine::AssetRef<CustomGunsDetail>& weaponAssetFile) const;
    WeaponBehavior* GetDefaultWeapon() const;

    // Rounds
    void AddAmmo(int ammo);
    // Grenades: the rewarded refill, and the grenade-button throw.
    void UpgradeGrenadesQuantity(int quantity);
    void CustomGrenadeThrow();

    // Scene data
    std::vector<engine::Ref<engine::SceneObject>> weaponOrder;
    std::vector<engine::Ref<engine::SceneObject>> grenadeOrder;
    int backupWeapon = 1;
    engine::AssetRef<MenueSelectionStats> menueStats;
    engine::AudioClip changesnd;
    engine::Ref<engine::SceneObject> noGrenadePanel;
    std::string DefaultSprite;  // icon of a gun asset without one

    // State
    std::vector<engine::Ref<WeaponBehavior>> weaponBehaviors;
    int currentWeapon = 0;
    engine::Ref<WeaponBehavior> CurrentWeaponBehaviorComponent;
    engine::Ref<WeaponBehavior> GrenadeWeaponBehaviorComponent;
    int grenadeWeapon = 0;
    int currentGrenade = 0;
    int firstWeapon = 0;
    int totalWeapons = 0;  // owned weapons above slot 0 that count towards the limit
    int maxWeapons = 10;
    int prevWepToGrenIndex = 0;
    int defaultGrenadesQuantity = 0;
    bool switching = false;
    float switchTime = -1.0f;
    bool displayingGrenade = false;
    bool pullGrenadeState = false;
    bool grenadeThrownState = false;
    bool offhandThrowActive = false;
    bool dropWeapon = false;
    engine::AssetRef<CustomGunsDetail> rewardWeapon;
    bool doGiveRewardWeapon = false;
    engine::Ref<engine::Image> WeaponIconPng;  // the HUD weapon icon (optional)

protected:
    void onStart() override;
    void onFrame() override;

private:
    WeaponBehavior* weaponAt(int index) const;
    // A HUD that arrives after the inventory started shows the rounds and grenades again.
    void showOnLateHud();
    engine::Ref<engine::AudioSource> aSource;
};
