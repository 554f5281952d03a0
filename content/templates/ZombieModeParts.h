#pragma once
// The zombie mode's own templates, placed by its scenes: the survival end panel
// ("ZombieVictoryPanel"), the first-run intro ("ZombieIntroCutScene") and the car wreck that rests
// where it stands until its blast is switched on ("ZombieCarWreck").
#include <vector>

#include "engine/core/ref.h"
#include "engine/math/vector3.h"

class ZombieIntrCutScene;
class ZombieSurvivalVictoryPanel;
class ZombieWaveManager;
namespace engine {
class SceneObject;
}

namespace zombie_content {

// Places the end panel, inactive, on `canvas` and links it to `director`:
// its totals and wallet, the restart and main-menu buttons to the director's "Restart" and
// "GoToMainMenu". The director opens it by activating the returned panel's object.
engine::Ref<ZombieSurvivalVictoryPanel> placeVictoryPanel(engine::SceneObject& canvas, ZombieWaveManager& director);

// Places the intro, inactive, under `parent` as the director's `zombieIntroCutScene`: it hides
// `canvases` while it plays and, when it ends, starts the director's waves.
engine::Ref<ZombieIntrCutScene> placeIntro(engine::SceneObject& parent, ZombieWaveManager& director,
                                           std::vector<engine::Ref<engine::SceneObject>> canvases);

// A wreck under `parent` standing on `ground` (world: the point under its centre, on the surface)
// turned by `yaw` degrees. It rests there with its `ZDestroyedCars` switched off; switching that
// on blows it apart (detached, pushed up, gone 5 s later).
engine::Ref<engine::SceneObject> placeWreck(engine::SceneObject& parent, engine::Vector3 ground, float yaw);

}  // namespace zombie_content
