#pragma once
// The mission finish's slow-motion and final-bullet director: the final stage arms it when one
// enemy is left, a cleared stage plays its slow-motion beat, and the killing shot hands its bullet
// over to it: an optional close-up of the gun's last magazine at almost frozen time, then the
// launch of the kill camera.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/events.h"
#include "engine/core/instance.h"
#include "engine/core/routine.h"
#include "engine/data/assets.h"
#include "engine/physics/physics.h"

namespace engine {
class RadialBlurFilter;
}
struct MenueSelectionStats;

class GameEffectsController : public engine::Behaviour {
    ENGINE_COMPONENT(GameEffectsController, engine::Behaviour)

public:
    // Read for the selected level's gun kind.
    engine::AssetRef<MenueSelectionStats> menueStats;
    // The next stage clear or final kill plays the plain slow motion (rocket-launcher levels).
    bool playSimpleSlowMo = false;
    // The next killing shot on the last enemy becomes the final bullet (set by the final stage).
    bool playLastMagAnimation = false;
    // Launch the final bullet at once, without the magazine close-up.
    bool playFinalBullet = false;
    // The close-up of the gun's last magazine.
    engine::Ref<engine::SceneObject> gunMagAnimation;
    // Real seconds the slow-motion beat holds 0.1.
    float slowMoTime = 1.0f;
    // Real seconds the magazine close-up lasts.
    float damagerBulletWait = 2.0f;
    // The director of the running scene (the last one woken).
    static inline engine::Instance<GameEffectsController> instance;
    // Raised when the final bullet starts; listeners join at run time.
    engine::EventList<> onPlayingFinalBullet;
    // True from the start of the final bullet to the end of the scene; other components consult it.
    static bool isPlayingFinalBullet;
    // The darkening overlay shown when the final bullet starts.
    engine::Ref<engine::SceneObject> shade;
    // True while the magazine close-up plays, until the kill camera's bullet arrives.
    bool isMagAnimationPlaying = false;
    // The blur whose strength the slow-motion beat tweens.
    engine::Ref<engine::RadialBlurFilter> radialfast;

    // Started by the cover player's weapon on itself for the killing shot: `bulletTransform` is
    // where the kill camera's bullet starts, `hit` the hit on the hit box, `onKillEvent` the list
    // that deals the kill when that bullet arrives (handed on as it is, never copied).
    engine::Routine LookForSlowBullet(engine::Ref<engine::Transform> bulletTransform, engine::Hit hit,
                                      std::shared_ptr<engine::EventList<>> onKillEvent);
    // A slow-motion beat when `playSimpleSlowMo` is set.
    void LookForEffect();
    // A slow-motion beat (a cleared stage).
    void LookForEffectIndependent();
    // The beat: `initialSlowMoTime` for 0.25 s real, 0.1 for `slowMoTime` s real, then a ramp back
    // to exactly 1. It waits while the game is held at 0 before each of its writes, and ends when
    // the director is gone.
    engine::Routine PlaySimpleSlowMo(float initialSlowMoTime);
    // Time scale and the fixed step that goes with it.
    static void AdjustTime(float timeScale);

protected:
    void onStart() override;

private:
    void StartFinalBullet();
    void Launch(const engine::Ref<engine::Transform>& bulletTransform, const engine::Hit& hit,
                const std::shared_ptr<engine::EventList<>>& onKillEvent, bool lowered);
    void TweenBlur(float to);
};
