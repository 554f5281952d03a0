/*
 * Scans the engine's loaded scenes in order, stopping at the first matching name.
 */
#include "frontend/selection/SceneList.h"

#include "engine/core/scenes.h"

bool IsSceneLoaded(std::string_view name) {
    for (size_t i = 0; i < engine::Scenes::count(); ++i)
        if (engine::Scenes::at(i).name() == name) return true;
    return false;
}
