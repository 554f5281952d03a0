#pragma once
// The cover player's input hub: the one place where the touch controls become movement and action
// state. Each frame it reads the named axes and buttons into its own flags (forward and sideways
// input, sprint, aim, fire, melee), turns the body towards the camera's aim, switches weapons,
// toggles run mode, rolls and taunts, and hands it all to AnimStates. After every frame's updates
// it tells its listeners whether the player aims.
#include "engine/core/component.h"
#include "engine/core/events.h"
#include "engine/core/instance.h"
#include "engine/data/assets.h"

namespace engine {
class Animator;
class Camera;
}  // namespace engine
struct MenueSelectionStats;
class AnimStates;
class CoverSystemControl;
class Health;
class IKControl;
class LadderControl;
class MoveToLocation;
class WeaponControl;

class InputControl : public engine::Behaviour {
    ENGINE_COMPONENT(InputControl, engine::Behaviour)

public:
    struct OtherSettings {
        float lookSpeed = 10.0f;     // rewritten at each turn: 30 while aiming, else 10
        float lookDistance = 30.0f;  // metres ahead of the camera pivot that the body turns towards
    };

    // The hub of the running scene (the last one woken; never cleared by the game).
    static inline engine::Instance<InputControl> instance;

    // Aiming forced from outside (scene bindings): while on, releasing the aim button keeps aiming.
    void AimState(bool val);
    // One step of turning the body towards the point the camera looks at.
    void CharacterLook();
    // Drops the combat stance; reached by name 15 s after the stance was found on.
    void UnAgresive();

    // Zoom events, raised after every frame's updates: the in-list then the bool list with true
    // while aiming, the bool list with false then the out-list otherwise. The bool list takes
    // runtime listeners, dropped once their component is gone.
    engine::EventList<> onZoomInEvents, onZoomOutEvents;
    engine::EventList<bool> onZoomedInOutDelegateEvents;

    // Designer-set
    engine::AssetRef<MenueSelectionStats> menueStats;  // a sniper level keeps aiming on
    bool AssignInput = false;  // false: input is read, but the body never turns and AnimStates gets no movement
    engine::Ref<MoveToLocation> MoveCustom_Script;     // the scripted walk, optional
    OtherSettings other;

    // Links, taken from the own object at start
    engine::Ref<AnimStates> AS_Script;
    engine::Ref<WeaponControl> Weap_Script;
    engine::Ref<CoverSystemControl> Cover_Script;
    engine::Ref<engine::Animator> anim;
    engine::Ref<Health> Health_Script;
    engine::Ref<IKControl> IK_Script;
    engine::Ref<LadderControl> Ladder_Script;
    // From the GlobalVars of the own object at start
    engine::Ref<engine::SceneObject> cam;  // the camera rig
    engine::Ref<engine::Camera> Mcamera;   // the main camera

    // This frame's input
    float v = 0.0f;  // forward (doubled in run mode)
    float H = 0.0f;  // sideways (doubled in run mode)
    float turn = 0.0f;
    bool Sprint = false;
    bool aim = false;
    bool Customaim = false;
    bool fire = false;  // read by the weapon hub
    bool melee = false;
    // Copies of the cover edges taken at the end of the previous frame
    bool leftfree = false, Rightfree = false;

protected:
    void onStart() override;
    void onFrame() override;
    void onLateFrame() override;

private:
    void ReadInput();
    float ReadSideways(bool runMode);
    void ScheduleStanceEnd();
    void PlaceScopeCamera();
    bool IsSniperLevel() const;
    float AnimatorFloat(const char* name) const;

    // Scaled time of the last stance-timer call, so frames that do not advance time (time scale 0)
    // add no more calls that could never fire before the stance is found off.
    bool stanceCallPending = false;
    float stanceCallTime = 0.0f;
};
