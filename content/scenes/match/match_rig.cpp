#include "content/scenes/match/match_rig.h"

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/math/quaternion.h"
#include "engine/render/camera.h"
#include "enemies/DifficultyScaler.h"
#include "frontend/selection/ControlLoader.h"
#include "frontend/selection/Level.h"
#include "frontend/selection/LevelSceneLoader.h"
#include "frontend/selection/LevelSelectionController.h"
#include "player/CrossHairController.h"
#include "player/FPSPlayer.h"
#include "player/GameManagerController.h"
#include "player/ImpactObjects.h"
#include "player/ImpactsPoolManager.h"
#include "player/PlayerCameraControl.h"
#include "player/PlayerWeapons.h"
#include "player/TempAudioTimer.h"
#include "player/WeaponBehavior.h"
#include "services/util/GeneralScript.h"

// A pooled one-shot sound: switched off by its timer once the clip has played.
ENGINE_TEMPLATE(PooledAudio) {
    root.setActive(false);
    auto& source = root.add<engine::AudioSource>();
    source.playOnEnable = false;
    auto& timer = root.add<TempAudioTimer>();
    timer.aSource = source;
}

namespace match {

namespace {
engine::Ref<engine::SceneObject> addWeapon(engine::SceneObject& holder, const char* name, const char* gunAsset,
                                           bool owned, int reserve, bool throwable) {
    engine::Ref<engine::SceneObject> o = engine::SceneObject::create(name, holder);
    o->setActive(false);
    auto& weapon = o->add<WeaponBehavior>();
    weapon.haveWeapon = owned;
    weapon.ammo = reserve;
    weapon.isThrowable = throwable;
    if (gunAsset) weapon.weaponAssetFile = engine::AssetRef<CustomGunsDetail>::load(gunAsset);
    return o;
}
}  // namespace

engine::Ref<engine::SceneObject> buildPlayer() {
    engine::Ref<engine::SceneObject> player = engine::SceneObject::create("Player");
    player->setTag("Player");
    player->setLayer(11);
    auto& fps = player->add<FPSPlayer>();

    engine::Ref<engine::SceneObject> camera = engine::SceneObject::create("Main Camera", *player);
    camera->setTag("MainCamera");
    camera->transform().setLocalPosition({0.0f, 1.6f, 0.0f});
    camera->add<engine::Camera>();
    camera->add<PlayerCameraControl>().playerObj = player;

    engine::Ref<engine::SceneObject> holder = engine::SceneObject::create("Weapons", *camera);
    auto& weapons = holder->add<PlayerWeapons>();
    weapons.menueStats = MenueSelectionStats::Shared();
    weapons.DefaultSprite = "DefaultWeaponIcon";
    weapons.weaponOrder.push_back(addWeapon(*holder, "EmptyHands", nullptr, true, 0, false));
    weapons.weaponOrder.push_back(addWeapon(*holder, "M1911", "M1911", true, 48, false));
    weapons.weaponOrder.push_back(addWeapon(*holder, "AK47", "AK47", false, 120, false));
    engine::Ref<engine::SceneObject> grenade = addWeapon(*holder, "Grenade", nullptr, true, 0, true);
    weapons.weaponOrder.push_back(grenade);
    weapons.grenadeOrder.push_back(grenade);
    fps.PlayerWeaponsComponent = weapons;
    return player;
}

void buildServices(engine::Ref<engine::SceneObject> player) {
    engine::Ref<engine::SceneObject> services = engine::SceneObject::create("GameManager");
    auto& hub = services->add<GameManagerController>();
    if (player)
        if (auto* camera = player->findInChildren<engine::Camera>(true)) hub.mainCamera = *camera;
    services->add<DifficultyScaler>().config = engine::AssetRef<DifficultyConfig>::load("Default");

    auto& pools = services->add<ImpactsPoolManager>();
    pools.objRegistry.resize(static_cast<size_t>(ImpactObjects::SpitterLauncher) + 1);
    MultiDimensionalPool& audio = pools.objRegistry[static_cast<size_t>(ImpactObjects::AudioSources)];
    audio.prefab = engine::Templates::get("PooledAudio");
    audio.poolSize = 4;

    engine::SceneObject::create("CrossHair")->add<CrossHairController>();
}

void buildLoaders(const char* introName) {
    engine::Ref<engine::SceneObject> loaders = engine::SceneObject::create("SceneLoaders");
    loaders->add<LevelSceneLoader>().menueStats = MenueSelectionStats::Shared();
    auto& control = loaders->add<ControlLoader>();
    control.menueStats = MenueSelectionStats::Shared();
    if (!introName) return;
    engine::Ref<engine::SceneObject> intro = engine::SceneObject::create(introName);
    intro->setActive(false);
    auto& sequence = intro->add<GeneralScript>();
    sequence.onEnableWait = 3.0f;  // the intro's length
    sequence.onEnableEvents.bind(*intro, "setActive", engine::Value(false));
    sequence.onDisableWait = 0.0f;
    control.introScene = intro;
}

void buildLevels(engine::Ref<engine::SceneObject> player, const std::vector<LevelSpawn>& levels) {
    engine::Ref<engine::SceneObject> root = engine::SceneObject::create("Levels");
    auto& selector = root->add<LevelSelectionController>();
    selector.menuestats = MenueSelectionStats::Shared();
    for (const LevelSpawn& spawn : levels) {
        const std::string name = "Level " + std::to_string(spawn.levelNo);
        engine::Ref<engine::SceneObject> levelObject = engine::SceneObject::create(name, *root);
        levelObject->setActive(false);  // woken by the selector when its number is chosen
        engine::Ref<engine::SceneObject> point = engine::SceneObject::create("SpawnPoint", *levelObject);
        point->transform().setPositionAndRotation({spawn.x, 0.0f, spawn.z},
                                                  engine::Quaternion::fromEuler(0.0f, spawn.yawDegrees, 0.0f));
        auto& level = levelObject->add<Level>();
        level.levelDataFile = engine::AssetRef<LevelDataFile>::load(spawn.dataAsset);
        level.playerSource = player;
        level.playerPosition = point->transform();
        selector.levelsList.push_back(level);
    }
}

}  // namespace match
