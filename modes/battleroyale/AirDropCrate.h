#pragma once
// The air-dropped weapon crate: it lands on its parachute, offers the player a short list of
// weapons (up to two VIP ones and a few distinct others) through one choice button each, and
// hands the chosen weapon to the player's inventory.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/events.h"
#include "engine/data/assets.h"
#include "frontend/shop/CustomGunsDetail.h"

namespace engine {
class Image;
class SceneObject;
class Text;
class Transform;
}  // namespace engine
class PlayerWeapons;
class CrateDropWeaponModel;

class AirDropCrate : public engine::Behaviour {
    ENGINE_COMPONENT(AirDropCrate, engine::Behaviour)

public:
    // The player comes near (true) or leaves: the pick button shows or hides; leaving hides the list.
    void OnPlayerDetected(bool Status);
    // The pick button: the list opens, filled once per crate.
    void ShowWeaponsList();
    void ShowWeapons();
    // Reached by the message "WeaponSelected" from a choice button.
    void WeaponSelected(engine::Ref<CrateDropWeaponModel> WeaponModel);

    // Scene data
    engine::Ref<engine::SceneObject> PickButton;
    engine::EventList<> OnGroundDetected;
    engine::Ref<engine::Transform> parashute;
    engine::Ref<engine::SceneObject> WeaponsList;
    std::vector<engine::AssetRef<CustomGunsDetail>> AllWeapons, VIPWeapons;
    engine::Ref<engine::SceneObject> ButtonComponent;  // the choice button template
    int MinWeaponsToPlace = 0, maxWeaponsToPlace = 0;
    engine::Ref<engine::Transform> ScrollViewContent;
    engine::Ref<PlayerWeapons> PlayerWeaponsComponent;

    // State
    std::vector<engine::AssetRef<CustomGunsDetail>> SelectedWeapons;
    bool AlreadyPopulated = false;

protected:
    void onCollisionEnter(const engine::Collision& collision) override;
};

class CrateDropWeaponModel : public engine::Behaviour {
    ENGINE_COMPONENT(CrateDropWeaponModel, engine::Behaviour)

public:
    void SetUP(engine::AssetRef<CustomGunsDetail> weapon);
    // The button's click: tells the crate above which weapon was chosen.
    void RewardWeapon();

    engine::AssetRef<CustomGunsDetail> WeaponAssetFile;
    engine::Ref<engine::Image> Icon;
    engine::Ref<engine::Text> weaponName;
    std::string NormalSprite, VIPSprite;  // the button's own background
};
