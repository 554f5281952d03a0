#pragma once
// The scene's one service that moves the first-person player onto a place and turns his view to
// face the place's direction: a free spawn point (the bot-match respawn, the zombie revive, its
// own start), or a given place (a bot pool's start place, the battle-royale landing).
#include <vector>

#include "engine/core/component.h"
#include "engine/core/instance.h"
#include "engine/core/routine.h"
#include "engine/math/vector3.h"

namespace engine {
class Transform;
}
class SmoothMouseLook;

class PlayerPositinUpdater : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerPositinUpdater, engine::Behaviour)

public:
    static inline engine::Instance<PlayerPositinUpdater> instance;  // taken at wake, the latest wins

    // With `useYTransform`: exactly on `newTransform`, or without one on a free spawn point (else
    // the drawn one); without it: `targetTransform`'s x and z at the player's own height. The view
    // turns to the yaw of `newTransform` (or the drawn point) less the player's own yaw.
    void UpdatePosition(engine::Ref<engine::Transform> newTransform);
    // A free spawn point (else the drawn one), or `targetTransform` as above; the view takes the
    // drawn point's yaw, also when another point gave the position.
    void UpdatePosition();
    // The remainder of `angle` / 360 with the sign of `angle`, less 360 above 180.
    static float WrapAngle(float angle);

    bool isbattleroyal = false;  // no operation reads it
    float updateDelay = 0.0f;    // of the placement at start, s
    bool updateOnStart = true;
    engine::Ref<engine::Transform> fpsPlayer;
    std::vector<engine::Ref<engine::Transform>> randomSpawnPoints;  // each carries a SpawnPoint
    engine::Ref<engine::Transform> targetTransform;  // the place without `useYTransform`
    bool useYTransform = false;
    engine::Ref<SmoothMouseLook> playeRotationControl;

protected:
    void onStart() override;

private:
    engine::Routine PlaceAtStart();
    // The first free point in array order, pinged; none when every usable point is busy.
    engine::Transform* TakeFreePoint();
    // Entry `index` when it is set, alive and carries a SpawnPoint.
    engine::Transform* UsablePoint(int index) const;
    int DrawIndex() const;
    // Moves the player to `position` (non-kinematic afterwards) and sets the look's yaw.
    void Place(engine::Vector3 position, float rotationX);
    engine::Vector3 HorizontalTarget() const;
};
