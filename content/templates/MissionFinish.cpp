// The mission finish of a cover scene: the director's close-up and the kill camera.
#include "content/templates/MissionFinish.h"

#include "content/templates/CoverRig.h"
#include "engine/anim/clip_player.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/kits/cameras/spline_track.h"
#include "engine/kits/cameras/virtual_camera.h"
#include "engine/kits/filters/colour_filter_components.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "missions/killcam/Bullet.h"
#include "missions/killcam/BulletLaunchController.h"
#include "missions/killcam/BulletTimeController.h"
#include "missions/killcam/CameraCartController.h"
#include "missions/killcam/CameraPathController.h"
#include "missions/killcam/GameEffectsController.h"
#include "missions/killcam/GunMagAnimationEventListener.h"
#include "missions/killcam/TimeScaleController.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

// Sits 0.5 in front of its parent. The object is returned, not the particle system, so callers
// look the system up on it.
Ref<SceneObject> effect(const char* name, SceneObject& parent) {
    Ref<SceneObject> o = cover_content::part(name, parent, {0.0f, 0.0f, 0.5f});
    cover_content::setBurst(o->add<engine::ParticleSystem>(), 0.3f, 2.0f, 0.05f, 10);
    return o;
}

// One name serves twice: "BulletFire" is both the child object and the clip it plays. With
// playOnEnable off, the source stays silent until it is told to play; otherwise the three flight
// sounds would start together when their object is enabled.
engine::AudioSource& sound(SceneObject& parent, const char* name) {
    auto& s = SceneObject::create(name, parent)->add<engine::AudioSource>();
    s.clip = engine::AudioClip::find(name);
    s.playOnEnable = false;
    return s;
}

// A track template (inactive): its spline, relative to the bullet, and the box its camera needs.
CameraPathController& track(SceneObject& parent, const char* name, Vector3 offset, std::vector<Vector3> points) {
    Ref<SceneObject> o = cover_content::part(name, parent, offset);
    // Switched off before the components are added, so that none of them wakes while the path and
    // box links below are still unset.
    o->setActive(false);
    auto& spline = o->add<engine::SplineTrack>();
    spline.setPoints(std::move(points), false);
    auto& box = o->add<engine::BoxCollider>();
    box.setSize({1.0f, 1.0f, 2.0f});
    // A trigger reports overlaps without pushing anything, so the box can reach into walls or
    // bodies without moving them.
    box.setTrigger(true);
    auto& path = o->add<BulletCameraPathController>();
    path.path = spline;
    path.boxCollider = box;
    return path;
}

// A dolly template (inactive): the cart, and its camera looking at the bullet.
CameraCartController& dolly(SceneObject& parent, const char* name) {
    Ref<SceneObject> o = cover_content::part(name, parent, {});
    o->setActive(false);
    o->add<engine::DollyCart>();
    auto& cart = o->add<CameraCartController>();
    cart.followTarget = true;
    // The finish's cameras are ranked by priority: FlightCam 20, dolly cameras 30, the look-at
    // camera 40, MagCam 50. A new camera has to fit into that order.
    cover_content::part("DollyCam", *o, {})->add<engine::VirtualCamera>().priority = 30;
    return cart;
}

}  // namespace

