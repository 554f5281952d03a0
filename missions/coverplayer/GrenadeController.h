#pragma once
// The cover player's grenade thrower, on a child of the player that turns with the camera's pivot.
// Holding "g" aims (the arc is drawn by DrawProjection), letting go starts the throw clip on the
// animator's grenade layer; the clip's events, forwarded by the weapon hub, release the grenade
// and end the throw, which spends one from the stored stock "grenades". With the stock empty,
// holding "g" freezes the game on the offer of grenades for a rewarded video.
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/events.h"
#include "engine/core/routine.h"

namespace engine {
class Animator;
class Text;
}  // namespace engine
class CameraRig;
class IKControl;
class InputControl;

class GrenadeController : public engine::Behaviour {
    ENGINE_COMPONENT(GrenadeController, engine::Behaviour)

public:
    // The throw clip's release: a grenade leaves the release point along the shot point's arc.
    void ThrowGrenade();
    // The throw clip's end: lowers the grenade layer, then spends one grenade.
    void DeactivateGrenadeLayer();
    // The rewarded video's grant: `reward` grenades on top of the stored stock; the game resumes.
    void Grenaderewrad(int reward);
    // The offer's close button: the game resumes without grenades.
    void closeRewardPanel();
    void UpdateQuantity();
    void GrenadePostionModifier(float value);  // moves the release point by -value along world x
    void SetGrenadeModifier(float value);      // kept; nothing reads it

    // Designer-set
    engine::Ref<engine::Animator> animatorController;
    engine::Ref<IKControl> iKControl;
    engine::Ref<InputControl> inputControl;
    engine::Ref<CameraRig> camerrig;
    engine::Ref<engine::Text> GrenadeQuantity_text;
    int GrenadeQuantity = 1;  // first-run value of "CurrentGrenadesQuantity"
    engine::Ref<engine::SceneObject> GrenadeButton;
    engine::Ref<engine::SceneObject> WatchVideoToGetGrenade;
    float BlastPowerY = 5.0f;           // upward throw speed; the camera's pitch moves it each frame
    float BlastPowerYfactor = 0.25f;    // BlastPowerY stays at or below 10 / this factor
    float BlastPowerZ = 5.0f;           // forward throw speed
    float invertY = 1.0f;               // sign of the pitch's effect
    engine::Ref<engine::SceneObject> grenade;  // the grenade template (GrenadeBlast and a rigid body)
    engine::Ref<engine::Transform> ShotPoint;            // throw direction and arc origin
    engine::Ref<engine::Transform> GrenadeReleasePoint;  // where the grenade is created
    engine::EventList<> OnDrawProjection;     // aiming starts
    engine::EventList<> onThrowGrenadeEvent;  // a throw ends
    engine::AudioClip GrenadePull, GrenadeThrow;

    // State
    int currentQuanity = 0;  // the stock
    bool IsDrawprojection = false;  // the player is aiming a grenade
    bool isThrowing = false;        // the end-of-throw routine runs
    float grenadeModifier = 0.0f;   // SetGrenadeModifier's value

    static constexpr int grenadeLayer = 4;
    static constexpr float minBlastPowerY = 6.9f;

protected:
    void onStart() override;
    void onFrame() override;

private:
    void StartThrow();
    engine::Routine RaiseGrenadeLayer();
    engine::Routine LowerGrenadeLayer();
    void PlayFlat(const engine::AudioClip& clip) const;
};
