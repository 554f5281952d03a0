// Mode and controller scenes of the match hand-over: a marked root each (the mode directors and
// the touch-control rigs join them later).
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "frontend/selection/ModeFile.h"

ENGINE_SCENE(Episode1) { engine::SceneObject::create("Episode1")->add<ModeFile>(); }

ENGINE_SCENE(ZombieMode) { engine::SceneObject::create("ZombieMode")->add<ModeFile>(); }

ENGINE_SCENE(ControllerSceneMiddleEast) {
    engine::SceneObject::create("TouchControls");
    engine::SceneObject::create("ControllerSceneMiddleEast");
}

ENGINE_SCENE(ZombieSurvival) {
    engine::SceneObject::create("TouchControls");
    engine::SceneObject::create("ZombieSurvival");
}
