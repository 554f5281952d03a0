#pragma once
// The body of the equipped skin, wherever a scene places one: when enabled, a profile with no
// equipped skin gets `DefaultSkin` equipped, then each body object is active exactly when its
// skin is equipped.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/data/assets.h"

struct SkinsAssetFile;
namespace engine {
class SceneObject;
}

struct CharactersSkins3D {
    engine::AssetRef<SkinsAssetFile> AsssetFile;
    engine::Ref<engine::SceneObject> SkinObject;
};

class Character3dGM : public engine::Behaviour {
    ENGINE_COMPONENT(Character3dGM, engine::Behaviour)

public:
    std::vector<CharactersSkins3D> AllCharacterSkins;
    engine::AssetRef<SkinsAssetFile> DefaultSkin;

protected:
    void onEnable() override;
};
