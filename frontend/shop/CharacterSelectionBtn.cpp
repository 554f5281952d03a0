/*
 * Draws a skin button and passes its tap on without selecting anything itself. The message goes up
 * to the character screen, which calls CharacterSelected on its buttons; each redraws and tints
 * itself, and the chosen one fills the stat bars.
 */
#include "frontend/shop/CharacterSelectionBtn.h"

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/ui/graphics.h"
#include "engine/ui/widgets.h"
#include "frontend/shop/SkinsAssetFile.h"

ENGINE_FIELDS(CharacterUpdateDetails, UpdateArmourBg, weaponDamage, ReloadSpeed, Accuracy, Critical)
ENGINE_METHODS(CharacterSelectionBtn, SetUpUI, CharacterSelected, SetUpStats, OnButtonClicked)
ENGINE_FIELDS(CharacterSelectionBtn, Name, IsDefault, ColorNameTxt, LockPng, LockSprite, UnlockSprite, IconPng,
              IconSprite, Price, CharacterUpdateComponent)

void CharacterUpdateDetails::SetUpUI(const SkinsAssetFile* skin) {
    engine::logError("Update UI");
    // Without a skin the bars keep their last fill.
    if (!skin) return;
    const struct {
        const engine::Ref<engine::Image>& bar;
        float value;
    } bars[] = {{UpdateArmourBg, skin->PlayerArmour}, {weaponDamage, skin->weaponDamgae}, {ReloadSpeed, skin->ReloadSPeed},
                {Accuracy, skin->Accuracry}, {Critical, skin->Critical}};
    for (const auto& b : bars)
        if (engine::Image* image = b.bar.get()) image->setFillAmount(b.value / 100.0f);
}

void CharacterSelectionBtn::onEnable() {
    if (engine::Button* button = object().find<engine::Button>()) {
        // Without this, each enable would add another listener and one tap would send several
        // messages. It also drops listeners added elsewhere.
        button->onClick.removeAll();
        button->onClick.add(*this, &CharacterSelectionBtn::OnButtonClicked);
    }
    SetUpUI();
}

void CharacterSelectionBtn::OnButtonClicked() {
    engine::messageUp(object(), "OnCharacterSelected", engine::Value(engine::Ref<CharacterSelectionBtn>(*this)));
}

void CharacterSelectionBtn::SetUpUI() {
    if (engine::Image* icon = IconPng.get()) icon->sprite = IconSprite;
    const SkinsAssetFile* skin = AssetFile.get();
    const bool owned = skin && skin->IsUnlocked();
    // Worn counts only for an owned skin, so a leftover equip flag on a locked skin still shows
    // the lock. A button without an asset counts as not owned.
    const bool equipped = owned && skin->IsEquipped();
    if (engine::Image* badge = LockPng.get()) {
        badge->object().setActive(!owned || equipped);
        badge->sprite = owned ? UnlockSprite : LockSprite;
    }
    if (engine::Text* name = ColorNameTxt.get()) name->text = Name;
}

void CharacterSelectionBtn::CharacterSelected(bool on) {
    SetUpUI();
    if (engine::Image* image = object().find<engine::Image>()) image->color = on ? SelectionColor : DeSelectColor;
    // Only the chosen button writes the bars, since buttons may share one set and a deselected one
    // would overwrite it.
    if (on) SetUpStats();
}

void CharacterSelectionBtn::SetUpStats() {
    if (CharacterUpdateDetails* stats = CharacterUpdateComponent.get()) stats->SetUpUI(AssetFile.get());
}
