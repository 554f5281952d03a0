#pragma once
// The zone's part of the HUD: the phase timer and label, the warning banner that hides itself
// after `warningDuration`, the pulsing vignette while the player is outside the current circle,
// and the player's status line with his distance to the next circle.
#include <string>

#include "engine/core/component.h"
#include "engine/math/color.h"

namespace engine {
class Image;
class SceneObject;
class Text;
}  // namespace engine

class BRZoneHUDUI : public engine::Behaviour {
    ENGINE_COMPONENT(BRZoneHUDUI, engine::Behaviour)

public:
    // "mm:ss"; red while `isWarning`, else white. A time below 0 shows as 0.
    void UpdateTimer(float timeRemaining, bool isWarning);
    // "ZONE n", or "SUDDEN DEATH" for 99.
    void UpdatePhaseInfo(int phaseNumber);
    // Needs both the panel and its text.
    void ShowWarning(const std::string& message);
    void SetVignetteActive(bool active);
    // The status line, and "<ceil(distance)>m to Safe Zone" only while outside at a distance above 0.
    void UpdateDistanceInfo(float distance, bool isOutside);

    // ---- Designer data
    engine::Ref<engine::Text> timerText, phaseText;
    engine::Ref<engine::SceneObject> timerPanel, warningPanel;
    engine::Ref<engine::Text> warningText;
    float warningDuration = 3.0f;  // s (scaled)
    engine::Ref<engine::Image> damageVignette;
    engine::Color vignetteColor{0.0f, 0.0f, 1.0f, 1.0f};
    float vignetteIntensity = 0.5f;
    float vignettePulseSpeed = 2.0f;
    engine::Ref<engine::Text> zoneStatusText, distanceToZoneText;

    // ---- Run-time state
    float warningTimer = 0.0f;
    bool isVignetteActive = false;

protected:
    void onStart() override;
    void onFrame() override;

private:
    int shownMetres = -1;  // the distance the label shows
};
