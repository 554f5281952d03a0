/*
 * Takes a dropped crate from its landing to the hand-over of a weapon. A collision raises the
 * landing event and shrinks the parachute; a detected player gets the pick button, whose press
 * opens the list and has the weapons drawn once, with a button built for each. A button shows its
 * weapon and sends its click back up the hierarchy as a message, which ends in the player's
 * inventory selecting that weapon. The buttons therefore have to stay somewhere below the crate
 * for a choice to arrive.
 */
#include "modes/battleroyale/AirDropCrate.h"

#include <algorithm>

#include "engine/core/enum_names.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/graphics.h"
#include "player/FPSPlayer.h"
#include "player/PlayerWeapons.h"

ENGINE_METHODS(AirDropCrate, OnPlayerDetected, ShowWeaponsList, ShowWeapons, WeaponSelected)
ENGINE_FIELDS(AirDropCrate, PickButton, OnGroundDetected, parashute, WeaponsList, AllWeapons, VIPWeapons, ButtonComponent,
              MinWeaponsToPlace, maxWeaponsToPlace, ScrollViewContent, PlayerWeaponsComponent, AlreadyPopulated)
ENGINE_METHODS(CrateDropWeaponModel, SetUP, RewardWeapon)
ENGINE_FIELDS(CrateDropWeaponModel, WeaponAssetFile, Icon, weaponName, NormalSprite, VIPSprite)

void AirDropCrate::onCollisionEnter(const engine::Collision&) {
    OnGroundDetected.raise();
    if (parashute) engine::scaleTo(*parashute, 0.0f, 0.5f);
}

void AirDropCrate::OnPlayerDetected(bool Status) {
    if (PickButton) PickButton->setActive(Status);
    if (!Status && WeaponsList) WeaponsList->setActive(false);
}

void AirDropCrate::ShowWeaponsList() {
    if (PickButton) PickButton->setActive(false);
    if (WeaponsList) WeaponsList->setActive(true);
    ShowWeapons();
}

void AirDropCrate::ShowWeapons() {
    if (AlreadyPopulated) return;
    // Set before the draw, so closing and reopening the list shows the same weapons instead of new
    // ones.
    AlreadyPopulated = true;
    if (ScrollViewContent)
        for (size_t i = ScrollViewContent->childCount(); i-- > 0;) engine::destroy(ScrollViewContent->child(i).object());
    SelectedWeapons.clear();
    // Up to two VIP weapons, drawn independently (the same one may come twice).
    const int vip = std::min(static_cast<int>(VIPWeapons.size()), 2);
    for (int i = 0; i < vip; ++i)
        SelectedWeapons.push_back(VIPWeapons[engine::Random::range(0, static_cast<int>(VIPWeapons.size()))]);
    // Then distinct others: a draw of one already listed is lost, not redrawn.
    const int wanted = engine::Random::range(MinWeaponsToPlace, maxWeaponsToPlace + 1);
    // Counting starts at vip because the VIP weapons fill part of the wanted total. With two of
    // them and limits of 3 and 5, wanted is 3 to 5, which leaves one to three draws and a list of
    // 2 to 5 weapons. The emptiness test avoids drawing an index from an empty list.
    for (int i = vip; i < wanted && !AllWeapons.empty(); ++i) {
        const auto& drawn = AllWeapons[engine::Random::range(0, static_cast<int>(AllWeapons.size()))];
        if (std::find(SelectedWeapons.begin(), SelectedWeapons.end(), drawn) == SelectedWeapons.end())
            SelectedWeapons.push_back(drawn);
    }
    if (!ButtonComponent) {
        engine::logError(object().path() + ": AirDropCrate has no ButtonComponent; the weapon list stays empty");
        return;
    }
    for (const auto& weapon : SelectedWeapons) {
        engine::Ref<engine::SceneObject> button = engine::create(*ButtonComponent, ScrollViewContent.get());
        if (!button) continue;
        button->setActive(true);
        if (auto* model = button->find<CrateDropWeaponModel>()) model->SetUP(weapon);
    }
    ButtonComponent->setActive(true);
}

void AirDropCrate::WeaponSelected(engine::Ref<CrateDropWeaponModel> WeaponModel) {
    // An inventory assigned in the scene wins; otherwise the player's own is fetched at the first
    // choice and kept.
    if (!PlayerWeaponsComponent && FPSPlayer::instance) PlayerWeaponsComponent = FPSPlayer::instance->PlayerWeaponsComponent;
    if (PlayerWeaponsComponent && WeaponModel) {
        PlayerWeapons& weapons = *PlayerWeaponsComponent;
        // SelectWeapon is a routine, and it is started on the inventory rather than on the crate,
        // which only triggers it.
        weapons.startRoutine(
            weapons.SelectWeapon(weapons.GetSelectedWeaponIndex(WeaponModel->WeaponAssetFile), false, false, false));
    } else if (!PlayerWeaponsComponent) {
        engine::logError(object().path() + ": AirDropCrate finds no player weapons; the chosen weapon is not handed over");
    }
    if (PickButton) PickButton->setActive(false);
    if (WeaponsList) WeaponsList->setActive(false);
}

void CrateDropWeaponModel::SetUP(engine::AssetRef<CustomGunsDetail> weapon) {
    WeaponAssetFile = weapon;
    // A null asset is still stored above, but the button keeps the look of its template.
    if (!weapon) return;
    if (Icon) Icon->sprite = weapon->WeaponSprite;
    if (weaponName) weaponName->text = std::string(engine::enumName(weapon->weaponName));
    if (auto* background = find<engine::Image>()) background->sprite = weapon->IsVipWeapon ? VIPSprite : NormalSprite;
}

void CrateDropWeaponModel::RewardWeapon() {
    // The text has to match the method name in AirDropCrate, so renaming one means renaming the
    // other.
    engine::messageUp(object(), "WeaponSelected", engine::Value(engine::Ref<CrateDropWeaponModel>(this)));
}