// The overlay and the close-up hang below the director's own object and start switched off, while
// the blur sits on the main camera, where it can filter the picture. The returned pointer owns
// nothing: MagCam belongs to the close-up and lives as long as that does. Run this before
// buildKillCamera, which takes such a camera as its second argument.
engine::VirtualCamera* cover_content::buildFinishDirector(GameEffectsController& director, engine::Camera& mainCamera) {
    SceneObject& root = director.object();
    mainCamera.object().add<engine::CameraDirector>();
    director.radialfast = mainCamera.object().add<engine::RadialBlurFilter>();
    Ref<SceneObject> shade = SceneObject::create("Shade", root);
    shade->setActive(false);
    director.shade = shade;

    Ref<SceneObject> closeUp = part("GunMagAnimation", root, {0.0f, 1.5f, -7.0f});
    // Inactive while it is being filled, so the listener and the clip player have their links
    // before they wake, and MagCam cannot take over the view until the close-up is switched on.
    closeUp->setActive(false);
    addModel(*closeUp, "Box", {}, {0.1f, 0.3f, 0.05f}, "CoverGun", {0.2f, 0.2f, 0.22f, 1.0f});
    auto& listener = closeUp->add<GunMagAnimationEventListener>();
    listener.triggerHit_Effect = effect("TriggerHitEffect", *closeUp)->find<engine::ParticleSystem>();
    listener.effectBullet_Effect = effect("BulletEffect", *closeUp)->find<engine::ParticleSystem>();
    auto& clip = closeUp->add<engine::ClipPlayer>();
    clip.clipNames = {"GunMagCloseUp"};
    clip.defaultClip = "GunMagCloseUp";
    // Plays in real time, so slow motion does not stretch it: at a time scale of 0.1, a one-second
    // clip would otherwise last ten seconds.
    clip.unscaled = true;
    director.gunMagAnimation = closeUp;
    auto& magCam = part("MagCam", *closeUp, {0.0f, 0.1f, -0.6f})->add<engine::VirtualCamera>();
    magCam.priority = 50;
    return &magCam;
}

