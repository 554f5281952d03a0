// The death pieces of the test characters and the templates they create: the loose gun, the body
// copy "TestSoldierDead" (the soldiers' bone names, loose rigid bodies) and the four drops, which
// carry only their look ("AmmoDrop", "GrenadeDrop", "MedDrop", "GoldDrop").
#include "content/templates/NpcDeathParts.h"

#include "content/scenes/greybox.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "engine/kits/overlays/world_markers.h"
#include "engine/physics/physics.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "enemies/LocationDamage.h"
#include "enemies/Timed.h"
#include "hud/feedback/MHealthBarComponent.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

// A body part by its path from the character's root, and the mass of its rigid body. The six
// masses add up to 39.
struct RagdollPart {
    const char* path;
    float mass;
};
// Parents before children, so that each joint finds its parent's body.
constexpr RagdollPart ragdollParts[] = {
    {"Hips", 12.0f},
    {"Hips/Spine/Chest", 8.0f},
    {"Hips/Spine/Chest/UpperChest/Neck/Head", 4.0f},
    {"Hips/LeftUpperLeg", 6.0f},
    {"Hips/RightUpperLeg", 6.0f},
    {"Hips/Spine/Chest/UpperChest/RightUpperArm", 3.0f},
};

engine::RigidBody& body(SceneObject& part, float mass) {
    auto& rb = part.add<engine::RigidBody>();
    rb.setMass(mass);
    // Kinematic bodies follow their bones and ignore gravity and pushes, so the character holds
    // together until something turns this off.
    rb.setKinematic(true);
    return rb;
}

// Joints each body to the nearest body above it.
void joint(SceneObject& part) {
    // The walk starts at the parent, so a part never finds its own body, and passes over bones
    // without one: Head skips Neck and UpperChest and is jointed to Chest. Hips stays without a
    // joint unless the root or something above it has a body.
    for (engine::Transform* up = part.transform().parent(); up; up = up->parent()) {
        if (engine::RigidBody* parentBody = up->object().find<engine::RigidBody>()) {
            part.add<engine::ConeTwistJoint>().connect(*parentBody);
            return;
        }
    }
}

Ref<SceneObject> deathPartBone(const char* name, SceneObject& parent, Vector3 local) {
    Ref<SceneObject> b = SceneObject::create(name, parent);
    b->transform().setLocalPosition(local);
    return b;
}

Ref<SceneObject> drop(SceneObject& root, const char* mesh, engine::Color colour) {
    // The look is raised by 0.15, half of its 0.3 size, so a box drop rests on the ground when its
    // root is placed there.
    root.setActive(false);
    greybox::look(root, mesh, {0.3f, 0.3f, 0.3f}, "NpcDrop", colour, {0, 0.15f, 0});
    return root;
}

}  // namespace

