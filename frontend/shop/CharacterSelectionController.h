#pragma once
// The character screen of the main menu: the skin buttons, the chosen skin's 3D model and stat
// bars, and buy (coins), unlock by videos, equip and continue. Opening and closing it selects the
// first equipped skin (on a first launch the default skin, which becomes equipped). With
// `doOpenScreenOnEquip` set by a selection screen, equipping or continuing opens
// `specialScreenToOpen` once; continuing without it goes back.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/data/assets.h"

struct PlayerWallet;
struct RanksProfiles;
class CharacterSelectionBtn;
class MenueScreen;
namespace engine {
class SceneObject;
class Text;
}  // namespace engine

// A skin's 3D model on the character screen, tied to its button.
class Character3DSelection : public engine::Behaviour {
    ENGINE_COMPONENT(Character3DSelection, engine::Behaviour)

public:
    engine::Ref<::CharacterSelectionBtn> CharacterSelectionBtn;
};

class CharacterSelectionController : public engine::Behaviour {
    ENGINE_COMPONENT(CharacterSelectionController, engine::Behaviour)

public:
    engine::Ref<engine::SceneObject> notEnoughCoins;
    engine::AssetRef<::PlayerWallet> PlayerWallet;
    engine::AssetRef<RanksProfiles> RankProfile;
    std::vector<engine::Ref<::Character3DSelection>> Character3DSelection;
    std::vector<engine::Ref<CharacterSelectionBtn>> CharacterSelectionBtns;
    engine::Ref<CharacterSelectionBtn> DefaultCharacterSkin;
    engine::Ref<engine::SceneObject> VideoAddButton;   // carries the skin's video counter
    engine::Ref<engine::SceneObject> EquipButton;
    engine::Ref<engine::SceneObject> BuyWeaponButton;
    engine::Ref<engine::SceneObject> ContinueButton;
    engine::Ref<engine::Text> EquipTxt;
    engine::Ref<engine::Text> PriceTxt;
    engine::Ref<engine::Text> RankMsg;
    engine::Ref<CharacterSelectionBtn> CurrentSelectedCharacter;
    // The screen chain, written by the selection screens.
    bool doOpenScreenOnEquip = false;
    engine::Ref<MenueScreen> specialScreenToOpen;

    // Received as the message "OnCharacterSelected" from a skin button.
    void OnCharacterSelected(engine::Ref<CharacterSelectionBtn> button);
    void UpdateStatus();
    // The stored rank reaches the selected skin's gate.
    bool RankReachedToUnlock() const;
    void EquipCharacter();
    void ContinueToNextScreen();
    void BuySkin();
    // The videos were watched: the skin is owned, no coins taken.
    void BuySkinWithAdd();
    void LookForLastEquipped();
    void ResetAdBool(bool open) { doOpenScreenOnEquip = open; }
    void UpdateButtonStates() {}

protected:
    void onEnable() override { LookForLastEquipped(); }
    void onDisable() override { LookForLastEquipped(); }

private:
    // The chain's next screen, once: true when it opened.
    bool OpenChainedScreen();
};
