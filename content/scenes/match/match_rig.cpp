/*
 * Assembles a match scene around the level chosen in the menu. A scene takes its spawn from
 * startPoint, gives it to buildPlayer and passes the returned player object on to buildServices
 * and buildLevels. The menu's choice travels through the shared MenueSelectionStats, which has to
 * hold the selected level before startPoint runs. Both startPoint and buildLevels resolve a spawn
 * name through namedSpawn, so the rig's first place and the level's own placement agree.
 */
#include "content/scenes/match/match_rig.h"

#include <string>

#include "content/scenes/match/touch_rig.h"
#include "content/templates/GameplayServices.h"
#include "content/templates/PlayerCoreServices.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "frontend/selection/ControlLoader.h"
#include "frontend/selection/Level.h"
#include "frontend/selection/LevelSceneLoader.h"
#include "frontend/selection/LevelSelectionController.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "player/FPSPlayer.h"
#include "player/PlayerWeapons.h"
#include "services/util/GeneralScript.h"

namespace match {

namespace {
// Null stands for three cases: no level data, no name in it, or a name without a matching child.
// Callers that need to tell them apart, as buildLevels does, check the name themselves.
engine::Transform* namedSpawn(const engine::SceneObject& spawnPoints, const LevelDataFile* level) {
    if (!level || level->playerSpawnPoint.empty()) return nullptr;
    return spawnPoints.transform().find(level->playerSpawnPoint);
}
}  // namespace

const engine::Transform& startPoint(const engine::SceneObject& spawnPoints) {
    const MenueSelectionStats* selection = MenueSelectionStats::Shared().get();
    if (const engine::Transform* named = namedSpawn(spawnPoints, selection ? selection->selectedLevel.get() : nullptr))
        return *named;
    // A scene without a "DefaultSpawn" child falls back to the spawn root itself, so there is a
    // valid reference to return in every case. It refers into the scene and lasts only as long as
    // that object.
    const engine::Transform* fallback = spawnPoints.transform().find("DefaultSpawn");
    return fallback ? *fallback : spawnPoints.transform();
}

engine::Ref<engine::SceneObject> buildPlayer(const engine::Transform& spawn, bool allowBulletTime) {
    // The rig is created already turned the spawn's way because the offset to the player object is
    // measured in world space further down; turning it afterwards would swing the player off the
    // point. With a spawn at height 1 and the player 1 above the rig's origin, the rig ends at
    // height 0.
    engine::Ref<engine::SceneObject> rig = engine::create("PlayerCoreRig", spawn.position(), spawn.rotation());
    if (!rig) return nullptr;
    FPSPlayer* player = rig->findInChildren<FPSPlayer>(true);
    // Null means that the template or its player is missing, so callers have to expect it.
    if (!player) return nullptr;
    // The whole rig moves so that the player object, above the rig's origin, lands on the point:
    // the view then faces the point's way too.
    rig->transform().setPosition(spawn.position() - (player->transform().position() - rig->transform().position()));
    player->allowBulletTime = allowBulletTime;
    gameplay_content::addWeaponCamera(*rig);
    // The inventory draws the weapon chosen in the menu.
    if (PlayerWeapons* weapons = player->PlayerWeaponsComponent.get())
        weapons->menueStats = MenueSelectionStats::Shared();
    // Switched on last, so a rig that comes inactive from its template wakes with the weapon
    // camera and the menu's selection already in place.
    rig->setActive(true);
    return &player->object();
}

void buildServices(engine::Ref<engine::SceneObject> player, bool withIdentifierPool) {
    // The hub, the difficulty service and both pools; the level selector sets the difficulty.
    gameplay_content::ServicesOptions options;
    options.withRankProfile = false;
    // The services are given the root of the player's hierarchy, not the player object. A null
    // player, which buildPlayer can return, is passed on as null.
    gameplay_content::placeGameplayServices(player ? &player->transform().root().object() : nullptr, options);

    player_content::buildPlayerSceneParts(false);
    engine::Ref<engine::SceneObject> sceneServices = engine::SceneObject::create("Services");
    player_content::buildPlayerCoreServices(*sceneServices, false, withIdentifierPool);
}

void buildLoaders(const char* introName) {
    engine::Ref<engine::SceneObject> loaders = engine::SceneObject::create("SceneLoaders");
    loaders->add<LevelSceneLoader>().menueStats = MenueSelectionStats::Shared();
    auto& control = loaders->add<ControlLoader>();
    control.menueStats = MenueSelectionStats::Shared();
    if (!introName) return;
    engine::Ref<engine::SceneObject> intro = engine::SceneObject::create(introName);
    // Enabling is what starts the sequence, so the object stays off while its waits and events are
    // filled in, and is left off for the scene to start.
    intro->setActive(false);
    auto& sequence = intro->add<GeneralScript>();
    // The intro shows for 2 s, then switches itself off; its disable events start the controls
    // half a second later (ControlLoader binds LoadLevel to them).
    sequence.onEnableWait = 2.0f;
    sequence.onEnableEvents.bind(*intro, "setActive", engine::Value(false));
    sequence.onDisableWait = 0.5f;
    control.introScene = intro;
}

void buildLevels(engine::Ref<engine::SceneObject> player, const engine::SceneObject& spawnPoints,
                 const std::vector<LevelEntry>& levels) {
    engine::Ref<engine::SceneObject> root = engine::SceneObject::create("Levels");
    auto& selector = root->add<LevelSelectionController>();
    selector.menuestats = MenueSelectionStats::Shared();
    for (const LevelEntry& entry : levels) {
        const std::string name = "Level " + std::to_string(entry.levelNo);
        engine::Ref<engine::SceneObject> levelObject = engine::SceneObject::create(name, *root);
        levelObject->setActive(false);  // woken by the selector when its number is chosen
        auto& level = levelObject->add<Level>();
        level.levelDataFile = engine::AssetRef<LevelDataFile>::load(entry.dataAsset);
        level.playerSource = player;
        // The data can be null when the asset does not load. Such a level, like one that names no
        // spawn, gets no playerPosition and no error line here.
        const LevelDataFile* data = level.levelDataFile.get();
        if (engine::Transform* spawn = namedSpawn(spawnPoints, data))
            level.playerPosition = *spawn;
        else if (data && !data->playerSpawnPoint.empty())
            engine::logError("Level " + std::string(entry.dataAsset) + " names the spawn point \"" +
                             data->playerSpawnPoint +
                             "\", which this scene does not have: the player starts at the default spawn");
        // The level is listed even when its spawn name was not found, so it can still be chosen.
        selector.levelsList.push_back(level);
    }
}

void buildControllerScene(const char* name) {
    engine::Ref<engine::SceneObject> hud = engine::create("PlayerCoreHud");
    // Without the HUD or its "TouchControls" child the touch controls are skipped, and the marker
    // object is still created.
    if (hud)
        if (engine::Transform* touch = hud->transform().find("TouchControls")) addFpsTouchControls(touch->object());
    engine::SceneObject::create(name);
}

}  // namespace match
