/*
 * Keys each report on the active scene's handle, or 0 when there is none, to suppress repeats.
 */
#include "hud/MissingInstanceLog.h"

#include "engine/core/log.h"
#include "engine/core/scenes.h"

void MissingInstanceLog::Report() {
    const engine::Scene* scene = engine::Scenes::active();
    const std::uint32_t handle = scene ? scene->handle() : 0;
    if (reported_ && handle == scene_) return;
    reported_ = true;
    scene_ = handle;
    engine::logError(line_);
}
