#pragma once
// On the cover player: the aim tracker and the body's turn. While aiming, a ray from the shoulder
// the camera sits on tells whether a wall stands right in front of the gun (the blocked aim, which
// the weapon hub takes when it uses it); while aiming or in cover, the body turns towards the
// point the camera looks at, pitch included.
#include "engine/core/component.h"

namespace engine {
class Camera;
}
class AnimStates;
class WeaponControl;

class CompassDirectioninf : public engine::Behaviour {
    ENGINE_COMPONENT(CompassDirectioninf, engine::Behaviour)

public:
    struct OtherSettings {
        float lookSpeed = 5.0f;
        float lookDistance = 30.0f;  // how far ahead of the camera the body looks
    };

    // Designer-set
    engine::Ref<AnimStates> AS_S;
    engine::Ref<WeaponControl> Weap_Script;
    engine::Ref<engine::Transform> AimBlockracker;     // ray origin on the right shoulder
    engine::Ref<engine::Transform> AimBlockrackerLHS;  // ray origin on the left shoulder
    float AimTrackDistance = 0.0f;
    OtherSettings other;

    // Taken at start from the GlobalVars of the AS_S object
    engine::Ref<engine::SceneObject> cam;
    engine::Ref<engine::Camera> Mcamera;

    bool AimBlock = false;  // the aim is blocked

protected:
    void onStart() override;
    void onFrame() override;

private:
    void AimTracker();
    void Turn(float dt);
};
