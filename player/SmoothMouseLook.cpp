#include "player/SmoothMouseLook.h"

#include <algorithm>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/data/prefs.h"

ENGINE_METHODS(SmoothMouseLook, UpdateSensitivty)
ENGINE_FIELDS(SmoothMouseLook, rotationY, sensitivity, dzAiming)

void SmoothMouseLook::onStart() { UpdateSensitivty(); }

void SmoothMouseLook::UpdateSensitivty() {
    // An absent value is the settings default, not 0 (a frozen look).
    sensitivity = std::clamp(engine::Prefs::getFloat("Sensitvity", 2.0f), 0.0f, 5.0f);
    engine::logInfo("Sensitivity== " + engine::toText(sensitivity));
}
