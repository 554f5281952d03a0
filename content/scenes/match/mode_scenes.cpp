// Mode and controller scenes of the match hand-over: the mode scenes are a marked root each (the
// mode directors join them later); the controller scenes carry the HUD and the touch controls.
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "content/scenes/match/match_rig.h"
#include "frontend/selection/ModeFile.h"

ENGINE_SCENE(Episode1) { engine::SceneObject::create("Episode1")->add<ModeFile>(); }

ENGINE_SCENE(ZombieMode) { engine::SceneObject::create("ZombieMode")->add<ModeFile>(); }

ENGINE_SCENE(CoverMissionMode) { engine::SceneObject::create("CoverMissionMode")->add<ModeFile>(); }

ENGINE_SCENE(ControllerSceneMiddleEast) { match::buildControllerScene("ControllerSceneMiddleEast"); }

ENGINE_SCENE(ZombieSurvival) { match::buildControllerScene("ZombieSurvival"); }
