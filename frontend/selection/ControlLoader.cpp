#include "frontend/selection/ControlLoader.h"

#include "engine/core/events.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/data/prefs.h"
#include "frontend/selection/LevelSceneLoader.h"
#include "frontend/selection/SceneList.h"

ENGINE_METHODS(ControlLoader, LoadLevel, DelayedLoadLevel)
ENGINE_FIELDS(ControlLoader, introScene)

namespace {
// The intro's scene event sequencer signals its end through its published disable events (a list
// without arguments). Found by that field, so any sequencer component serves.
engine::EventList<>* introDisableEvents(engine::SceneObject& intro) {
    for (size_t i = 0; i < intro.componentCount(); ++i) {
        engine::Component& c = intro.componentAt(i);
        const engine::FieldEntry* field = engine::findField(c.type(), "onDisableEvents");
        if (field && field->kind == engine::FieldKind::Events)
            return static_cast<engine::EventList<>*>(field->address(c));
    }
    return nullptr;
}
}  // namespace

void ControlLoader::onWake() {
    engine::Prefs::setInt("HasPlayedFirstGame", 1);
    const LevelDataFile* level = menueStats && menueStats->selectedLevel ? menueStats->selectedLevel.get() : nullptr;
    if (!level) {
        engine::logError(kNoLevelSelected);
        return;
    }
    sceneName = engine::enumName(level->controllerScene);
    if (!introScene || engine::Prefs::getInt(introScene->name()) == 1) {
        LoadLevel();
        return;
    }
    // Written before the intro plays: an intro cut short by quitting is not shown again.
    engine::Prefs::setInt(introScene->name(), 1);
    engine::EventList<>* ended = introDisableEvents(*introScene);
    if (!ended) {
        engine::logError("Intro " + introScene->name() + " has no scene event sequencer; loading the controls now");
        introScene->setActive(true);
        LoadLevel();
        return;
    }
    ended->add(*this, &ControlLoader::LoadLevel);
    introScene->setActive(true);
}

void ControlLoader::onStart() {
    if (menueStats && menueStats->selectedLevel)
        engine::logInfo([&] { return "Env Load " + std::to_string(menueStats->selectedLevel->levelNo); });
}

void ControlLoader::LoadLevel() {
    if (sceneName.empty() || IsSceneLoaded(sceneName)) return;
    if (pendingLoad && !pendingLoad->done()) return;
    pendingLoad = engine::Scenes::loadInBackground(sceneName, engine::LoadMode::Add);
}
