#include "player/PlayerWeapons.h"

#include <algorithm>
#include <limits>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/data/prefs.h"
#include "frontend/GameUtils.h"
#include "engine/ui/graphics.h"
#include "hud/GamePlayUIController.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/WeaponBehavior.h"
#include "services/ads/AdsHandler.h"

ENGINE_METHODS(PlayerWeapons, UpgradeGrenadesQuantity, CustomGrenadeThrow, AddAmmo)
ENGINE_FIELDS(PlayerWeapons, backupWeapon, currentWeapon, switching, noGrenadePanel, WeaponIconPng, doGiveRewardWeapon, weaponOrder,
              grenadeOrder, CurrentWeaponBehaviorComponent)

namespace {
const char* boolText(bool b) { return b ? "True" : "False"; }

// The stored grenade count; a negative count (a damaged store) reads as none.
int storedGrenades() { return std::max(engine::Prefs::getInt("grenades", 0), 0); }
}  // namespace

WeaponBehavior* PlayerWeapons::weaponAt(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= weaponOrder.size()) return nullptr;
    const engine::Ref<engine::SceneObject>& o = weaponOrder[static_cast<size_t>(index)];
    return o ? o->find<WeaponBehavior>() : nullptr;
}

void PlayerWeapons::onStart() {
    firstWeapon = menueStats ? GetSelectedWeaponIndex(menueStats->selectedGun) : backupWeapon;
    CurrentWeaponBehaviorComponent = weaponAt(firstWeapon);
    std::vector<WeaponBehavior*> found;
    object().findAllInChildren(found, true);
    weaponBehaviors.assign(found.begin(), found.end());
    aSource = object().add<engine::AudioSource>();
    aSource->playOnEnable = false;
    aSource->spatialBlend = 0.0f;
    for (size_t i = 0; i < weaponOrder.size(); ++i) {
        if (WeaponBehavior* w = weaponAt(static_cast<int>(i))) {
            w->weaponNumber = static_cast<int>(i);
            w->defaultAmmo = w->ammo;
        }
    }
    currentGrenade = 0;
    GrenadeWeaponBehaviorComponent = nullptr;
    if (!grenadeOrder.empty() && grenadeOrder.front())
        GrenadeWeaponBehaviorComponent = grenadeOrder.front()->find<WeaponBehavior>();
    if (GrenadeWeaponBehaviorComponent) grenadeWeapon = GrenadeWeaponBehaviorComponent->weaponNumber;

    GamePlayUIController::onLateArrival.add(*this, &PlayerWeapons::showOnLateHud);
    WeaponBehavior* first = weaponAt(firstWeapon);
    startRoutine(SelectWeapon(first && first->haveWeapon ? firstWeapon : 0, false, false, false));
    if (WeaponBehavior* backup = weaponAt(backupWeapon)) {
        backup->droppable = false;
        backup->addsToTotalWeaps = false;
    }
    GameUtils::weaponStreakAcitve = false;

    defaultGrenadesQuantity = storedGrenades();
    if (GrenadeWeaponBehaviorComponent) {
        GrenadeWeaponBehaviorComponent->bulletsLeft = 0;
        GrenadeWeaponBehaviorComponent->ammo = defaultGrenadesQuantity;
    }
    engine::logInfo("GrenadeWeaponBehaviorComponent == " + std::to_string(defaultGrenadesQuantity));
    engine::logInfo("defaultGrenadesQuantity == " + std::to_string(defaultGrenadesQuantity));
}

void PlayerWeapons::onFrame() { switching = engine::time() - switchTime < 0.5f; }

