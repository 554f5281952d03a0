#include "hud/MedicButton.h"

#include <algorithm>
#include <limits>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/data/prefs.h"
#include "engine/tween/ui_tweens.h"
#include "engine/ui/graphics.h"
#include "engine/ui/widgets.h"
#include "player/FPSPlayer.h"
#include "services/ads/AdsHandler.h"

namespace {
constexpr const char* storedMedicsKey = "medics";
constexpr float flashSeconds = 1.0f;
constexpr float physicsStepAtFullSpeed = 0.02f;

// A kit count is never negative: a damaged or hand-edited store reading below zero would never
// test as empty and would heal forever.
int validCount(long long count) {
    return static_cast<int>(std::clamp<long long>(count, 0, std::numeric_limits<int>::max()));
}

int storedMedics() { return validCount(engine::Prefs::getInt(storedMedicsKey, 0)); }
}  // namespace

// `Medicrewrad` is overloaded, so the table is spelled out; scene bindings reach the plain reward.
static const engine::MethodEntry medicButtonMethods[] = {
    engine::detail::method<&MedicButton::UpdateQuantity>("UpdateQuantity"),
    engine::detail::method<&MedicButton::UpdateMedicKits>("UpdateMedicKits"),
    engine::detail::method<&MedicButton::UseMedic>("UseMedic"),
    engine::detail::method<static_cast<void (MedicButton::*)()>(&MedicButton::Medicrewrad)>("Medicrewrad"),
    engine::detail::method<&MedicButton::closeRewardPanel>("closeRewardPanel"),
};
static const bool medicButtonMethodsSet =
    (engine::detail::setMethodTable(MedicButton::staticType(), medicButtonMethods,
                                    static_cast<uint32_t>(std::size(medicButtonMethods))),
     true);
ENGINE_FIELDS(MedicButton, medicQuantity, medicQuantityImage, onRecieveMedic, medicFlash, WatchVideoToGetMedic,
              medicSoundEffect, saveQuantity, defaultMedicsQuantity, medicVideoReward, healthAmount,
              currentQuanity)

void MedicButton::onStart() {
    medicSoundEffect = find<engine::AudioSource>();
    currentQuanity = saveQuantity ? storedMedics() : validCount(defaultMedicsQuantity);
    UpdateQuantity();
    if (auto* button = find<engine::Button>()) button->onClick.add(*this, &MedicButton::UseMedic);
}

void MedicButton::UpdateQuantity() {
    if (medicQuantityImage) medicQuantityImage->color = currentQuanity != 0 ? activeColor : emptyColor;
    if (medicQuantity) {
        medicQuantity->color = engine::Color{0.0f, 0.0f, 0.0f, 1.0f};
        medicQuantity->text = std::to_string(currentQuanity);
    }
}

void MedicButton::UpdateMedicKits(int n) {
    currentQuanity = validCount(static_cast<long long>(currentQuanity) + n);
    UpdateQuantity();
}

void MedicButton::UseMedic() {
    if (currentQuanity <= 0) {
        if (WatchVideoToGetMedic) WatchVideoToGetMedic->setActive(true);
        return;
    }
    // Nothing to heal: the kit is kept. Dead is the player's own rule (below 1 hit point), so a
    // player at half a point under the death camera is not brought back.
    FPSPlayer* player = FPSPlayer::instance.get();
    if (player && (player->IsDead() || player->hitPoints >= player->maximumHitPoints)) return;

    --currentQuanity;
    if (saveQuantity) engine::Prefs::setInt(storedMedicsKey, currentQuanity);
    UpdateQuantity();
    onRecieveMedic.raise();
    engine::logError("Playing Medic flash");
    if (medicFlash) engine::fade(*medicFlash, 0.0f, flashSeconds).from(1.0f).setEase(engine::Ease::OutSine);
    if (medicSoundEffect) medicSoundEffect->play();
    if (player) player->RegenerateHealth(healthAmount);
}

void MedicButton::Medicrewrad() {
    currentQuanity = validCount(medicVideoReward);
    if (saveQuantity && !UID.empty()) engine::Prefs::setInt(UID, currentQuanity);
    rewardGranted();
}

void MedicButton::Medicrewrad(int amount) {
    currentQuanity = validCount(static_cast<long long>(amount) + storedMedics());
    if (saveQuantity) engine::Prefs::setInt(storedMedicsKey, currentQuanity);
    rewardGranted();
}

void MedicButton::rewardGranted() {
    engine::setTimeScale(1.0f);
    engine::setFixedStep(physicsStepAtFullSpeed);
    // The button shows the new count at once, not only after the next press.
    UpdateQuantity();
    const char* event = "RewardedAd_penal_Medic";
    if (AdsHandler::instance) AdsHandler::instance->LogEvent(event);
    engine::logInfo(event);
    if (WatchVideoToGetMedic) WatchVideoToGetMedic->setActive(false);
}

void MedicButton::closeRewardPanel() {
    engine::setTimeScale(1.0f);
    engine::setFixedStep(physicsStepAtFullSpeed);
    if (WatchVideoToGetMedic) WatchVideoToGetMedic->setActive(false);
}
