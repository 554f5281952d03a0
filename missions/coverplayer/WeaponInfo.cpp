#include "missions/coverplayer/WeaponInfo.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

ENGINE_METHODS(WeaponInfo, BulletSpray, RotateMiniGunBarrel)
ENGINE_FIELDS(WeaponInfo, LeftHand_R, RightHand_R, LeftHand_L, RightHand_L, realisticBulletTransform, bulletspawn,
              AmmoLeft, Totalammo, megazine, miniGinLoopSound, miniGunIntroSound, miniGunOutroSound, miniGunBarrel,
              barrelRotateSpeed, speed, nextFire, fireRate, recoilAmount, recoilRecoverTime, currentRecoilZPos,
              currentRecoilZPosV, MaxSpray, XRotation, YRotation)
ENGINE_EXECUTION_ORDER(WeaponInfo, -10)

namespace {
constexpr float barrelTopSpeed = 20.0f;
constexpr float barrelSpinDownShare = 7.0f;
}  // namespace

void WeaponInfo::BulletSpray() {
    const float u = engine::Random::value();
    const float w = engine::Random::value();
    XRotation += (u - 0.5f) * MaxSpray;
    YRotation += (w - 0.5f) * MaxSpray;
}

void WeaponInfo::RotateMiniGunBarrel(bool isFiring) {
    const float step = engine::frameTime() * barrelRotateSpeed;
    speed = std::clamp(isFiring ? speed + step : speed - step / barrelSpinDownShare, 0.0f, barrelTopSpeed);
    if (miniGunBarrel) miniGunBarrel->rotate(engine::Vector3::forward(), speed);
}
