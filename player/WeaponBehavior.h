#pragma once
// One first-person weapon: the numbers and flags the inventory, the camera and other code read,
// and the outside refill.
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/data/assets.h"
#include "engine/math/vector3.h"
#include "frontend/shop/CustomGunsDetail.h"

namespace engine {
class Light;
}

// Weapon numbers the scenes give to weapons that never take bought or refilled magazines (the
// default weapon gets them instead); the first one also never shows its icon on the HUD.
inline constexpr int noRefillWeaponNumber = 7;
inline constexpr int otherNoRefillWeaponNumber = 27;

class WeaponBehavior : public engine::Behaviour {
    ENGINE_COMPONENT(WeaponBehavior, engine::Behaviour)

public:
    // Reserve back to a full one (also when the reserve is larger).
    void RefileAmmo();
    // Ends a bow-style pull; with `neutralAnim` a weapon other than slot 0 fires its "Neutral"
    // trigger.
    void CancelWeaponPull(bool neutralAnim);
    // The movement's request to reload from a sprint: true when a reload was started.
    bool CheckForReload();

    // Inventory
    bool haveWeapon = false;
    bool cycleSelect = true;
    bool droppable = true;
    bool addsToTotalWeaps = true;
    int weaponNumber = 0;
    bool dropWillDupe = false;  // dropping it would copy an item that stays in the level
    // Rounds
    int ammo = 0;          // reserve
    int defaultAmmo = 0;   // a full reserve
    int bulletsLeft = 0;   // magazine
    int bulletsPerClip = 30;
    int maxAmmo = 999;
    float damage = 10.0f;
    // Kind
    bool isThrowable = false;
    bool isRPG = false;
    bool isSniper = false;
    bool isOffhandThrow = false;
    engine::AssetRef<CustomGunsDetail> weaponAssetFile;  // may be unset
    // Aim and block (a blocking weapon turns its aim into a guard)
    bool canZoom = true;
    bool showZoomedCrosshair = false;
    bool zoomIsBlock = false;
    float blockDefenseAmt = 0.0f;   // share of the damage a block takes away
    float blockCoverage = 0.0f;     // cosine towards the attacker above which the guard holds
    bool onlyBlockMelee = false;
    bool hitCancelsBlock = false;
    engine::AudioClip blockSound;
    float shootStartTime = -10.0f;
    float fireRate = 0.1f;
    float meleeSwingDelay = 0.0f;   // above 0: a melee weapon
    bool lastReload = false;        // the last step of a reload plays
    bool meleeActive = false;       // a melee swing is under way
    bool canJumpZoom = true;        // the player may jump while aiming it
    // Where it points: the unit forward of its pivot as seen from the camera (zero until the
    // weapon has worked it out once; readers fall back to the camera's forward), and the origin of
    // its shots.
    engine::Vector3 weaponLookDirection;
    engine::Vector3 origin;
    bool shooting = false;
    // Pull state of a bow-style weapon
    bool fireOnReleaseState = false, pullAnimState = false, releaseAnimState = false;
    float fireHoldTimer = 0.0f, fireHoldMult = 0.0f;
    // View
    bool HasFpsMode = true;       // the weapon has a first-person view
    bool isFiring = false;        // the fire state lasts
    float releaseTimer = 0.5f;    // time of the last release
    float readyTimeAmt = 0.0f;    // the delay a drawn weapon needs before it acts
    bool fpZoomForTp = false;     // aiming in third person switches to first person for the aim
    // Camera set-up
    bool shadeWeapon = false;
    engine::Ref<engine::Light> point;  // its flashlight's point light (optional)
    float pointRange2Cam = 8.0f, pointRange1Cam = 0.2f;
};
