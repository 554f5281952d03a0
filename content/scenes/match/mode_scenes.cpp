// Mode and controller scenes of the match hand-over: the mode scenes are a marked root each (the
// mode directors join them later); the controller scenes carry the HUD and the touch controls.
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "content/scenes/botmatch/BotMatchMaps.h"
#include "content/scenes/match/ZombieMode.h"
#include "content/scenes/match/match_rig.h"
#include "frontend/selection/ModeFile.h"

ENGINE_SCENE(Episode1, MatchPart, "the mode scene of the first campaign episode") {
    engine::SceneObject::create("Episode1")->add<ModeFile>();
}

ENGINE_SCENE(ZombieMode, MatchPart, "the mode scene of the zombie survival: the wave director, its pools and HUD") {
    zombie_content::buildZombieMode();
}

ENGINE_SCENE(MultiplayerMode, MatchPart, "the mode scene of the bot matches: the map controller and its maps with their pools") {
    botmatch_content::buildMultiplayerMode();
}

ENGINE_SCENE(CoverMissionMode, MatchPart, "the mode scene of the cover missions") {
    engine::SceneObject::create("CoverMissionMode")->add<ModeFile>();
}

ENGINE_SCENE(ControllerSceneMiddleEast, MatchPart,
             "the campaign's controller scene: the HUD and the touch controls") {
    match::buildControllerScene("ControllerSceneMiddleEast");
}

ENGINE_SCENE(ZombieSurvival, MatchPart,
             "the zombie survival's controller scene: the HUD and the touch controls") {
    match::buildControllerScene("ZombieSurvival");
}
