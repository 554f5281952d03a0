/*
 * Switches the weapon models in one or two passes over the list, the first for the selected gun
 * and the second for the default if nothing matched. A pass turns models off as well as on, so the
 * last one decides what shows.
 */
#include "frontend/shop/Weapon3dGM.h"

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "frontend/shop/CustomGunsDetail.h"

ENGINE_METHODS(Weapon3dGM, ActivateSelectedWeapon)

void Weapon3dGM::ActivateSelectedWeapon() {
    if (AllWeapons.empty()) return;
    const MenueSelectionStats* stats = menueStats.get();
    const engine::AssetRef<CustomGunsDetail> selected = stats ? stats->selectedGun : engine::AssetRef<CustomGunsDetail>{};
    // Each model active exactly when its weapon is `shown`; true when one matched.
    auto showOnly = [this](const engine::AssetRef<CustomGunsDetail>& shown) {
        bool matched = false;
        for (const Weapons3D& entry : AllWeapons) {
            // Two empty references must not count as a match, so an entry without a weapon stays
            // off.
            const bool on = shown && entry.WeaponAssetFile && entry.WeaponAssetFile == shown;
            if (engine::SceneObject* model = entry.WeaponObject.get()) model->setActive(on);
            matched = matched || on;
        }
        return matched;
    };
    if (!showOnly(selected) && DefaultWeapon) showOnly(DefaultWeapon);
}
