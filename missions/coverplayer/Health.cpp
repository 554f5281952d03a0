/*
 * Keeps a hit-point count and derives everything else from it. Hits and medic kits change the
 * count directly and push it to the HUD, while the frame update works out whether the carrier is
 * alive and from that drives the death event, the animator and the respawn requests. The starting
 * count is captured once and serves as the full value for the bar, the grey-out and the respawn.
 */
#include "missions/coverplayer/Health.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/kits/filters/colour_filter_components.h"
#include "hud/GamePlayUIController.h"
#include "missions/coverplayer/WeaponControl.h"
#include "player/ImpactsPoolManager.h"

ENGINE_METHODS(Health, Takedamage, TakedamageReact, GenerateHealth, HealthGenerate, Respawn)
ENGINE_FIELDS(Health, GrayScaleComponent, showGrayScale, grayScaleIntensity, grayScaleStartPercentage, health,
              Invincible, alive, canRespawn, RespawnLocation, anim, maxHealth, deadTriggered, defaultHealth,
              onDeathEvent, minimumHealthThershold, MedicNotification, currentHealthPerc, threshHoldValue)

namespace {
constexpr float hurtShakeGain = 0.5f;
constexpr float hurtShakeSeconds = 0.5f;
constexpr float medicKitHealth = 100.0f;
constexpr float restockerCeiling = 70.0f;
constexpr float respawnDelay = 5.0f;
constexpr float aliveFrom = 1.0f;
}  // namespace

void Health::Takedamage(float damage) {
    if (!Invincible) {
        // Not clamped at zero: 100 less 130 leaves -30, so a later medic kit brings the count to
        // 70, not 100.
        health -= damage;
        if (hurtSFX) {
            if (ImpactsPoolManager* pools = ImpactsPoolManager::instance.get())
                pools->PlayAudioAtPos(transform().position(), hurtSFX, 1.0f, 0.0f);
            if (WeaponControl* weapons = WeaponControl::instance.get())
                weapons->ShakeCameraOnFire(hurtShakeGain, hurtShakeSeconds);
        }
    }
    if (health < minimumHealthThershold && MedicNotification) MedicNotification->setActive(true);
    ShowOnHud();
}

void Health::TakedamageReact() {
    if (Invincible || !anim) return;
    if (anim->getFloat("BZWep") == 0.0f) anim->fire("Hurt");
}

void Health::GenerateHealth() {
    health += medicKitHealth;
    ShowOnHud();
    // Both hint tests are strict, so at exactly the threshold the hint stays as it was.
    if (health > minimumHealthThershold && MedicNotification) MedicNotification->setActive(false);
}

void Health::HealthGenerate() {
    // The limit is tested before the step, so the last step may overshoot by up to one frame time:
    // 69.99 plus 0.02 ends at 70.01.
    if (health < restockerCeiling) health += engine::frameTime();
}

void Health::Respawn() {
    if (RespawnLocation) transform().setPositionAndRotation(RespawnLocation->position(), RespawnLocation->rotation());
    if (anim) anim->fire("Reset");
    // The alive flag stays false until the next UpdateAlive sees the refilled count.
    health = maxHealth;
}

void Health::onWake() { UpdateAlive(); }

void Health::onStart() {
    maxHealth = health;
    anim = find<engine::Animator>();
    defaultHealth = health;
    ShowOnHud();
}

void Health::onFrame() {
    if (showGrayScale) GreyOut();
    // Runs before the death check so that a hit taken since the last frame counts in this one.
    UpdateAlive();
    if (!alive) {
        if (!deadTriggered) {
            onDeathEvent.raise();
            deadTriggered = true;
        }
        if (anim) {
            anim->setRootMotion(true);
            anim->set("Dead", true);
        }
    } else if (anim) {
        anim->set("Dead", false);
    }
    if (!canRespawn) return;
    // Each dead frame asks for one more respawn; the first revives, the next alive frame drops
    // the rest.
    if (alive)
        cancelCalls();
    else
        callLater("Respawn", respawnDelay);
}

void Health::UpdateAlive() { alive = health >= aliveFrom; }

void Health::GreyOut() {
    currentHealthPerc = health / defaultHealth * 100.0f;
    threshHoldValue = defaultHealth * grayScaleStartPercentage / 100.0f;
    if (!GrayScaleComponent) return;
    float fade = 0.0f;
    // Written as a negation so that a NaN percentage, from 0 divided by a zero default, also
    // enters the branch. With a default of 100, a start of 30 and gain 2, health 20 gives (1 -
    // 20/30) * 2 = 0.67.
    if (!(currentHealthPerc > grayScaleStartPercentage)) {
        fade = (1.0f - health / threshHoldValue) * grayScaleIntensity;
        // A zero threshold leaves no room to fade in: at or below it the screen is grey.
        if (std::isnan(fade)) fade = 1.0f;
    }
    GrayScaleComponent->setFade(std::clamp(fade, 0.0f, 1.0f));
}

void Health::ShowOnHud() const {
    GamePlayUIController* hud = GamePlayUIController::instance.get();
    if (!hud) return;
    // The maximum is 0 until onStart has run, hence the guard against dividing by it.
    hud->AdjustHealthBar(maxHealth != 0.0f ? health / maxHealth : 0.0f, health, maxHealth);
}
