// The slow-motion bullet camera on a range: a rifle's muzzle with its bullet model, a target
// block 25 m ahead, the bullet camera on its rig with two waypoint paths and a pre-hit place, the
// weapon and main cameras, blood, flash and the flight's four sounds. Its tests start the flight.
#include "content/scenes/greybox.h"
#include "content/templates/CoverRig.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "missions/killcam/BulletCameraAnimation.h"
#include "missions/killcam/SlowMoBulletController.h"

namespace slow_mo_bullet_test {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

// Puts the source on its own child of the parent, so it moves with it. With playOnEnable off the
// clip stays silent until something plays it; the returned reference is to a component the scene
// object holds.
engine::AudioSource& flightSound(SceneObject& parent, const char* name, const char* clip) {
    auto& s = SceneObject::create(name, parent)->add<engine::AudioSource>();
    s.clip = engine::AudioClip::find(clip);
    s.playOnEnable = false;
    return s;
}

// The position is set after parenting and in world space, so the mark lands at the given point
// wherever its parent stands.
Ref<engine::Transform> mark(const char* name, SceneObject& parent, Vector3 at) {
    Ref<SceneObject> o = SceneObject::create(name, parent);
    o->transform().setPosition(at);
    return o->transform();
}

}  // namespace slow_mo_bullet_test

