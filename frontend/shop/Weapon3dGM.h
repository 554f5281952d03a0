#pragma once
// Shows the 3D model of the weapon chosen in the menu: when enabled, each entry's object is active
// exactly when its weapon is the selection's `selectedGun`; when none matches, the entry of
// `DefaultWeapon` shows instead (with no default, every model hides).
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/data/assets.h"

struct CustomGunsDetail;
struct MenueSelectionStats;
namespace engine {
class SceneObject;
}

struct Weapons3D {
    engine::AssetRef<CustomGunsDetail> WeaponAssetFile;
    engine::Ref<engine::SceneObject> WeaponObject;
};

class Weapon3dGM : public engine::Behaviour {
    ENGINE_COMPONENT(Weapon3dGM, engine::Behaviour)

public:
    std::vector<Weapons3D> AllWeapons;
    engine::AssetRef<MenueSelectionStats> menueStats;
    engine::AssetRef<CustomGunsDetail> DefaultWeapon;

    void ActivateSelectedWeapon();

protected:
    void onEnable() override { ActivateSelectedWeapon(); }
};
