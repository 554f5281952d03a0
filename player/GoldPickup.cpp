/*
 * Turns the player's touch into one random reward. onTriggerEnter passes the touching object to
 * PickUp, which ignores objects without an FPSPlayer, plays the sound, switches the pick-up off,
 * draws the amount and hands it to the coin-fly and the toasts. Either of those services may be
 * absent without stopping the other. Bad bounds are reported at start but do not prevent
 * collecting.
 */
#include "player/GoldPickup.h"

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "hud/feedback/PickUpsRespondController.h"
#include "player/FPSPlayer.h"
#include "player/ZirObjectPool.h"
#include "services/util/CoinsManager.h"

ENGINE_FIELDS(GoldPickup, minGoldAmount, maxGoldAmount, icon, pickSound)

namespace {
constexpr int coinImages = 5;
constexpr float coinsRise = 1.5f;  // the coins start this far above the pick-up's screen point
}  // namespace

void GoldPickup::onStart() {
    const std::string range = std::to_string(minGoldAmount) + " to " + std::to_string(maxGoldAmount);
    if (minGoldAmount > maxGoldAmount)
        engine::logError(object().path() + ": gold bounds " + range + " are reversed; the reward is drawn between them");
    else if (minGoldAmount < 0)
        engine::logError(object().path() + ": gold bounds " + range + " reach below 0; a negative reward credits nothing");
}

void GoldPickup::onTriggerEnter(engine::Collider& other) { PickUp(other.object()); }

void GoldPickup::PickUp(engine::SceneObject& picker) {
    if (!picker.find<FPSPlayer>()) return;
    const engine::Vector3 at = transform().position();
    if (pickSound) PlayAudioAtPos::PlayClipAt(pickSound, at, 1.0f, 1.0f, 1.0f, 1.0f, 50.0f);
    // Switched off before the draw, so the pick-up is spent even when a negative reward credits
    // nothing.
    object().setActive(false);
    const int reward = engine::Random::range(minGoldAmount, maxGoldAmount);
    // A negative draw would take coins out of the wallet through the coin-fly.
    if (reward < 0) return;
    if (CoinsManager* coins = CoinsManager::instance.get()) {
        const engine::Camera* main = engine::Camera::main();
        // Without a main camera the world position itself serves as the start point.
        engine::Vector3 point = main ? main->worldToScreen(at) : at;
        point.y += coinsRise;
        coins->AddCoins(point, coinImages, reward);
    }
    if (PickUpsRespondController* toasts = PickUpsRespondController::instance.get())
        toasts->SHowPickUpResponder(icon, reward);
}
