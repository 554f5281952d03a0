// The cover player with its camera rig, the cover HUD and the mission services on a floor, facing
// its targets: a dummy with body and head hit boxes at 20 m and another at 40 m, an explosive drum,
// a metal wall at 20 m and a friendly collider that hurts a Health of its own. For the weapon hub's
// runs and tests; its autopilot aims and fires bursts at the wall and the dummy, fires blind,
// switches guns and prints shots, hits and health once a second.
#include <string>

#include "content/templates/CoverRig.h"
#include "content/templates/CoverServices.h"
#include "engine/core/autopilot.h"
#include "engine/core/format.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/kits/overlays/damage_indicators.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "missions/BodyPartHealth.h"
#include "missions/CharacterHealth.h"
#include "missions/ImpactInteractable.h"
#include "missions/coverplayer/Health.h"
#include "missions/coverplayer/PlayerHealth.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

Ref<SceneObject> target(const char* name, Vector3 position) {
    Ref<SceneObject> o = SceneObject::create(name);
    o->transform().setPosition(position);
    return o;
}

Ref<SceneObject> part(const char* name, SceneObject& parent, Vector3 localPosition) {
    Ref<SceneObject> o = SceneObject::create(name, parent);
    o->transform().setLocalPosition(localPosition);
    return o;
}

// A character with a body hit box (0.8 m wide, 1.5 m tall) and a head hit box that doubles the damage.
void dummy(const char* name, Vector3 position) {
    Ref<SceneObject> root = target(name, position);
    root->add<CharacterHealth>();
    Ref<SceneObject> body = part("Body", *root, {0.0f, 0.75f, 0.0f});
    body->add<engine::BoxCollider>().setSize({0.8f, 1.5f, 0.4f});
    body->add<BodyPartHealth>();
    cover_content::addModel(*body, "Box", {}, {0.8f, 1.5f, 0.4f}, "CoverDummy", {0.7f, 0.55f, 0.4f, 1.0f});
    Ref<SceneObject> head = part("Head", *root, {0.0f, 1.75f, 0.0f});
    head->add<engine::SphereCollider>().setRadius(0.2f);
    auto& headBox = head->add<BodyPartHealth>();
    headBox.IsHead = true;
    headBox.DamageScale = 2.0f;
    cover_content::addModel(*head, "Sphere", {}, {0.4f, 0.4f, 0.4f}, "CoverDummy", {0.7f, 0.55f, 0.4f, 1.0f});
}

void buildTargets() {
    dummy("Dummy", {0.5f, 0.0f, 20.0f});
    dummy("FarDummy", {-4.0f, 0.0f, 40.0f});

    Ref<SceneObject> drum = target("Drum", {-2.0f, 0.0f, 15.0f});
    drum->add<CharacterHealth>().Health = 50;
    drum->add<engine::BoxCollider>().setSize({0.6f, 1.0f, 0.6f});
    drum->find<engine::BoxCollider>()->setCenter({0.0f, 0.5f, 0.0f});
    drum->add<BodyPartHealth>().IsExplodeable = true;
    cover_content::addModel(*drum, "Cylinder", {0.0f, 0.5f, 0.0f}, {0.6f, 0.5f, 0.6f}, "CoverDrum",
                            {0.7f, 0.1f, 0.1f, 1.0f});

    Ref<SceneObject> wall = target("Wall", {4.0f, 0.0f, 20.0f});
    auto& wallBox = wall->add<engine::BoxCollider>();
    wallBox.setSize({2.0f, 3.0f, 0.3f});
    wallBox.setCenter({0.0f, 1.5f, 0.0f});
    wall->add<ImpactInteractable>().impactObject = ImpactObjects::Metal;
    cover_content::addModel(*wall, "Box", {0.0f, 1.5f, 0.0f}, {2.0f, 3.0f, 0.3f}, "CoverWall",
                            {0.45f, 0.5f, 0.55f, 1.0f});

    Ref<SceneObject> friendly = target("Friendly", {-4.0f, 0.0f, 10.0f});
    auto& capsule = friendly->add<engine::CapsuleCollider>();
    capsule.setCenter({0.0f, 0.9f, 0.0f});
    capsule.setHeight(1.8f);
    capsule.setRadius(0.3f);
    auto& health = friendly->add<Health>();
    friendly->add<PlayerHealth>().healthReference = health;
    cover_content::addModel(*friendly, "Capsule", {0.0f, 0.9f, 0.0f}, {0.6f, 0.9f, 0.6f}, "CoverFriendly",
                            {0.3f, 0.4f, 0.7f, 1.0f});
}

}  // namespace

ENGINE_SCENE(CoverWeaponTest) {
    Ref<SceneObject> floor = SceneObject::create("Floor");
    floor->transform().setPosition({0.0f, -0.5f, 0.0f});
    floor->add<engine::BoxCollider>().setSize({60.0f, 1.0f, 100.0f});
    cover_content::addModel(*floor, "Box", {}, {60.0f, 1.0f, 100.0f}, "CoverFloor", {0.5f, 0.5f, 0.45f, 1.0f});

    engine::create("CoverHudHub");
    cover_content::buildCoverServices(*SceneObject::create("Services"));
    cover_content::createCoverRig({0.0f, 0.0f, 0.0f});
    if (auto* indicators = engine::findFirstOfType<engine::DamageIndicatorManager>(true))
        if (auto* camera = engine::findFirstOfType<engine::Camera>(true)) indicators->playerCamera = camera->transform();
    buildTargets();
}
