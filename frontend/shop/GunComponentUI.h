#pragma once
// One weapon button of the weapon screen's category pages. When it wakes it writes its rank label;
// each enable attaches its click to the screen's `GunSelected`. A selected button takes the
// selected sprite (and colour) and shows its video demonstration while the weapon is not owned.
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/data/assets.h"
#include "engine/math/color.h"

struct CustomGunsDetail;
class GunsSelectionController;
namespace engine {
class Image;
class SceneObject;
class Text;
}  // namespace engine

class GunComponentUI : public engine::Behaviour {
    ENGINE_COMPONENT(GunComponentUI, engine::Behaviour)

public:
    engine::AssetRef<CustomGunsDetail> gunFile;
    engine::Ref<engine::SceneObject> VideoDemonstration;   // shown while selected and not owned
    bool canBuyViaCoin = true;
    bool canBuyFromWV = true;
    bool canBuyFromIAP = false;
    engine::Ref<engine::Image> WeaponImg;
    engine::Ref<engine::Text> gunNameTxt;
    int requiredChapter = 0;                               // not read
    engine::Ref<engine::SceneObject> lockedImage;          // not read
    std::string unlockedImage;                             // sprite when not selected
    std::string SelectedImage;                             // sprite when selected
    bool doChangeColor = false;
    engine::Color selectioColor{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Color defaultColor{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Ref<engine::Text> LevelTxt;                    // the rank label
    engine::Ref<GunsSelectionController> gunSelectionController;

    // The rank label: "" without a rank gate, else "Lvl<color=yellow> " + (gate + 1).
    void UpdateLockStatus();
    void OnSelected(bool isSelected);
    // The click: this button to its screen.
    void Clicked();

protected:
    void onWake() override { UpdateLockStatus(); }
    void onEnable() override;
};
