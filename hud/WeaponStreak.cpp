/*
 * Runs a HUD button that lends the player a streak weapon from a limited stock. At start the
 * button takes its stock from the preferences or its scene data, and a second later it looks up
 * its weapon in the inventory. A press marks that weapon as the current streak in GameUtils, loads
 * it, selects it and starts a routine that waits for the time or the rounds to run out before it
 * returns the menu gun. Changes of the stock end in UpdateStreakQuantity, which keeps store and
 * badge in step.
 */
#include "hud/WeaponStreak.h"

#include <algorithm>
#include <limits>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/data/prefs.h"
#include "engine/ui/graphics.h"
#include "engine/ui/widgets.h"
#include "frontend/GameUtils.h"
#include "hud/GamePlayUIController.h"
#include "hud/GameplayTutorialManager.h"
#include "player/FPSPlayer.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"
#include "player/ZirObjectPool.h"
#include "services/ads/AdsHandler.h"

namespace {
constexpr float weaponStreakRegisterDelay = 1.0f;
constexpr float weaponStreakSwitchBackDelay = 0.5f;

// A stock never wraps: an added reward past the top stays at the top, never a negative count.
int weaponStreakStock(long long count) {
    // The sum arrives as a long long, so 2147483647 + 2 is still exact here and is cut back to
    // 2147483647; a count of -3 becomes 0.
    return static_cast<int>(std::clamp<long long>(count, 0, std::numeric_limits<int>::max()));
}
}  // namespace

// RegisterStreakComponent must stay in this list, because onStart schedules it by name.
ENGINE_METHODS(WeaponStreak, OnStreakSelected, RefillCustomStreak, ReFillStreak, PushEventRefillStreakWatchAds,
               PushEventRefillStreakCoins, RegisterStreakComponent, UpdateStreakQuantity)
ENGINE_FIELDS(WeaponStreak, isGunner, isLauncher, DoHideLeftBanner, countBg, streakRefilPanel,
              playerWeaponsComponent, weaponAssteFile, thisButtonComponent, fillerImage, streaksQuantity,
              defaultStreaksQuantity, menueStats, activateSndEffect, activationVoiceOver, streakTime, isTimer,
              StreakName, DefaultEmpty, currentStreakQuantity, audioSource, streakWeaponComponent)

const char* WeaponStreak::storedKey() const {
    // The gunner flag wins if both are set. With neither, the empty key tells callers to keep the
    // stock in memory and leave the preferences alone.
    if (isGunner) return "gunnerstreak";
    if (isLauncher) return "launcherstreak";
    return "";
}

// The inventory set in the scene wins over the current player's. It is looked up on each call and
// may be null, so callers must check it.
PlayerWeapons* WeaponStreak::inventory() const {
    if (playerWeaponsComponent) return playerWeaponsComponent.get();
    FPSPlayer* player = FPSPlayer::instance.get();
    return player ? player->PlayerWeaponsComponent.get() : nullptr;
}

void WeaponStreak::onStart() {
    audioSource = find<engine::AudioSource>();
    if (audioSource) audioSource->clip = activateSndEffect;
    if (!thisButtonComponent) thisButtonComponent = find<engine::Button>();
    if (thisButtonComponent) thisButtonComponent->onClick.add(*this, &WeaponStreak::OnStreakSelected);
    const std::string key = storedKey();
    // A button with a key replaces its scene default by the stored count, or by 2 if none is
    // stored; ReFillStreak later adds this same number.
    if (!key.empty()) defaultStreaksQuantity = weaponStreakStock(engine::Prefs::getInt(key, 2));
    currentStreakQuantity = DefaultEmpty ? 0 : defaultStreaksQuantity;
    UpdateStreakQuantity();
    // Until this has run there is no streak weapon, and a press hands out nothing and opens no
    // panel.
    callLater("RegisterStreakComponent", weaponStreakRegisterDelay);
}

// Callers change `currentStreakQuantity` first and then call this; a change without the call would
// leave the old count stored and on the badge.
void WeaponStreak::UpdateStreakQuantity() {
    const std::string key = storedKey();
    if (!key.empty()) engine::Prefs::setInt(key, currentStreakQuantity);
    const bool left = currentStreakQuantity > 0;
    if (countBg) countBg->color = left ? engine::Color{0.0f, 1.0f, 0.0f, 1.0f} : engine::Color{1.0f, 0.0f, 0.0f, 1.0f};
    if (streaksQuantity) {
        streaksQuantity->text = std::to_string(currentStreakQuantity);
        streaksQuantity->color = left ? engine::Color{0.0f, 0.0f, 0.0f, 1.0f} : engine::Color{1.0f, 1.0f, 1.0f, 1.0f};
    }
}

void WeaponStreak::RefillCustomStreak(int amount) {
    const std::string key = storedKey();
    // A button with a key counts from the store, where 3 stored and a reward of 2 make 5; one
    // without a key counts from the stock in hand.
    const long long stored = key.empty() ? currentStreakQuantity : engine::Prefs::getInt(key, 0);
    currentStreakQuantity = weaponStreakStock(stored + amount);
    UpdateStreakQuantity();
}

