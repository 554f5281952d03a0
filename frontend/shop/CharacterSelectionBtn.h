#pragma once
// One skin button of the character screen, and the stat bars it fills. Each enable replaces the
// button's listeners with its own tap, which sends "OnCharacterSelected" with the button up to the
// screen, and redraws it: icon, name, and the badge (the lock while the skin is not owned, the
// equipped mark while it is worn, nothing for an owned skin not worn).
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/data/assets.h"
#include "engine/math/color.h"

struct SkinsAssetFile;
namespace engine {
class Image;
class Text;
}  // namespace engine

// The five stat bars of a skin, each filled to its value / 100.
class CharacterUpdateDetails : public engine::Behaviour {
    ENGINE_COMPONENT(CharacterUpdateDetails, engine::Behaviour)

public:
    engine::Ref<engine::Image> UpdateArmourBg;
    engine::Ref<engine::Image> weaponDamage;
    engine::Ref<engine::Image> ReloadSpeed;
    engine::Ref<engine::Image> Accuracy;
    engine::Ref<engine::Image> Critical;

    void SetUpUI(const SkinsAssetFile* skin);
};

class CharacterSelectionBtn : public engine::Behaviour {
    ENGINE_COMPONENT(CharacterSelectionBtn, engine::Behaviour)

public:
    engine::AssetRef<SkinsAssetFile> AssetFile;
    std::string Name;        // display name, copied from the asset by the scene
    bool IsDefault = false;  // not read
    engine::Ref<engine::Text> ColorNameTxt;
    engine::Ref<engine::Image> LockPng;   // the lock or equipped badge
    std::string LockSprite;
    std::string UnlockSprite;
    engine::Ref<engine::Image> IconPng;
    std::string IconSprite;
    engine::Color SelectionColor{1.0f, 0.85f, 0.3f, 1.0f};
    engine::Color DeSelectColor{1.0f, 1.0f, 1.0f, 1.0f};
    int Price = 0;           // coins
    engine::Ref<CharacterUpdateDetails> CharacterUpdateComponent;

    void SetUpUI();
    void CharacterSelected(bool on);
    void SetUpStats();
    void OnButtonClicked();

protected:
    void onEnable() override;
};
