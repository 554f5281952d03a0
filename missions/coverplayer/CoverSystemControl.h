#pragma once
// The cover player's cover system: probes forward for a cover surface, toggles cover on the
// "TakeCover" button, keeps the body turned to face the surface, tells whether the cover is full
// height and which of its edges are open, starts the animator's cover and slide states and matches
// the slide to the cover point. Scripted moments put the player into cover and out again
// (`TriggerAutoCoer`). Nothing of it runs on sniper levels.
#include "engine/anim/anim_runtime.h"
#include "engine/core/component.h"
#include "engine/core/tags.h"
#include "engine/data/assets.h"
#include "engine/physics/physics.h"

namespace engine {
class Animator;
class Transform;
}  // namespace engine
struct MenueSelectionStats;
class AnimStates;
class Health;

class CoverSystemControl : public engine::Behaviour {
    ENGINE_COMPONENT(CoverSystemControl, engine::Behaviour)

public:
    // Normalised clip times between which the slide's right foot is matched to the cover point.
    static constexpr float m_CoverMatchTargetStart = 0.05f;
    static constexpr float m_CoverMatchTargetStop = 0.5f;

    void TakeCover();     // `Cover` flips
    void SlideToCover();  // the animator trigger "StartCover"
    void DonePSlidin();   // the slide's animation event: the long sprint probe is done
    // Scripted cover: in (root motion off 2 s later, "CloseCCall" on) or out ("ExitCover", then
    // `exitedFromCover` after `coverExitTime`, root motion back on a frame later).
    void TriggerAutoCoer(bool status);
    void GetOutOfCover();    // the animator trigger "ExitCover"
    void ExitedFromCover();  // `exitedFromCover` = true; reached by name
    engine::Routine EnableCoverMode();  // waits one frame; nothing else

    // Designer-set
    engine::AssetRef<MenueSelectionStats> menueStats;  // a sniper level switches the component off
    engine::Ref<engine::Animator> anim;                // the own object's when empty
    engine::LayerMask CastLayer;                       // layers of the forward probe
    float cvrdtector = 4.0f;        // current forward probe length, metres
    float cvrdtectorSprint = 5.0f;  // probe length while sprinting towards cover
    float cvrdCloseDist = 2.0f;     // close-call distance and length of the edge probes
    engine::Ref<engine::Transform> CoverDetector;      // origin of the forward probe
    engine::Ref<engine::Transform> CoverDetectorLeft;  // origins of the edge probes
    engine::Ref<engine::Transform> CoverDetectorRight;
    engine::Ref<engine::Transform> CoverDetectorUp;
    float coverExitTime = 1.0f;  // seconds from a scripted exit to `exitedFromCover`

    // Links, taken at start
    engine::Ref<AnimStates> AS_Script;
    engine::Ref<Health> heath_Script;

    // State
    engine::AnimStateView stateInfo;  // layer 0's state, as the slide matching last saw it
    engine::Hit Coverhit;             // the last result of the forward probe
    bool CoverDhukse = false;         // "StartCover" has fired for the current cover
    bool CloseCall = false;           // cover was taken within `cvrdCloseDist` of the surface
    bool Cover = false;               // the player is in cover
    bool CoverFull = false;           // the cover reaches above the upper probe
    bool CoverOutLeft = false;        // the left edge probe finds no cover: that edge is open
    bool CoverOutRight = false;       // the same for the right edge
    float cvrddetectordefault = 0.0f;  // the walking probe length, `cvrdtector` at start
    bool doneSlidin = false;           // the slide into cover is done (ends the long sprint probe)
    bool exitedFromCover = true;       // a scripted exit has finished; the scripted walk waits for it

protected:
    void onStart() override;
    void onFrame() override;

private:
    bool IsSniperLevel() const;
    void CoverInput();
    void SlideMatching();
    void EdgeProbes();
    void FaceSurface();
    engine::Routine RootMotionOffLater();
    engine::Routine RootMotionOnNextFrame();
};
