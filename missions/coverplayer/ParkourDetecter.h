#pragma once
// The cover player's parkour probes. Every frame a ray from the jump probe along its forward axis
// finds the ground (or a "Slide" slope, which turns the body along it); when "Climb" is pressed,
// three short rays from the low, top and dense probes look for obstacles tagged "Parkour".
#include "engine/core/component.h"
#include "engine/physics/physics.h"

namespace engine {
class Animator;
}
class AnimStates;

class ParkourDetecter : public engine::Behaviour {
    ENGINE_COMPONENT(ParkourDetecter, engine::Behaviour)

public:
    engine::Ref<AnimStates> AS_S;        // taken at start
    engine::Ref<engine::Animator> anim;  // taken at start

    // Findings
    bool PHigh = false, PLow = false, PDense = false, PJump = false, Sliding = false;

    float prkrdtector = 0.4f;  // length of the three parkour probes, metres
    // Probe origins, each probing along its own forward axis (designer-set)
    engine::Ref<engine::Transform> ParkourDetector, ParkourDetectorTop, ParkourDetectorDense, ParkourDetectorJump;
    engine::Hit VaultHit, ClimbHit, DenseHit;

protected:
    void onStart() override;
    void onFrame() override;

private:
    void GroundProbe();
    bool ParkourProbe(const engine::Ref<engine::Transform>& from, engine::Hit& hit) const;
};