// Everything is built at rest: the bullet's renderer is off and both bullet cameras sit on
// inactive objects. The controller's references are filled in as each piece comes into being, the
// last of them being the sounds.
ENGINE_SCENE(SlowMoBulletTest, Fixture,
             "a rifle's bullet model and the slow-motion bullet camera with two paths, a target block 25 m ahead") {
    using namespace slow_mo_bullet_test;
    // Centre -0.5 with a height of 1 puts the floor's top at y 0, where the target block also
    // stands.
    greybox::solid("Floor", {0.0f, -0.5f, 10.0f}, {20.0f, 1.0f, 40.0f}, 0, "SlowMoFloor", {0.5f, 0.5f, 0.45f, 1.0f});
    greybox::solid("Target", {0.0f, 1.5f, 26.5f}, {2.0f, 3.0f, 1.0f}, 1, "SlowMoTarget", {0.7f, 0.2f, 0.2f, 1.0f});

    Ref<SceneObject> main = SceneObject::create("Main Camera");
    // The controller is not handed this camera below; the tag is what code can find it by.
    main->setTag("MainCamera");
    main->transform().setPosition({0.0f, 1.6f, -2.0f});
    main->add<engine::Camera>();

    Ref<SceneObject> gun = SceneObject::create("Rifle");
    gun->transform().setPosition({0.3f, 1.4f, 0.0f});
    cover_content::addModel(*gun, "Box", {0.0f, 0.0f, 0.35f}, {0.06f, 0.12f, 0.7f}, "CoverGun", {0.2f, 0.2f, 0.22f, 1.0f});
    auto& weaponCam = SceneObject::create("WeaponCam", *gun)->add<engine::Camera>();
    // Added to the rifle's place this gives (0, 1.6, -0.6): level with the main camera and 1.4 m
    // ahead of it.
    weaponCam.transform().setLocalPosition({-0.3f, 0.2f, -0.6f});

    Ref<SceneObject> controllerObject = SceneObject::create("SlowMoBullet", *gun);
    // The gun model is 0.7 long and centred at 0.35, so it ends at z 0.7 and this point lies 0.05
    // beyond it. The target's near face is at z 26, which leaves 25.25 m of flight.
    controllerObject->transform().setLocalPosition({0.0f, 0.0f, 0.75f});
    SlowMoBulletController& controller = controllerObject->add<SlowMoBulletController>();
    Ref<SceneObject> origin = SceneObject::create("BulletOrigin", *controllerObject);
    Ref<SceneObject> model = SceneObject::create("BulletMesh", *origin);
    // The scale goes on the mesh object only, so BulletOrigin, which the camera path follows,
    // stays unscaled.
    model->transform().setLocalScale({0.02f, 0.02f, 0.06f});
    auto& modelRenderer = model->add<engine::MeshRenderer>();
    modelRenderer.setMesh("Capsule");
    modelRenderer.setMaterial(greybox::material("SlowMoBrass", {0.8f, 0.65f, 0.3f, 1.0f}));
    modelRenderer.setEnabled(false);
    controller.bulletOrigin = origin->transform();
    controller.bulletMesh = model->transform();
    controller.weaponCam = weaponCam;
    controller.bulletSpeed = 3000.0f;
    controller.jhatkaControllerSpeed = 1.0f;
    controller.depthZoomIni = 60;
    controller.depthZoomFin = 35;
    controller.zoomScaleTime = 1.0f;

    // The bullet camera's rig: two paths of two points each along the flight, and the pre-hit place.
    Ref<SceneObject> rig = SceneObject::create("BulletCamRig");
    rig->transform().setPosition({1.0f, 1.6f, 0.0f});
    Ref<SceneObject> bulletCamObject = SceneObject::create("BulletCam", *rig);
    // Switched off before its components are added, so they are not enabled while their fields are
    // still being filled in.
    bulletCamObject->setActive(false);
    auto& bulletCam = bulletCamObject->add<engine::Camera>();
    // The same 60 as the controller's depthZoomIni, but set separately: changing one does not
    // change the other.
    bulletCam.fieldOfView = 60.0f;
    controller.bulletCam = bulletCam;
    Ref<SceneObject> bulletWeaponCamera = SceneObject::create("BulletWeaponCam", *rig);
    bulletWeaponCamera->setActive(false);
    controller.bulletWeaponCamera = bulletWeaponCamera->add<engine::Camera>();
    BulletCameraAnimation& path = bulletCamObject->add<BulletCameraAnimation>();
    // Disabled as well as sitting on an inactive object, so activating the camera alone does not
    // start the path; the component has to be enabled too.
    path.setEnabled(false);
    path.bullet = origin->transform();
    path.animSpeedd = 2.0f;
    // The path and the controller refer to each other; the other half of the link is set once the
    // path's groups are complete.
    path.slowMoBulletController = controller;
    path.bulletRenderer = modelRenderer;
    // The first material has the name and colour the renderer already wears, the second is the
    // alternative.
    path.bulletMaterials = {greybox::material("SlowMoBrass", {0.8f, 0.65f, 0.3f, 1.0f}),
                            greybox::material("SlowMoSteel", {0.6f, 0.6f, 0.65f, 1.0f})};
    Ref<SceneObject> paths = SceneObject::create("BulletCamPaths");
    waypointGroups right;
    // Three waypoints at z 4, 12 and 20, in order of flight, to the right of the bullet's line at
    // x 0.3. The starting place at z 1 is kept apart in cameraTransform.
    right.waypointGroup = {mark("Right1", *paths, {1.5f, 1.8f, 4.0f}), mark("Right2", *paths, {1.5f, 1.8f, 12.0f}),
                           mark("Right3", *paths, {1.2f, 1.7f, 20.0f})};
    right.cameraTransform = mark("RightStart", *paths, {1.2f, 1.6f, 1.0f});
    waypointGroups left;
    left.waypointGroup = {mark("Left1", *paths, {-1.5f, 1.2f, 4.0f}), mark("Left2", *paths, {-1.5f, 1.2f, 12.0f}),
                          mark("Left3", *paths, {-1.2f, 1.3f, 20.0f})};
    // Index 0 is the right-hand path and index 1 the left-hand one, which runs lower, at y 1.2 to
    // 1.3.
    path.animationGroups = {right, left};
    // Past the last waypoints at z 20 and 3 m short of the target's face at z 26.
    path.beforeHitFinalPosition = mark("BeforeHit", *paths, {1.0f, 1.8f, 23.0f});
    controller.bulletAnimation = path;

    // Stands at the scene root and is given no position here, whereas the flash is a child of the
    // controller's object and so stays at the muzzle.
    auto& blood = SceneObject::create("BloodFx")->add<engine::ParticleSystem>();
    cover_content::setBurst(blood, 0.4f, 2.0f, 0.1f, 12);
    controller.bloodFx = blood;
    auto& flash = SceneObject::create("MuzzleFlash", *controllerObject)->add<engine::ParticleSystem>();
    cover_content::setBurst(flash, 0.05f, 1.0f, 0.2f, 6);
    controller.muzzleFlash = flash;
    controller.fireSound = flightSound(*controllerObject, "FireSound", "CoverSniperShot");
    controller.dropBaseSound = flightSound(*controllerObject, "DropBaseSound", "CoverRifleShot");
    controller.bulletTraveSound = flightSound(*controllerObject, "BulletTravelSound", "CoverMiniGunLoop");
    controller.finalHitSound = flightSound(*controllerObject, "FinalHitSound", "CoverEmptyClick");
}