engine::Routine PlayerWeapons::SelectWeapon(int index, bool isOffhandThrow, bool endOffhandThrow, bool isStreakWeapon) {
    if (index == currentWeapon) co_return;
    dropWeapon = false;
    // The movement lowers the weapons (climbing, under water, carrying); with no grenade left the
    // lowering gives way to the switch.
    FPSRigidBodyWalker* walker = FPSPlayer::instance ? FPSPlayer::instance->FPSWalkerComponent.get() : nullptr;
    if (walker && GrenadeWeaponBehaviorComponent && GrenadeWeaponBehaviorComponent->ammo == 0 &&
        GrenadeWeaponBehaviorComponent->bulletsLeft == 0)
        walker->hideWeapon = false;
    const bool hideWeapon = walker && walker->hideWeapon;

    WeaponBehavior* target = weaponAt(index);
    const bool notOwned = !target || (!target->haveWeapon && index != 0);
    const bool notCyclable = (!target || !target->cycleSelect) && !isOffhandThrow;
    if (notOwned || notCyclable || hideWeapon || pullGrenadeState) {
        engine::logError(std::string(boolText(notOwned)) + " " + boolText(notCyclable) + " " + boolText(hideWeapon) +
                         " " + boolText(pullGrenadeState));
        co_return;
    }
    if (index != 0)
        if (WeaponBehavior* empty = weaponAt(0)) empty->haveWeapon = false;
    switchTime = engine::time();
    switching = true;

    if (engine::timeSinceSceneLoad() > 1.0f && !isOffhandThrow && !displayingGrenade && aSource && changesnd) {
        aSource->clip = changesnd;
        aSource->setVolume(1.0f);
        aSource->play();
    }
    if (engine::timeSinceSceneLoad() > 2.0f) co_await engine::waitSeconds(0.2f);

    // The weapon list may have changed during the wait: look the target up again.
    target = weaponAt(index);
    if (!target) co_return;
    for (size_t i = 0; i < weaponOrder.size(); ++i) {
        const engine::Ref<engine::SceneObject>& o = weaponOrder[i];
        if (!o) continue;
        if (static_cast<int>(i) != index) {
            o->setActive(false);
            continue;
        }
        CurrentWeaponBehaviorComponent = target;
        o->setActive(true);
        if (endOffhandThrow) {
            target->isOffhandThrow = true;
            switchTime = engine::time() - 0.5f;
        }
        if (const CustomGunsDetail* gun = target->weaponAssetFile.get()) {
            target->damage = static_cast<float>(gun->Getdamage());
            target->bulletsPerClip = gun->GetBuleltsPerClip();
            target->bulletsLeft = target->bulletsPerClip;
            engine::logInfo("bulletsPerClip== " + std::to_string(target->bulletsPerClip) +
                            "bulletsLeft == " + std::to_string(target->bulletsPerClip));
        }
        currentWeapon = index;
    }
    if (GamePlayUIController* hud = GamePlayUIController::instance.find()) {
        hud->UpdateAmmoTxt(target->bulletsLeft, target->ammo);
        if (GrenadeWeaponBehaviorComponent) hud->UpgradeGrendesQuantityTxt(GrenadeWeaponBehaviorComponent->ammo);
    }
    co_await engine::waitSeconds(0.1f);

    if (isStreakWeapon) co_return;
    GameUtils::currentSelectedStreak = nullptr;
    engine::logError("Non Streak Weapon Selected " + std::to_string(index));
    WeaponBehavior* held = weaponAt(index);
    if (!held) co_return;
    const CustomGunsDetail* gun = held->weaponAssetFile.get();
    if (gun && WeaponIconPng && !held->isThrowable && held->weaponNumber != 2 && held->weaponNumber != noRefillWeaponNumber)
        WeaponIconPng->sprite = gun->WeaponSprite.empty() ? DefaultSprite : gun->WeaponSprite;
}

void PlayerWeapons::showOnLateHud() {
    GamePlayUIController* hud = GamePlayUIController::instance.get();
    if (!hud) return;
    if (CurrentWeaponBehaviorComponent)
        hud->UpdateAmmoTxt(CurrentWeaponBehaviorComponent->bulletsLeft, CurrentWeaponBehaviorComponent->ammo);
    if (GrenadeWeaponBehaviorComponent) hud->UpgradeGrendesQuantityTxt(GrenadeWeaponBehaviorComponent->ammo);
}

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
    startRoutine(SelectWeapon(GetSelectedWeaponIndex(weaponToSelect), false, false, false));
}

WeaponBehavior* PlayerWeapons::GetDefaultWeapon() const {
    if (menueStats && menueStats->selectedGun)
        for (const engine::Ref<WeaponBehavior>& w : weaponBehaviors)
            if (w && w->weaponAssetFile && w->weaponAssetFile == menueStats->selectedGun) return w.get();
    return CurrentWeaponBehaviorComponent.get();
}

void PlayerWeapons::AddAmmo(int ammo) {
    if (!CurrentWeaponBehaviorComponent) return;
    const long long sum = static_cast<long long>(CurrentWeaponBehaviorComponent->ammo) + ammo;
    CurrentWeaponBehaviorComponent->ammo =
        static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    if (GamePlayUIController* hud = GamePlayUIController::instance.find())
        hud->UpdateAmmoTxt(CurrentWeaponBehaviorComponent->bulletsLeft, CurrentWeaponBehaviorComponent->ammo);
}

void PlayerWeapons::UpgradeGrenadesQuantity(int quantity) {
    // Saturates instead of overflowing the stored count.
    const long long sum = static_cast<long long>(storedGrenades()) + quantity;
    const int stored = static_cast<int>(std::clamp<long long>(sum, 0, std::numeric_limits<int>::max()));
    engine::Prefs::setInt("grenades", stored);
    if (GrenadeWeaponBehaviorComponent) GrenadeWeaponBehaviorComponent->ammo = stored;
    if (GamePlayUIController* hud = GamePlayUIController::instance.find()) hud->UpgradeGrendesQuantityTxt(stored);
    if (noGrenadePanel) noGrenadePanel->setActive(false);
    if (AdsHandler::instance) AdsHandler::instance->LogEvent("RewardedAd_penal_Grenade");
}

void PlayerWeapons::CustomGrenadeThrow() {
    WeaponBehavior* grenade = GrenadeWeaponBehaviorComponent.get();
    if (!grenade || grenade == CurrentWeaponBehaviorComponent.get() || grenade->ammo <= 0 || displayingGrenade ||
        pullGrenadeState)
        return;
    engine::logError("Grenade Thrown via Custom Button");
    offhandThrowActive = true;
    prevWepToGrenIndex = currentWeapon;
    startRoutine(SelectWeapon(grenadeWeapon, true, false, false));
    pullGrenadeState = true;
    grenadeThrownState = false;
    engine::Prefs::setInt("grenades", std::max(storedGrenades() - 1, 0));
}

void PlayerWeapons::SelectPrimayWeapon() { startRoutine(SelectWeapon(firstWeapon, false, false, false)); }
