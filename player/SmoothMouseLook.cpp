#include "player/SmoothMouseLook.h"

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "services/settings/Setting.h"

ENGINE_METHODS(SmoothMouseLook, UpdateSensitivty)
ENGINE_FIELDS(SmoothMouseLook, rotationY, inputY, sensitivity, dzAiming)

void SmoothMouseLook::onStart() { UpdateSensitivty(); }

void SmoothMouseLook::UpdateSensitivty() {
    // The settings screen owns the stored value and its rule (absent reads 2, kept within 0..5).
    sensitivity = Setting::StoredSensitivity();
    engine::logInfo("Sensitivity== " + engine::toText(sensitivity));
}
