#pragma once
// The supply planes of the battle royale: from its start the dropper launches a plane every
// `spawnInterval` s (the first after 0.35 of it) from one of the start points nearest to but at
// least 80 to 120 units from the player; each plane flies along its facing, drops a crate after
// 3 to 9 s and is gone `exitTime` s later.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

class CrateDropperPlane : public engine::Behaviour {
    ENGINE_COMPONENT(CrateDropperPlane, engine::Behaviour)

public:
    // Added to each plane: flies and drops.
    class PlaneController : public engine::Behaviour {
        ENGINE_COMPONENT(PlaneController, engine::Behaviour)

    public:
        void Initialize(float planeSpeed, float dropDelay, float exitDelay, engine::Ref<engine::SceneObject> crate,
                        engine::Ref<engine::SceneObject> plane);

        float speed = 0.0f;
        float dropTime = 0.0f;
        float exitTime = 0.0f;
        engine::Ref<engine::SceneObject> cratePrefab;

    protected:
        void onFrame() override;

    private:
        engine::Routine DropAndLeave(engine::Ref<engine::SceneObject> plane);
    };

    // Launches one plane (none without a plane template, start points or player).
    void SpawnPlane();

    // Scene data
    engine::Ref<engine::SceneObject> planePrefab;
    std::vector<engine::Ref<engine::Transform>> spawnPoints;  // their facing is the flight direction
    float planeSpeed = 10.0f;    // units/s
    float dropTime = 5.0f;       // s to the drop, give or take -2..4
    float exitTime = 2.0f;       // s from the drop to the plane's end
    float spawnInterval = 10.0f; // s
    engine::Ref<engine::SceneObject> PlayerTarget;
    engine::Ref<engine::SceneObject> cratePrefab;

protected:
    void onStart() override;

private:
    engine::Routine Schedule();
    // The start point for the next plane.
    engine::Transform* PickSpawnPoint() const;
};
