/*
 * Handles a weapon button's click, its rank label and its selected look. A click hands the button
 * itself to the selection screen and changes nothing here; the look changes when OnSelected is
 * called.
 */
#include "frontend/shop/GunComponentUI.h"

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/ui/graphics.h"
#include "engine/ui/widgets.h"
#include "frontend/shop/CustomGunsDetail.h"
#include "frontend/shop/GunsSelectionController.h"

ENGINE_METHODS(GunComponentUI, UpdateLockStatus, OnSelected, Clicked)
ENGINE_FIELDS(GunComponentUI, VideoDemonstration, canBuyViaCoin, canBuyFromWV, canBuyFromIAP, WeaponImg, gunNameTxt,
              unlockedImage, SelectedImage, doChangeColor, LevelTxt, gunSelectionController)

void GunComponentUI::onEnable() {
    if (engine::Button* button = object().find<engine::Button>()) {
        // Enabling can happen many times, so the old listener is removed first; otherwise one
        // click would select the weapon repeatedly.
        button->onClick.remove(*this, &GunComponentUI::Clicked);
        button->onClick.add(*this, &GunComponentUI::Clicked);
    }
}

void GunComponentUI::Clicked() {
    if (GunsSelectionController* screen = gunSelectionController.get()) screen->GunSelected(*this);
}

void GunComponentUI::UpdateLockStatus() {
    engine::Text* label = LevelTxt.get();
    if (!label) return;
    const CustomGunsDetail* gun = gunFile.get();
    // The gate is a 0-based rank, so a stored 4 is shown as 5.
    label->text = !gun || gun->MinRankRequired == 0
                      ? std::string()
                      : "Lvl<color=yellow> " + std::to_string(gun->MinRankRequired + 1);
}

void GunComponentUI::OnSelected(bool isSelected) {
    if (engine::Image* image = object().find<engine::Image>()) {
        image->sprite = isSelected ? SelectedImage : unlockedImage;
        if (doChangeColor) image->color = isSelected ? selectioColor : defaultColor;
    }
    // Ownership is read only at this moment, so a purchase made while the button is selected hides
    // the demonstration at the next OnSelected call.
    if (engine::SceneObject* demo = VideoDemonstration.get())
        demo->setActive(isSelected && gunFile && !gunFile->HasGun());
}