// Builds four root objects in the order their links need: the bullet first, because FlightCam and
// the launch controller point at it, then the camera rig, the launch controller and last the
// bullet time, which needs the rig's director. The bullet and the rig start inactive, the other
// two active.
void cover_content::buildKillCamera(engine::Camera& mainCamera, engine::VirtualCamera* magCam) {
    // The bullet, with its spinning visual, flare and decals.
    Ref<SceneObject> bulletObject = SceneObject::create("KillBullet");
    bulletObject->setActive(false);
    auto& bullet = bulletObject->add<Bullet>();
    Ref<SceneObject> visual = part("Visual", *bulletObject, {});
    addModel(*visual, "Capsule", {}, {0.03f, 0.06f, 0.03f}, "CoverBullet", {1.0f, 0.85f, 0.3f, 1.0f});
    // The model is on a child, so that spinning it does not roll the bullet's own transform, which
    // FlightCam follows and looks at.
    bullet.visualTransform = visual->transform();
    Ref<SceneObject> flare = part("Flare", *bulletObject, {0.0f, 0.0f, -0.1f});
    addModel(*flare, "Sphere", {}, {0.08f, 0.08f, 0.08f}, "CoverMuzzleFlash", {1.0f, 0.9f, 0.5f, 1.0f});
    bullet.bulletFlare = flare;
    Ref<SceneObject> blood = part("BloodProjector", *bulletObject, {0.0f, 0.0f, 0.05f});
    addModel(*blood, "Quad", {}, {0.3f, 0.3f, 0.3f}, "CoverBlood", {0.5f, 0.0f, 0.0f, 1.0f});
    // Both blood decals start off, unlike the flare, which shows as soon as the bullet itself is
    // activated.
    blood->setActive(false);
    bullet.bloodProjector = blood;
    Ref<SceneObject> wallBlood = part("WallBloodProjector", *bulletObject, {0.0f, -1.0f, 0.05f});
    addModel(*wallBlood, "Quad", {}, {0.5f, 0.5f, 0.5f}, "CoverBlood", {0.4f, 0.0f, 0.0f, 1.0f});
    wallBlood->setActive(false);
    bullet.wallBloodProjector = wallBlood;

    // The flight's cameras: the kill director's own camera, and the camera riding behind the bullet.
    Ref<SceneObject> rig = SceneObject::create("KillCamRig");
    // The rig holds a second real camera. Left active, it would draw alongside the main camera
    // during normal play.
    rig->setActive(false);
    rig->add<engine::Camera>();
    auto& brain = rig->add<engine::CameraDirector>();
    auto& flightCam = part("FlightCam", *rig, {})->add<engine::VirtualCamera>();
    flightCam.priority = 20;
    flightCam.follow = bulletObject->transform();
    flightCam.followOffset = {0.0f, 0.3f, -1.5f};
    flightCam.lookAt = bulletObject->transform();

    Ref<SceneObject> launchObject = SceneObject::create("BulletLaunchController");
    auto& launch = launchObject->add<BulletLaunchController>();
    launch._bulletObject = bullet;
    launch.fireSound = sound(*launchObject, "BulletFire");
    launch.dropBaseSound = sound(*launchObject, "BulletDrop");
    launch.bulletTraveSound = sound(*launchObject, "BulletTravel");
    launch.mainCamera = mainCamera;
    launch.virtualCam = flightCam;
    Ref<SceneObject> pivot = part("FinalCamPivot", *launchObject, {});
    // Off until it is needed: at priority 40 its camera would otherwise outrank FlightCam and the
    // dolly cameras for the whole flight.
    pivot->setActive(false);
    launch.finalCamPivot = pivot;
    auto& lookAtCam = pivot->add<engine::VirtualCamera>();
    lookAtCam.priority = 40;
    launch.virtualCamSecond = lookAtCam;
    launch.virtualMagCam = magCam;
    Ref<SceneObject> bloodFx = part("BloodFx", *launchObject, {});
    auto& bloodBurst = bloodFx->add<engine::ParticleSystem>();
    setBurst(bloodBurst, 0.5f, 2.0f, 0.06f, 20);
    launch.bloodFx = bloodBurst;
    // The controller answers its own arrival event, with true as the fixed argument. The handler
    // is given by name as a string, so renaming ActivateOtherCams means changing it here too.
    launch.onsuccessfullyBulletReach.bind(launch, "ActivateOtherCams", engine::Value(true));

    // The camera tracks: a straight pass beside the bullet, and a curve round it.
    Ref<SceneObject> timeObject = SceneObject::create("BulletTime");
    // A tenth of normal speed: half a second of game time lasts five real seconds.
    timeObject->add<TimeScaleController>().slowTimeScale = 0.1f;
    auto& bulletTime = timeObject->add<BulletTimeController>();
    bulletTime.cameraBrain = brain;
    bulletTime.distanceToChangeCamera = 5.0f;
    BulletTimeController::BulletTrackingSetup side;
    // With the offset added, the pass runs from (0.8, 0.2, -2) to (0.8, 0.2, 2), level with the
    // bullet's side from behind it to in front of it.
    side.avaliableTrack = track(*timeObject, "SideTrack", {0.8f, 0.2f, 0.0f}, {{0.0f, 0.0f, -2.0f}, {0.0f, 0.0f, 2.0f}});
    side.avaliableDolly = dolly(*timeObject, "SideDolly");
    side.maxDistance = 1000.0f;
    BulletTimeController::BulletTrackingSetup around;
    // The curve crosses from x -1.5 to 1.5 behind the bullet, passes it on that side and comes
    // back to x -1 in front of it, at z 2.
    around.avaliableTrack = track(*timeObject, "AroundTrack", {0.0f, 0.3f, 0.0f},
                                  {{-1.5f, 0.0f, -1.5f}, {1.5f, 0.5f, -0.5f}, {1.5f, 0.0f, 1.0f}, {-1.0f, 0.3f, 2.0f}});
    around.avaliableDolly = dolly(*timeObject, "AroundDolly");
    // The same limit as the side track's, so distance alone does not favour either setup.
    around.maxDistance = 1000.0f;
    // The list takes copies of both setups, so they must be complete by now; later changes to the
    // locals would not reach the controller.
    bulletTime.bulletTackingSetup = {side, around};
    launch._bulletTimeController = bulletTime;
}
