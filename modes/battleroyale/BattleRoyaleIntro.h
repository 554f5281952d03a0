#pragma once
// The battle royale's intro scene: as it starts it loads the gameplay scene in the background
// with activation held back. The scene's sequence shows the logo, the finish flash and at last
// calls LoadScene, which fades the screen out, lets the load finish and activates the gameplay
// scene as the only scene.
#include <memory>
#include <string>

#include "engine/core/component.h"

namespace engine {
class Image;
class Routine;
class SceneOperation;
}  // namespace engine

class BattleRoyaleIntro : public engine::Behaviour {
    ENGINE_COMPONENT(BattleRoyaleIntro, engine::Behaviour)

public:
    // Once only: the background load of `gameplaySceneName`, held before activation.
    void StartGameplayPreload();
    // The logo's alpha 0 -> 0.7 over 1 s, held 4 s, back to 0 over 1 s.
    engine::Routine ShowLogo();
    // The finish flash to full alpha over 1 s.
    void DoFinish();
    // The fader 0 -> 1 over 1 s, then the held load is let through once it reports 0.9.
    engine::Routine LoadScene();

    engine::Ref<engine::Image> BattleRoyaleLogo, FinishFlash, Fader;
    std::string gameplaySceneName = "BattleRoyale";
    std::shared_ptr<engine::SceneOperation> preloadOp;
    bool isPreloadStarted = false;

protected:
    void onStart() override;
};
