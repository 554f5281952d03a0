/*
 * Writes the zone's state into the match display: timer, phase, warning, damage vignette and
 * distance. The Update and Show calls push values in from outside, while onFrame runs what needs
 * time, the warning's countdown and the vignette's pulse. Those two halves meet in warningTimer
 * and isVignetteActive. Widgets that are not assigned are skipped.
 */
#include "modes/battleroyale/BRZoneHUDUI.h"

#include <algorithm>
#include <cmath>

#include "engine/core/format.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/ui/graphics.h"

ENGINE_METHODS(BRZoneHUDUI, UpdatePhaseInfo, ShowWarning, SetVignetteActive)
ENGINE_FIELDS(BRZoneHUDUI, timerText, phaseText, timerPanel, warningPanel, warningText, warningDuration,
              damageVignette, vignetteColor, vignetteIntensity, vignettePulseSpeed, zoneStatusText,
              distanceToZoneText, warningTimer, isVignetteActive)

namespace {

constexpr engine::Color zoneHudRed{1, 0, 0, 1}, zoneHudGreen{0, 1, 0, 1};
constexpr int zoneHudSuddenDeath = 99;

}  // namespace

void BRZoneHUDUI::onStart() {
    if (warningPanel) warningPanel->setActive(false);
    if (damageVignette) {
        damageVignette->object().setActive(false);
        damageVignette->setAlpha(0.0f);
    }
}

void BRZoneHUDUI::onFrame() {
    if (warningTimer > 0.0f) {
        warningTimer -= engine::frameTime();
        if (warningTimer <= 0.0f && warningPanel) warningPanel->setActive(false);
    }
    if (isVignetteActive && damageVignette) {
        engine::Color c = vignetteColor;
        // Moves the sine from -1..1 to 0..1, so the alpha swings between 0 and vignetteIntensity;
        // a sine of 0 gives half of it.
        c.a = vignetteIntensity * (std::sin(engine::time() * vignettePulseSpeed) * 0.5f + 0.5f);
        damageVignette->color = c;
    }
}

void BRZoneHUDUI::UpdateTimer(float timeRemaining, bool isWarning) {
    if (!timerText) return;
    // The last frame of a wait or a shrink may run past 0; the label stops at 00:00.
    const float t = std::max(timeRemaining, 0.0f);
    // Both parts round down: 125.7 s gives 2 minutes and 5.7 s over, shown as 02:05.
    const int minutes = static_cast<int>(std::floor(t / 60.0f));
    const int seconds = static_cast<int>(std::floor(t - static_cast<float>(minutes) * 60.0f));
    timerText->text = engine::format("{0:00}:{1:00}", minutes, seconds);
    timerText->color = isWarning ? zoneHudRed : engine::Color::white();
}

void BRZoneHUDUI::UpdatePhaseInfo(int phaseNumber) {
    if (!phaseText) return;
    // Phase 99 is a marker and not a count; 3 reads "ZONE 3".
    phaseText->text = phaseNumber == zoneHudSuddenDeath ? "SUDDEN DEATH" : "ZONE " + std::to_string(phaseNumber);
}

void BRZoneHUDUI::ShowWarning(const std::string& message) {
    if (!warningPanel || !warningText) return;
    warningText->text = message;
    warningPanel->setActive(true);
    // A new warning replaces the text and restarts the full duration, even while an earlier one is
    // showing.
    warningTimer = warningDuration;
}

void BRZoneHUDUI::SetVignetteActive(bool active) {
    // Repeated calls with the same state end here, so the object is switched only on a change.
    if (active == isVignetteActive) return;
    isVignetteActive = active;
    if (!damageVignette) return;
    damageVignette->object().setActive(active);
    // Cleared so that the next switch-on starts transparent until onFrame sets the pulse.
    if (!active) damageVignette->setAlpha(0.0f);
}

void BRZoneHUDUI::UpdateDistanceInfo(float distance, bool isOutside) {
    if (zoneStatusText) {
        zoneStatusText->text = isOutside ? "OUTSIDE SAFE ZONE" : "IN SAFE ZONE";
        zoneStatusText->color = isOutside ? zoneHudRed : zoneHudGreen;
    }
    if (!distanceToZoneText) return;
    const bool shown = isOutside && distance > 0.0f;
    distanceToZoneText->object().setActive(shown);
    if (!shown) return;
    // Rewritten only when the whole metres change: this runs every frame.
    const int metres = static_cast<int>(std::ceil(distance));
    // The empty check lets the first text through even if the remembered number already matches.
    if (metres == shownMetres && !distanceToZoneText->text.empty()) return;
    shownMetres = metres;
    distanceToZoneText->text = std::to_string(metres) + "m to Safe Zone";
}
