#pragma once
// The battle-royale safe zone: the blue circle (the current zone) shrinks phase by phase towards
// the white circle (the next zone), drawn at random inside it. Outside the blue circle the player
// takes damage at the phase's rhythm; after the last phase the circle stays where it is, either
// still hurting (sudden death) or no longer (finished). It drives the zone's world objects, HUD and
// minimap; the bots test the circle themselves (BRZoneNPCDamage). All circle tests are horizontal:
// a point on the edge is inside.
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/instance.h"
#include "engine/data/assets.h"
#include "engine/math/vector3.h"
#include "modes/battleroyale/BRZonePhaseData.h"

class BRZoneHUDUI;
class BRZoneMinimapUI;
class BRZoneVisual;
namespace engine {
class AudioSource;
class Transform;
}  // namespace engine

enum class ZoneState { Idle = 0, WaitingToShow = 1, ShowingNextZone = 2, Shrinking = 3, SuddenDeath = 4, Finished = 5 };

class BRZoneManager : public engine::Behaviour {
    ENGINE_COMPONENT(BRZoneManager, engine::Behaviour)

public:
    static inline engine::Instance<BRZoneManager, engine::At::Wake, engine::Keep::First> Instance{"Instance"};

    // Starts, or starts again, from the initial circle. Without phase data (or with no phases) it
    // writes "BRZoneManager: Phase Data is missing!" and stays idle.
    void StartZoneSystem();

    // Horizontal tests against the blue (current) and the white (next) circle.
    bool IsInsideZone(engine::Vector3 position) const;
    bool IsInsideWhiteZone(engine::Vector3 position) const;
    // Horizontal distance to the centre minus the radius: negative inside.
    float GetDistanceFromZoneEdge(engine::Vector3 position) const;
    float GetDistanceFromWhiteZoneEdge(engine::Vector3 position) const;

    // The steps of a phase, in the order they come.
    void AdvanceToNextPhase();
    engine::Vector3 GenerateNextZoneCenter(float maxShift) const;
    void StartShrinking();
    void EnterSuddenDeath();
    void HandleDamageTick();

    // ---- Designer data
    engine::AssetRef<BRZonePhaseData> zonePhaseData;
    engine::Ref<engine::Transform> playerTransform;
    engine::Ref<BRZoneVisual> zoneVisual;
    engine::Ref<BRZoneHUDUI> zoneHUD;
    engine::Ref<BRZoneMinimapUI> zoneMinimapUI;
    engine::AudioClip zoneWarningClip;  // at each shrink start
    int skipToPhase = 0;                // index of the first phase
    bool autoStart = false;
    float startDelay = 5.0f;  // s (scaled) after the manager starts, with `autoStart`

    // ---- Run-time state
    ZoneState currentState = ZoneState::Idle;
    int currentPhaseIndex = 0;
    engine::Vector3 currentCenter, nextCenter, startShrinkCenter;
    float currentRadius = 0.0f, nextRadius = 0.0f, startShrinkRadius = 0.0f;
    float timer = 0.0f;               // s left of the wait or the shrink
    float nextDamageTickTime = 0.0f;  // game time of the next tick
    BRZoneConfig currentPhaseConfig;  // the phase being played, or the last one after it
    engine::Ref<engine::AudioSource> audioSource;

protected:
    void onWake() override;
    void onStart() override;
    void onFrame() override;

private:
    void PlayOnce(const engine::AudioClip& clip) const;
    void UpdateHudStatus();
    void RedrawMinimap() const;
};
