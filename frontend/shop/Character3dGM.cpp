/*
 * Makes the body in the scene match the equip flags stored by the skin assets.
 */
#include "frontend/shop/Character3dGM.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "frontend/shop/SkinsAssetFile.h"

void Character3dGM::onEnable() {
    const bool anyEquipped = std::any_of(AllCharacterSkins.begin(), AllCharacterSkins.end(), [](const CharactersSkins3D& s) {
        return s.AsssetFile && s.AsssetFile->IsEquipped();
    });
    // Must come before the loop, which reads the flag again to activate the default body.
    if (!anyEquipped && DefaultSkin) DefaultSkin->SetEquipped(true);
    for (const CharactersSkins3D& s : AllCharacterSkins)
        if (engine::SceneObject* body = s.SkinObject.get()) body->setActive(s.AsssetFile && s.AsssetFile->IsEquipped());
}
