#pragma once
// The weapon models on the cover player's gun object. `WeaponActivator` shows the model of the
// gun kind the level imposes, and such a `QWeaponModel` can move the gun's shared muzzle and
// bullet spawn onto itself. `WeaponModelSelectorCover` shows the model of the weapon the player
// took into the match, and that `weaponModelGP` writes the weapon's firing numbers into the gun
// and its zoom into the camera rig.
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/data/assets.h"
#include "frontend/selection/Enums.h"

struct CustomGunsDetail;
struct MenueSelectionStats;
class CameraRig;
class WeaponInfo;

class QWeaponModel : public engine::Behaviour {
    ENGINE_COMPONENT(QWeaponModel, engine::Behaviour)

public:
    bool useDefault = true;  // keep the gun's own muzzle and bullet spawn
    Enums::WeaponTypeCast weaponType = Enums::WeaponTypeCast::Sniper;
    engine::Ref<engine::Transform> muzzleTranform, bulletSpawnTransform;  // the gun's shared points
    engine::Ref<engine::Transform> referenceMuzzleTransform, referenceBulletSpawnTransform;  // this model's

protected:
    void onEnable() override;
};

class WeaponActivator : public engine::Behaviour {
    ENGINE_COMPONENT(WeaponActivator, engine::Behaviour)

public:
    engine::AssetRef<MenueSelectionStats> menueStats;
    std::vector<engine::Ref<QWeaponModel>> weaponModels;

protected:
    void onEnable() override;
};

class weaponModelGP : public engine::Behaviour {
    ENGINE_COMPONENT(weaponModelGP, engine::Behaviour)

public:
    engine::Ref<WeaponInfo> weaponinfo;
    engine::Ref<CameraRig> camerarig;  // optional
    engine::AssetRef<CustomGunsDetail> gunDetail;
    engine::AudioClip GunShotClip;
    float maxBurstSpray = 0.5f;
    float FireRate = 0.12f;
    float Recoil = 0.2f;
    float Damage = 50.0f;
    float Zoom = 40.0f;  // field of view while aiming
    int Ammo = 20;       // magazine size

protected:
    void onEnable() override;
};

class WeaponModelSelectorCover : public engine::Behaviour {
    ENGINE_COMPONENT(WeaponModelSelectorCover, engine::Behaviour)

public:
    engine::AssetRef<MenueSelectionStats> menuStats;
    std::vector<engine::Ref<weaponModelGP>> weaponMdels;

protected:
    void onStart() override;
};
