#pragma once
// Poses a podium avatar when it starts: one of its idle settings at random (or the designers'
// test setting), the animator's idle, face-turn speed and head animation, and the hand IK of
// that setting (both hands, the left alone or the right alone).
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector3.h"

namespace engine {
class Animator;
}
class IKControl;

// One idle pose: its animation and where the hands rest on the gun (local positions and local
// Euler angles of the hand targets).
struct AvatarIKSettings {
    int animationID = 0;
    bool UseIk = false;
    bool useBothHands = false;
    bool UseLeftHandOnly = false;
    engine::Vector3 leftHandIKValue, rightHandIKValue;
    engine::Vector3 lefthandRotation, rightHandRotation;
};

class AvatarIKControlManager : public engine::Behaviour {
    ENGINE_COMPONENT(AvatarIKControlManager, engine::Behaviour)

public:
    // Designer values
    bool isTesting = false;   // pose testingID instead of a random setting
    int testingID = 1;
    engine::Ref<IKControl> IKComponent;
    std::vector<AvatarIKSettings> avatarSettings;

    // Runtime
    engine::Ref<engine::Animator> AnimatorComponent;   // found when it starts
    int randomSettings = -1;                           // the chosen setting; -1 before the pose

    static constexpr float faceTurnMin = 0.3f, faceTurnMax = 1.35f;

protected:
    void onStart() override;
};