void WeaponStreak::ReFillStreak(bool) {
    engine::logError("Refil Streak called for : " + StreakName);
    // Widened before the addition, so a large stock cannot overflow an int before it is clamped.
    currentStreakQuantity = weaponStreakStock(static_cast<long long>(currentStreakQuantity) + defaultStreaksQuantity);
    UpdateStreakQuantity();
}

void WeaponStreak::RegisterStreakComponent() {
    // Cleared first, so each early return below leaves the button without a weapon rather than
    // with an old one.
    streakWeaponComponent = nullptr;
    PlayerWeapons* weapons = inventory();
    if (!weapons || !weaponAssteFile) return;
    const int index = weapons->GetSelectedWeaponIndex(weaponAssteFile);
    if (index < 0 || index >= static_cast<int>(weapons->weaponOrder.size()) || !weapons->weaponOrder[index]) return;
    WeaponBehavior* weapon = weapons->weaponOrder[index]->find<WeaponBehavior>();
    // The inventory answers its backup slot for an asset it lacks: that gun is no streak weapon.
    if (weapon && weapon->weaponAssetFile == weaponAssteFile) streakWeaponComponent = *weapon;
}

// A press on the streak weapon already in use returns early: it costs nothing and leaves the
// banner flag as it was. The tutorial mark and the ad service's event come before that check, so
// they are recorded even then.
void WeaponStreak::OnStreakSelected() {
    GameplayTutorialManager::MarkUsed(isGunner ? "Tutorial_GunnerStreak_Used" : "Tutorial_Launcher_Used");
    if (AdsHandler::instance) AdsHandler::instance->LogEvent(isGunner ? "Streak_Gunner_Used" : "Streak_Launcher_Used");
    WeaponBehavior* weapon = streakWeaponComponent.get();
    PlayerWeapons* weapons = inventory();
    // Without its weapon in the inventory the button has nothing to hand out, and its stock stays.
    if (weapon && GameUtils::currentSelectedStreak.get() == weapon) return;
    if (weapon && weapons && currentStreakQuantity > 0 && !weapons->switching) {
        // Must be set before the routine starts: its timed loop runs only while this weapon is the
        // current streak.
        GameUtils::currentSelectedStreak = *weapon;
        engine::logError("Streak Selected");
        // No reserve and one full magazine bound the loan, since without a timer the routine waits
        // until both numbers are down to zero.
        weapon->ammo = 0;
        weapon->bulletsLeft = weapon->defaultAmmo;
        if (GamePlayUIController* hub = GamePlayUIController::instance.get()) {
            const WeaponBehavior* held = weapons->CurrentWeaponBehaviorComponent.get();
            if (held) hub->UpdateAmmoTxt(held->bulletsLeft, held->ammo);
        }
        const int index = weapons->GetSelectedWeaponIndex(weapon->weaponAssetFile);
        weapons->startRoutine(weapons->SelectWeapon(index, false, false, true));
        startRoutine(streakRoutine());
        --currentStreakQuantity;
        UpdateStreakQuantity();
    } else if (weapon && !GameUtils::weaponStreakAcitve && streakRefilPanel) {
        streakRefilPanel->setActive(true);
    }
    GameUtils::DoHideLeftBannerAd = DoHideLeftBanner;
}

engine::Routine WeaponStreak::streakRoutine() {
    if (activationVoiceOver)
        PlayAudioAtPos::PlayClipAt(activationVoiceOver, object().transform().position(), 1.0f, 0.0f, 1.0f, 1.0f, 50.0f);
    if (audioSource) audioSource->play();
    // The routine's own reference keeps it on the same weapon across its waits, even if
    // RegisterStreakComponent changes the member meanwhile.
    const engine::Ref<WeaponBehavior> weapon = streakWeaponComponent;
    if (isTimer) {
        float elapsed = 0.0f;
        // Ends early when the weapon is gone or another streak has become the current one.
        while (elapsed <= streakTime && weapon && GameUtils::currentSelectedStreak.get() == weapon.get()) {
            elapsed += engine::frameTime();
            // The fill grows with the time used: 2.5 s of a 10 s streak gives 0.25. A streak time
            // of zero paints it full instead of dividing by zero.
            if (fillerImage) fillerImage->setFillAmount(streakTime > 0.0f ? elapsed / streakTime : 1.0f);
            if (thisButtonComponent) thisButtonComponent->interactable = false;
            co_await engine::nextFrame();
        }
    } else {
        while (weapon && (weapon->ammo > 0 || weapon->bulletsLeft > 0)) co_await engine::nextFrame();
    }
    if (fillerImage) fillerImage->setFillAmount(1.0f);
    if (thisButtonComponent) thisButtonComponent->interactable = true;
    co_await engine::waitSeconds(weaponStreakSwitchBackDelay);
    PlayerWeapons* weapons = inventory();
    // Another streak may have taken over during the wait; switching back then would take its
    // weapon from the player.
    if (weapons && weapon && GameUtils::currentSelectedStreak.get() == weapon.get()) {
        // A button without its own menu record returns to the gun of the inventory's.
        const engine::AssetRef<MenueSelectionStats>& menu = menueStats ? menueStats : weapons->menueStats;
        const int back = menu ? weapons->GetSelectedWeaponIndex(menu->selectedGun) : weapons->backupWeapon;
        weapons->startRoutine(weapons->SelectWeapon(back, false, false, false));
    }
}
