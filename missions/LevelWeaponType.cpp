#include "missions/LevelWeaponType.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/reset.h"
#include "engine/core/scenes.h"
#include "frontend/selection/MenueSelectionStats.h"

namespace {

// The scene of the last warning: every cover class asks each frame, the log hears it once.
uint32_t weaponTypeWarnedScene = 0;

ON_ENGINE_RESET([] { weaponTypeWarnedScene = 0; })

// `why` builds the reason only when the line is written (once per scene).
template <class Why>
Enums::WeaponTypeCast rifleBecause(Why&& why) {
    const engine::Scene* scene = engine::Scenes::active();
    const uint32_t handle = scene ? scene->handle() : 0;
    if (weaponTypeWarnedScene != handle || handle == 0) {
        weaponTypeWarnedScene = handle;
        engine::logWarning("Level weapon: " + why() + "; the rifle is used");
    }
    return Enums::WeaponTypeCast::Rifle;
}

}  // namespace

Enums::WeaponTypeCast LevelWeaponType(const engine::AssetRef<MenueSelectionStats>& selection) {
    const MenueSelectionStats* stats = selection.get();
    if (!stats) return rifleBecause([] { return std::string("no selection asset"); });
    const LevelDataFile* level = stats->selectedLevel.get();
    if (!level) return rifleBecause([&] { return "the selection \"" + selection.name() + "\" names no level"; });
    const int kind = level->weaponType;
    if (kind < 0 || kind > static_cast<int>(Enums::WeaponTypeCast::RocketLauncher))
        return rifleBecause([&] {
            return "level \"" + stats->selectedLevel.name() + "\" has weaponType " + std::to_string(kind) +
                   ", which names no gun";
        });
    return static_cast<Enums::WeaponTypeCast>(kind);
}
