#pragma once
// In an environment scene: records that a game was entered, plays the level's once-only intro
// and then adds the controller scene in the background.
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/data/assets.h"
#include "frontend/selection/MenueSelectionStats.h"

namespace engine {
class SceneOperation;
}

class ControlLoader : public engine::Behaviour {
    ENGINE_COMPONENT(ControlLoader, engine::Behaviour)

public:
    // Adds the controller scene unless one of that name is loaded or already on its way.
    void LoadLevel();
    void DelayedLoadLevel() { callLater("LoadLevel", 2.0f); }

    // The intro's object name is also its stored key (written before the intro plays).
    engine::Ref<engine::SceneObject> introScene;
    std::string sceneName;
    engine::AssetRef<MenueSelectionStats> menueStats;

protected:
    void onWake() override;
    void onStart() override;

private:
    std::shared_ptr<engine::SceneOperation> pendingLoad;
};
