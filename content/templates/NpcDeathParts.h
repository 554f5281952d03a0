#pragma once
// The bones the test characters are built on, and what they die with: rigid bodies on their body
// parts (the ragdoll), the gun they drop, the health bar over them, the dissolve, their voices and
// their drops.
namespace engine {
class SceneObject;
}

namespace npc_death_content {

// The soldiers' bones from the hips up, each one under the one before: "Hips" 0.95 m over the
// root, then "Spine", "Chest", "UpperChest", "Neck" and "Head".
struct Skeleton {
    engine::SceneObject *hips, *spine, *chest, *upper, *neck, *head;
};
Skeleton addSkeleton(engine::SceneObject& root);

// A kinematic rigid body jointed to its parent's on each body part, six in all (one on "Chest").
void addRagdoll(engine::SceneObject& root);
// The held gun ("Gun" under the right hand, its loose copy "TestLooseGun"), the health-bar marker,
// die sounds, two activation taunts, the four drops and, with `dissolve`, the dissolve of the body.
void addDeathKit(engine::SceneObject& root, bool dissolve);

}  // namespace npc_death_content
