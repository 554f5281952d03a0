/*
 * Switches the player between a two-camera and a one-camera set-up by writing one group of values
 * to the main camera, the weapon object, the player's sphere collider, the weapon components and
 * the weapon camera. onStart finds the camera control, then onFrame compares the wanted flag with
 * the two state flags and calls apply when they disagree. Both state flags start false, which is
 * why the first frame applies a set-up; afterwards exactly one of them is true.
 */
#include "player/ReconfigurePrefab.h"

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/PlayerCameraControl.h"
#include "player/WeaponBehavior.h"

ENGINE_FIELDS(ReconfigurePrefab, TwoCameraSetup, FPSPlayerComponent, CameraControlComponent, WeaponCamera, WeaponObj,
              twoCamWeaponScale, oneCamWeaponScale, twoCamNearPlane, oneCamNearPlane, weaponCamNearPlane,
              shadeWeaponByRaycast, WeaponBehaviorComponents, TwoCamState, OneCamState)

void ReconfigurePrefab::onStart() {
    // A control that is already assigned is kept. Otherwise the main camera's object is searched,
    // with the player's mainCamObj as the fallback when there is no main camera.
    if (!CameraControlComponent) {
        engine::SceneObject* mainCamera = nullptr;
        if (engine::Camera* camera = engine::Camera::main()) mainCamera = &camera->object();
        if (!mainCamera && FPSPlayerComponent) mainCamera = FPSPlayerComponent->mainCamObj.get();
        if (mainCamera) CameraControlComponent = mainCamera->find<PlayerCameraControl>();
    }
    if (!CameraControlComponent)
        engine::logError(object().path() + ": no player camera on the main camera; its set-up is left alone");
}

void ReconfigurePrefab::onFrame() {
    if (TwoCameraSetup && !TwoCamState)
        apply(true);
    else if (!TwoCameraSetup && !OneCamState)
        apply(false);
}

void ReconfigurePrefab::apply(bool twoCameras) {
    // Each target is optional: a missing one is skipped and the others still change. The state
    // flags are set regardless, so a target linked later waits for the next switch.
    if (PlayerCameraControl* control = CameraControlComponent.get())
        if (engine::Camera* main = control->find<engine::Camera>()) {
            main->cullingMask = twoCameras ? mainTwoCamMask : mainOneCamMask;
            main->nearClip = twoCameras ? twoCamNearPlane : oneCamNearPlane;
        }
    if (engine::SceneObject* weapon = WeaponObj.get()) {
        const float scale = twoCameras ? twoCamWeaponScale : oneCamWeaponScale;
        weapon->transform().setLocalScale({scale, scale, scale});
    }
    if (FPSPlayer* player = FPSPlayerComponent.get())
        if (FPSRigidBodyWalker* walker = player->find<FPSRigidBodyWalker>())
            if (engine::SphereCollider* sphere = walker->sphereCol.get()) sphere->setEnabled(!twoCameras);
    for (const engine::Ref<WeaponBehavior>& ref : WeaponBehaviorComponents) {
        WeaponBehavior* weapon = ref.get();
        if (!weapon) continue;
        weapon->shadeWeapon = twoCameras && shadeWeaponByRaycast;
        if (engine::Light* light = weapon->point.get()) light->range = twoCameras ? weapon->pointRange2Cam : weapon->pointRange1Cam;
    }
    if (engine::SceneObject* weaponCamera = WeaponCamera.get()) {
        // The near plane is written only for two cameras, because with one the weapon camera is
        // switched off just below.
        if (twoCameras)
            if (engine::Camera* camera = weaponCamera->find<engine::Camera>()) camera->nearClip = weaponCamNearPlane;
        weaponCamera->setActive(twoCameras);
    }
    TwoCamState = twoCameras;
    OneCamState = !twoCameras;
}
