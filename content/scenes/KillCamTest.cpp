// The kill camera's test scene: a main camera with the player's follow camera, the director with
// its close-up, the kill camera with its bullet, cameras and two track setups, the cover HUD hub,
// and targets 40 m from the launch point: "KillTarget" (flesh hit boxes, a scene event sequencer),
// "Wreck" (replaced by a wreck when it dies), "RagdollTarget" (turns into a ragdoll) and a wall
// for the camera path checks.
#include "content/templates/CoverRig.h"
#include "content/templates/CoverServices.h"
#include "content/templates/MissionFinish.h"
#include "engine/anim/animator.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "engine/kits/cameras/virtual_camera.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "missions/BodyPartHealth.h"
#include "missions/CharacterHealth.h"
#include "missions/RagdollController.h"
#include "missions/killcam/EnemyController.h"
#include "missions/killcam/GameEffectsController.h"
#include "missions/killcam/VirtualCamInstance.h"
#include "services/util/GeneralScript.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

const engine::Color killCamSkin{0.7f, 0.55f, 0.4f, 1.0f};

// The collider and the drawn box get the same size, so what is seen is what can be hit. The
// returned part lets the caller set further fields, as targets() does for the head. Its damage
// scale stays at the component's default unless the caller changes it.
BodyPartHealth& hitBox(SceneObject& root, const char* name, Vector3 at, Vector3 size, const char* tag) {
    Ref<SceneObject> o = cover_content::part(name, root, at);
    // The Wreck passes null here, so its box keeps the tag it was created with.
    if (tag) o->setTag(tag);
    o->add<engine::BoxCollider>().setSize(size);
    cover_content::addModel(*o, "Box", {}, size, "CoverDummy", killCamSkin);
    return o->add<BodyPartHealth>();
}

// The three targets stand 6 m apart at z = 40, and each root lies at ground level, so child
// heights are measured from the floor.
void targets() {
    Ref<SceneObject> kill = cover_content::placed("KillTarget", {0.0f, 0.0f, 40.0f});
    kill->add<CharacterHealth>();
    kill->add<GeneralScript>();
    hitBox(*kill, "Body", {0.0f, 0.75f, 0.0f}, {0.8f, 1.5f, 0.4f}, "Flesh");
    // The body box ends at y = 1.5 and the head box spans 1.575 to 1.925, so the two never overlap
    // and a hit belongs to one of them.
    BodyPartHealth& head = hitBox(*kill, "Head", {0.0f, 1.75f, 0.0f}, {0.35f, 0.35f, 0.35f}, "Flesh");
    head.IsHead = true;
    head.DamageScale = 2.0f;

    Ref<SceneObject> wreck = cover_content::placed("Wreck", {6.0f, 0.0f, 40.0f});
    // The template is looked up by name, so this string must match the CarWreck template's
    // registered name.
    wreck->add<CharacterHealth>().DestroyedObject = engine::Templates::get("CarWreck");
    hitBox(*wreck, "Body", {0.0f, 0.6f, 0.0f}, {1.8f, 1.2f, 4.0f}, nullptr);

    Ref<SceneObject> ragdoll = cover_content::placed("RagdollTarget", {-6.0f, 0.0f, 40.0f});
    ragdoll->add<engine::Animator>().setController("MissionEnemy");
    ragdoll->add<RagdollController>();
    ragdoll->add<EnemyAnimationController>();
    ragdoll->add<EnemyController>();
    // Heights are measured from the root. Hips span 0.75 to 1.05, Chest 1.05 to 1.55 and Skull 1.6
    // to 1.9.
    const struct {
        const char* name;
        Vector3 at, size;
    } bones[] = {{"Hips", {0.0f, 0.9f, 0.0f}, {0.4f, 0.3f, 0.3f}},
                 {"Chest", {0.0f, 1.3f, 0.0f}, {0.5f, 0.5f, 0.3f}},
                 {"Skull", {0.0f, 1.75f, 0.0f}, {0.3f, 0.3f, 0.3f}}};
    for (const auto& bone : bones) {
        Ref<SceneObject> o = cover_content::part(bone.name, *ragdoll, bone.at);
        o->add<engine::BoxCollider>().setSize(bone.size);
        o->add<engine::RigidBody>();
        cover_content::addModel(*o, "Box", {}, bone.size, "CoverDummy", killCamSkin);
    }

    // The wall covers x = 2 to 4 at z = 30. A straight line from the launch point to KillTarget
    // runs along x = 0 and passes it 2 m away.
    Ref<SceneObject> wall = cover_content::placed("PathWall", {3.0f, 0.0f, 30.0f});
    auto& box = wall->add<engine::BoxCollider>();
    box.setSize({2.0f, 3.0f, 0.3f});
    // The centre is raised by half the height so that the wall stands on the floor. The model
    // repeats the size and offset, so change both together.
    box.setCenter({0.0f, 1.5f, 0.0f});
    cover_content::addModel(*wall, "Box", {0.0f, 1.5f, 0.0f}, {2.0f, 3.0f, 0.3f}, "CoverWall", {0.45f, 0.5f, 0.55f, 1.0f});
}

}  // namespace

// The order matters: the services must exist before the director is looked up in them, and the
// main camera before the director and the kill camera are built around it.
ENGINE_SCENE(KillCamTest, Fixture, "the kill camera's bullet, cameras and tracks, with three kinds of target") {
    Ref<SceneObject> floor = SceneObject::create("Floor");
    // With a thickness of 1, a centre at -0.5 puts the top face at y = 0. In z the floor runs from
    // -10 to 50, which takes in the targets.
    floor->transform().setPosition({0.0f, -0.5f, 20.0f});
    floor->add<engine::BoxCollider>().setSize({40.0f, 1.0f, 60.0f});
    cover_content::addModel(*floor, "Box", {}, {40.0f, 1.0f, 60.0f}, "CoverFloor", {0.5f, 0.5f, 0.45f, 1.0f});

    engine::create("CoverHudHub");
    const Ref<SceneObject> services = SceneObject::create("Services");
    cover_content::buildCoverServices(*services);

    Ref<SceneObject> cameraObject = cover_content::placed("Main Camera", {0.0f, 1.6f, -1.0f});
    cameraObject->setTag("MainCamera");
    auto& camera = cameraObject->add<engine::Camera>();
    Ref<SceneObject> follow = cover_content::placed("PlayerFollowCam", {0.0f, 1.6f, -1.0f});
    auto& followCam = follow->add<engine::VirtualCamera>();
    followCam.priority = 10;
    followCam.noiseAmplitudeGain = 1.0f;
    followCam.noiseFrequencyGain = 1.0f;
    follow->add<VirtualCamInstance>().virtualCam = followCam;

    GameEffectsController* director = services->findInChildren<GameEffectsController>(true);
    // Without a director there is no close-up camera, and the kill camera is then built with null
    // in its place.
    engine::VirtualCamera* magCam = director ? cover_content::buildFinishDirector(*director, camera) : nullptr;
    if (director) director->playLastMagAnimation = true;
    cover_content::buildKillCamera(camera, magCam);

    cover_content::placed("LaunchPoint", {0.0f, 1.5f, 0.0f});
    targets();
}
