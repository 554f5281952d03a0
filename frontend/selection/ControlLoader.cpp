#include "frontend/selection/ControlLoader.h"

#include "engine/core/events.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/data/prefs.h"
#include "frontend/selection/SceneList.h"
#include "hud/GamePlayUIController.h"
#include "services/util/GeneralScript.h"

ENGINE_METHODS(ControlLoader, LoadLevel, DelayedLoadLevel)
ENGINE_FIELDS(ControlLoader, introScene)

void ControlLoader::onWake() {
    engine::Prefs::setInt("HasPlayedFirstGame", 1);
    const LevelDataFile* level = MenueSelectionStats::SelectedLevelOrReport(menueStats.get());
    if (!level) return;
    sceneName = engine::enumName(level->controllerScene);
    // The controller scene brings the HUD: the player's pushes before it arrives are shown then.
    GamePlayUIController::instance.expectFrom(sceneName);
    if (!introScene || engine::Prefs::getInt(introScene->name()) == 1) {
        LoadLevel();
        return;
    }
    // Written before the intro plays: an intro cut short by quitting is not shown again.
    engine::Prefs::setInt(introScene->name(), 1);
    // The intro's scene event sequencer announces its end through its disable events.
    GeneralScript* sequence = introScene->find<GeneralScript>();
    if (!sequence) {
        engine::logError("Intro " + introScene->name() + " has no scene event sequencer; loading the controls now");
        introScene->setActive(true);
        LoadLevel();
        return;
    }
    sequence->onDisableEvents.add(*this, &ControlLoader::LoadLevel);
    introScene->setActive(true);
}

void ControlLoader::onStart() {
    if (menueStats && menueStats->selectedLevel)
        engine::logInfo("Env Load " + std::to_string(menueStats->selectedLevel->levelNo));
}

void ControlLoader::LoadLevel() {
    if (sceneName.empty() || IsSceneLoaded(sceneName)) return;
    if (pendingLoad && !pendingLoad->done()) return;
    pendingLoad = engine::Scenes::loadInBackground(sceneName, engine::LoadMode::Add);
}
