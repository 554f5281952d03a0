#pragma once
// The battle royale's drop-in and supplies as scene parts, shared by the gameplay scene and the
// drop demo: the ride with its craft, diver, cameras, region names and dive button, handing over
// to the first-person player at the landing; the ground loot on its points; the supply planes and
// their weapon crates, each of which leaves a loot box where it lands; the ground weapons' pick
// button.
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector3.h"

class BRWeaponPickManager;
class CrateDropperPlane;
class FPSPlayer;
class LandingController;
class PlayerLanding;
class SpawnManager;
namespace engine {
class Camera;
class SceneObject;
}  // namespace engine

namespace br_drop_parts {

// Bound to the landing: the drop rig goes and the first-person player comes back (his cameras on,
// no longer invulnerable).
class BRDropHandOver : public engine::Behaviour {
    ENGINE_COMPONENT(BRDropHandOver, engine::Behaviour)

public:
    void HandOver();

    engine::Ref<engine::SceneObject> character, dropCamera;
    engine::Ref<FPSPlayer> player;
    std::vector<engine::Ref<engine::Camera>> playerCameras;
    bool landed = false;

protected:
    void onStart() override;  // the player waits unseen and unhurt until the landing
};

// On the weapon crate: its first landing puts a loot box beside it and starts the box's scatter.
class BRCrateLanding : public engine::Behaviour {
    ENGINE_COMPONENT(BRCrateLanding, engine::Behaviour)

public:
    void Landed();

    bool landed = false;
    engine::Ref<engine::SceneObject> lootBox;
};

struct DropInSetup {
    std::vector<std::pair<engine::Vector3, float>> craftStarts;               // position and yaw
    std::vector<std::pair<const char*, engine::Vector3>> regionNames;         // floating labels
    float landingRadius = 3.0f;  // the hand-over comes at touch-down
};

struct DropIn {
    engine::Ref<LandingController> ride;
    engine::Ref<PlayerLanding> landing;
    engine::Ref<engine::SceneObject> character, diveButton;
    engine::Ref<BRDropHandOver> handOver;
};

// The ride for `player`, its dive button and tip on `canvas`; the player waits where he stands.
DropIn buildDropIn(engine::SceneObject& canvas, FPSPlayer& player, const DropInSetup& setup);
// The one pick button of the ground weapons, on `canvas`.
engine::Ref<BRWeaponPickManager> buildWeaponPickButton(engine::SceneObject& canvas);
// A spawn tracker (the first one lives on) and the ground loot: ammunition and rifles.
engine::Ref<SpawnManager> buildGroundLoot(const std::vector<engine::Vector3>& ammoPoints,
                                          const std::vector<engine::Vector3>& weaponPoints, int maxWeapons);
// Six start points on a ring of `radius` at `height`, each facing the centre.
engine::Ref<CrateDropperPlane> buildSupplyPlanes(engine::SceneObject& player, float radius, float height);
// The gameplay scene's drop-in over its island (`islandHalf` its half size) with the ground loot,
// the pick button and the supply planes; the landing switches `dropPanel` off, which starts the zone.
DropIn buildIslandDropIn(engine::SceneObject& canvas, FPSPlayer& player, engine::SceneObject* dropPanel, float islandHalf);

}  // namespace br_drop_parts