namespace npc_death_content {

// Each offset is relative to the bone before, so the heights over the root add up: 0.95, 1.10,
// 1.30, 1.45, 1.60 and 1.72 for the head. The returned pointers own nothing; the bones belong to
// the hierarchy below the root.
Skeleton addSkeleton(SceneObject& root) {
    Skeleton s{};
    s.hips = deathPartBone("Hips", root, {0, 0.95f, 0}).get();
    s.spine = deathPartBone("Spine", *s.hips, {0, 0.15f, 0}).get();
    s.chest = deathPartBone("Chest", *s.spine, {0, 0.2f, 0}).get();
    s.upper = deathPartBone("UpperChest", *s.chest, {0, 0.15f, 0}).get();
    s.neck = deathPartBone("Neck", *s.upper, {0, 0.15f, 0}).get();
    s.head = deathPartBone("Head", *s.neck, {0, 0.12f, 0}).get();
    return s;
}

// The arm bone is made first because the last entry of the table looks for it. Bones and the motor
// controller must be on the root before this call, since both are looked up here and not later.
void addRagdoll(SceneObject& root) {
    if (engine::Transform* upper = root.transform().find("Hips/Spine/Chest/UpperChest")) {
        Ref<SceneObject> arm = deathPartBone("RightUpperArm", upper->object(), {0.28f, 0.05f, 0});
        arm->setLayer(13);
        arm->setTag("Flesh");
        arm->add<engine::BoxCollider>().setSize({0.12f, 0.4f, 0.12f});
        auto& part = arm->add<LocationDamage>();
        part.AIComponent = root.find<AIMotorController>();
        part.damageMultiplier = 0.75f;
    }
    for (const RagdollPart& part : ragdollParts) {
        engine::Transform* t = root.transform().find(part.path);
        // Missing bones are passed over. The bones from addSkeleton include no legs, so without
        // separately added ones a character gets four bodies: hips, chest, head and arm.
        if (!t) continue;
        body(t->object(), part.mass);
        joint(t->object());
    }
}

// The root must already carry its AIDamageComponent, which is used without a null check. The
// sound, taunt and drop lists are appended to, so a second call on the same root would enter
// everything twice.
void addDeathKit(SceneObject& root, bool dissolve) {
    auto& health = *root.find<AIDamageComponent>();
    // The held gun hangs from UpperChest, 1.35 over the root on addSkeleton's bones. Without that
    // bone gunObj stays unset, but the loose gun is still linked.
    if (engine::Transform* upper = root.transform().find("Hips/Spine/Chest/UpperChest")) {
        Ref<SceneObject> gun = deathPartBone("Gun", upper->object(), {0.25f, -0.1f, 0.35f});
        greybox::look(*gun, "Box", {0.06f, 0.1f, 0.5f}, "NpcGun", {0.15f, 0.15f, 0.15f, 1});
        health.gunObj = gun->transform();
    }
    // The loose gun has the held one's size, material name and colour, so one can replace the
    // other without a visible change.
    health.gunItem = engine::Templates::get("TestLooseGun");

    // The bar over the character: a marker whose indicator holds the fill and the group that fades it.
    Ref<SceneObject> marker = SceneObject::create("HealthMarker", root);
    // On addSkeleton's bones this is 0.38 over the head bone.
    marker->transform().setLocalPosition({0, 2.1f, 0});
    auto& worldMarker = marker->add<engine::WorldMarker>();
    Ref<SceneObject> indicator = SceneObject::create("HealthIndicator", *marker);
    indicator->add<engine::Canvas>();
    worldMarker.indicator = indicator->add<engine::UiRect>();
    indicator->add<engine::UiGroup>();
    Ref<SceneObject> fill = SceneObject::create("Fill", *indicator);
    fill->add<engine::UiRect>();
    auto& image = fill->add<engine::Image>();
    // A filled image shows its level by how much of it is drawn, so the bar can shrink without
    // resizing its rect.
    image.imageType = engine::ImageType::Filled;
    indicator->add<MHealthBarComponent>().powerBarFilled = image;

    for (const char* clip : {"NpcDie1", "NpcDie2"}) health.dieSound.push_back(engine::AudioClip::find(clip));
    for (const char* clip : {"NpcTaunt1", "NpcTaunt2"}) health.characterTaunts.push_back(engine::AudioClip::find(clip));
    for (const char* item : {"AmmoDrop", "GrenadeDrop", "MedDrop", "GoldDrop"})
        health.dropableItems.emplace_back(engine::Templates::get(item));

    if (!dissolve) return;
    auto& timed = root.add<Timed>();
    // Disabled from the start, so the dissolve does not run while the character is alive.
    timed.setEnabled(false);
    if (SceneObject* look = root.transform().find("Look") ? &root.transform().find("Look")->object() : nullptr)
        if (auto* renderer = look->find<engine::Renderer>()) {
            // The material is swapped now, not at death, so the character wears it from the
            // beginning. Without a "Look" child or a renderer on it, Timed is still added but gets
            // no renderer.
            renderer->setMaterial(greybox::material("NpcDissolve", {0.4f, 0.4f, 0.35f, 1}));
            timed.renderer = *renderer;
        }
}

}  // namespace npc_death_content

ENGINE_TEMPLATE(TestLooseGun) {
    root.setActive(false);
    root.setLayer(0);
    root.add<engine::BoxCollider>().setSize({0.06f, 0.1f, 0.5f});
    // Not kinematic, unlike the ragdoll's bodies, so a copy falls as soon as it is activated.
    root.add<engine::RigidBody>().setMass(3.0f);
    greybox::look(root, "Box", {0.06f, 0.1f, 0.5f}, "NpcGun", {0.15f, 0.15f, 0.15f, 1});
}

// The soldier's bones with loose rigid bodies: a body copy to pose and push.
ENGINE_TEMPLATE(TestSoldierDead) {
    root.setActive(false);
    const npc_death_content::Skeleton bones = npc_death_content::addSkeleton(root);
    // Only three of the six bones get a collider and a body; Spine, UpperChest and Neck just carry
    // the offsets between them.
    for (SceneObject* part : {bones.hips, bones.chest, bones.head}) {
        part->setLayer(13);
        part->add<engine::BoxCollider>().setSize({0.35f, 0.3f, 0.25f});
        part->add<engine::RigidBody>().setMass(part == bones.hips ? 12.0f : 5.0f);
    }
    // Joined after the loop, when all three bodies exist. The chain is the one joint() would find:
    // chest to hips, head to chest.
    bones.chest->add<engine::ConeTwistJoint>().connect(*bones.hips->find<engine::RigidBody>());
    bones.head->add<engine::ConeTwistJoint>().connect(*bones.chest->find<engine::RigidBody>());
    greybox::look(*bones.chest, "Capsule", {0.6f, 0.9f, 0.5f}, "NpcBody", {0.35f, 0.3f, 0.3f, 1});
}

// addDeathKit looks the four drops up by these names, so a rename has to be made in both places.
ENGINE_TEMPLATE(AmmoDrop) { drop(root, "Box", {0.8f, 0.7f, 0.2f, 1}); }
ENGINE_TEMPLATE(GrenadeDrop) { drop(root, "Sphere", {0.2f, 0.5f, 0.2f, 1}); }
ENGINE_TEMPLATE(MedDrop) { drop(root, "Box", {0.9f, 0.9f, 0.9f, 1}); }
ENGINE_TEMPLATE(GoldDrop) { drop(root, "Cylinder", {0.95f, 0.8f, 0.1f, 1}); }
