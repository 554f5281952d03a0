/*
 * Keeps the look sensitivity in the preferences and passes slider changes on. Reads and writes
 * share one range check, so a bad value stored by other means is still corrected when read. The
 * handler stores before it refreshes, because the looks fetch the value themselves.
 */
#include "services/settings/Setting.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/data/prefs.h"
#include "engine/ui/widgets.h"
#include "missions/coverplayer/CameraRig.h"

ENGINE_METHODS(Setting, Sensitvity)
ENGINE_FIELDS(Setting, Senstivity_slider, smoothMouseLook, CameraRigComponent)

namespace {
constexpr const char* sensitivityKey = "Sensitvity";

// Non-finite values are caught first, since clamping would let NaN through. Infinity therefore
// gives the default 2, not the maximum 5.
float inRange(float value) {
    if (!std::isfinite(value)) return Setting::DefaultSensitivity;
    return std::clamp(value, 0.0f, Setting::MaxSensitivity);
}
}  // namespace

float Setting::StoredSensitivity() { return inRange(engine::Prefs::getFloat(sensitivityKey, DefaultSensitivity)); }

void Setting::StoreSensitivity(float value) { engine::Prefs::setFloat(sensitivityKey, inRange(value)); }

void Setting::Sensitvity() {
    engine::Slider* slider = Senstivity_slider.get();
    if (!slider) {
        engine::logError("Setting has no sensitivity slider; the sensitivity is not stored");
        return;
    }
    StoreSensitivity(slider->value());
    if (CameraRig* rig = CameraRigComponent.get()) rig->UpdateSensitivity();
    if (engine::Behaviour* look = smoothMouseLook.get()) engine::invokeMethod(*look, "UpdateSensitivty");
}
