#pragma once
// The weapon rig with the shot effects on its weapon holder and the player's pool behind them:
// entry 0 one-shot sounds ×4, entries 1 to 8 bullet-mark holders ×3 (dirt, metal, wood, glass,
// stone, then the melee lists of dirt, metal and wood), 9 arrows ×3, 10 shells ×4 and 11 grenades
// ×2. Weapons: 0 automatic rifle, 1 semi-automatic pistol, 2 shotgun (8 pellets), 3 knife, 4 bow.
// Impact objects carry one particle burst each; every sound list holds its own clip.
#include <string>

#include "player/testing/WeaponRig.h"

class ArrowObject;
class ShellEjection;
class WeaponEffects;
class ZirObjectPool;
struct MultiDimensionalPool;
namespace engine {
class AudioSource;
class Collider;
class RigidBody;
}  // namespace engine

namespace player_test {

struct EffectsRig : WeaponRig {
    enum Entry { Audio, DirtMarks, MetalMarks, WoodMarks, GlassMarks, StoneMarks, DirtMelee, MetalMelee, WoodMelee,
                 Arrows, Shells, Grenades, EntryCount };
    enum Weapon { Rifle, Pistol, Shotgun, Knife, Bow };
    static constexpr engine::Vector3 markSize{0.2f, 0.05f, 0.3f};  // the marks' authored local scale

    engine::Ref<WeaponEffects> effects;
    engine::Ref<ZirObjectPool> pool;
    engine::Ref<engine::SceneObject> markTemplate, arrowTemplate, shellTemplate, grenadeTemplate;

    EffectsRig();

    MultiDimensionalPool& entry(int index) const;
    // A box with a collider at `at` on `layer` with `tag`, scaled by `scale`.
    engine::Ref<engine::SceneObject> box(const char* name, engine::Vector3 at, int layer = 0,
                                         const char* tag = "Untagged", engine::Vector3 scale = {1, 1, 1});
    // The audio source that played last from entry 0, or null.
    engine::AudioSource* lastSound() const;
    // An arrow from the pool at `from`, flying along `dir` at `speed` with 10 extra damage, as the
    // bow sends one.
    ArrowObject& launchArrow(engine::Vector3 from, engine::Vector3 dir = {0, 0, 1}, float speed = 20.0f,
                             float visibleDelay = 0.0f);
    // A shell from the pool, attached to the gun and ejected as the rifle does it; `playerBody`
    // stands in for the player's rigid body (none: the walker's).
    ShellEjection& ejectShell(engine::RigidBody* playerBody, bool deadZone = false, bool gravity = false);
};

}  // namespace player_test
