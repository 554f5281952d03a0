#pragma once
// One gun of the cover player: its hand targets, muzzle, magazine, sounds, rate of fire, recoil,
// spray and minigun barrel. The weapon hub fires the current gun and reads and changes these.
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace engine {
class AudioSource;
}

class WeaponInfo : public engine::Behaviour {
    ENGINE_COMPONENT(WeaponInfo, engine::Behaviour)

public:
    // After each shot: both spray angles move by a uniform random amount within ±MaxSpray / 2.
    void BulletSpray();
    // One frame of the minigun barrel's spin: up by `barrelRotateSpeed` per second while firing,
    // down at a seventh of that otherwise, within 0..20 degrees per frame.
    void RotateMiniGunBarrel(bool isFiring);

    // Hand IK targets, with the camera on the right (_R) or the left (_L) shoulder
    engine::Ref<engine::Transform> LeftHand_R, RightHand_R, LeftHand_L, RightHand_L;

    // Muzzle
    engine::Ref<engine::Transform> realisticBulletTransform;  // where the pooled bullet starts
    engine::Ref<engine::Transform> bulletspawn;               // origin and direction of the shot ray

    // Magazine
    int AmmoLeft = 30;  // rounds in the magazine
    int Totalammo = 30; // magazine size
    int megazine = 0;   // spare magazines; the HUD's reserve is Totalammo × megazine

    // Sounds
    engine::AudioClip gunShot, sniperShot, EmptyShot;
    engine::Ref<engine::AudioSource> miniGinLoopSound, miniGunIntroSound, miniGunOutroSound;

    // Minigun barrel
    engine::Ref<engine::Transform> miniGunBarrel;
    float barrelRotateSpeed = 3.0f;
    float speed = 0.0f;  // degrees per frame

    // Rate of fire
    float nextFire = 0.0f;  // game time before which no shot leaves
    float fireRate = 0.7f;  // seconds between shots

    // Recoil
    float recoilAmount = 0.0f;
    float recoilRecoverTime = 0.0f;
    float currentRecoilZPos = 0.0f;  // negative after shots
    float currentRecoilZPosV = 0.0f;

    // Spray
    float MaxSpray = 0.0f;
    float XRotation = 0.0f, YRotation = 0.0f;  // degrees
};
