#include "player/FPSPlayer.h"

#include <algorithm>

#include "engine/core/methods.h"
#include "engine/core/reset.h"

ENGINE_METHODS(FPSPlayer, ActivateBulletTime, RegenerateHealth)
ENGINE_FIELDS(FPSPlayer, hitPoints, maximumHitPoints, PlayerWeaponsComponent)

engine::Ref<FPSPlayer> FPSPlayer::instance;
ON_ENGINE_RESET([] { FPSPlayer::instance = nullptr; })

void FPSPlayer::onWake() { instance = self(); }

void FPSPlayer::ApplyDamage(float damage, engine::Ref<engine::Transform> /*attacker*/, bool /*isMeleeAttack*/) {
    if (hitPoints <= 0.0f) return;  // dead: health only stays at 0
    hitPoints = std::max(hitPoints - damage, 0.0f);
}

void FPSPlayer::RegenerateHealth(float amount) { hitPoints = std::clamp(hitPoints + amount, 0.0f, maximumHitPoints); }

void FPSPlayer::ActivateBulletTime(float duration) { lastBulletTime = duration; }
