/*
 * Builds the helper objects that first-person test scenes need around the player. One function
 * makes parentless objects, the other hangs its services below the caller's root, except for the
 * ads facade. The two templates at the top are what the pools copy: each pool fetches its template
 * by name, so the strings here must match the template names.
 */
#include "content/templates/PlayerCoreServices.h"

#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "enemies/NPCRegistry.h"
#include "player/TempAudioTimer.h"
#include "player/ZirObjectPool.h"
#include "services/ads/CheckForGameplayAd.h"
#include "services/util/GenericUIDPooler.h"
#include "services/util/PoolItem.h"
#include "services/util/SoundsManager.h"

// An object the identifier pool hands out; it returns to its container when deactivated.
ENGINE_TEMPLATE(PooledServiceItem) { root.add<PoolItem>(); }

// A pooled one-shot sound: switched off by its timer once the clip has played.
ENGINE_TEMPLATE(PooledAudio) {
    // The root goes inactive first, so the source and its timer are added and wired to each other
    // while the object is still off.
    root.setActive(false);
    auto& source = root.add<engine::AudioSource>();
    source.playOnEnable = false;
    auto& timer = root.add<TempAudioTimer>();
    timer.aSource = source;
}

void player_content::buildPlayerSceneParts(bool withObjectPool) {
    if (withObjectPool) {
        // Created without a parent, unlike the services below, which all hang from `sceneRoot`.
        auto& pool = engine::SceneObject::create("ObjectPool")->add<ZirObjectPool>();
        pool.objRegistry.resize(1);
        pool.objRegistry[0].prefab = engine::Templates::get("PooledAudio");
        pool.objRegistry[0].poolSize = 4;
    }
    engine::SceneObject::create("NPC Manager")->add<NPCRegistry>();
}

void player_content::buildPlayerCoreServices(engine::SceneObject& sceneRoot, bool withAdsHandler,
                                              bool withIdentifierPool) {
    engine::Ref<engine::SceneObject> sounds = engine::SceneObject::create("SoundsManager", sceneRoot);
    auto& ring = sounds->add<SoundsManager>();
    // Two sources mean two sounds at once; a third takes over the first source again.
    for (int i = 0; i < 2; ++i) {
        auto& source = sounds->add<engine::AudioSource>();
        source.playOnEnable = false;
        source.spatialBlend = 0.0f;
        ring.pooledAudioSources.push_back(source.self());
    }

    if (withIdentifierPool) {
        engine::Ref<engine::SceneObject> pool = engine::SceneObject::create("GenericUIDPooler", sceneRoot);
        auto& pooler = pool->add<GenericUIDPooler>();
        PoolContainer items(1);
        items.poolableItemPrefab = engine::Templates::get("PooledServiceItem");
        items.poolSize = 3;
        items.SetUpUID(1);
        // The container is pushed as a copy, so its template, size and UID must be set before this
        // line.
        pooler.PooledContainers.push_back(items);
        PoolContainer empty(2);  // no template: asking for UID 2 logs that nothing can be made
        empty.SetUpUID(2);
        pooler.PooledContainers.push_back(empty);
    }

    engine::Ref<engine::SceneObject> timer = engine::SceneObject::create("GameplayAdTimer", sceneRoot);
    engine::Ref<engine::SceneObject> dialog = engine::SceneObject::create("AdShowingDialog", *timer);
    // The dialog starts closed and is handed to the timer component, which holds it as the object
    // to open.
    dialog->setActive(false);
    timer->add<CheckForGameplayAd>().adShowwingDialog = dialog;

    if (withAdsHandler) engine::create("AppServices");
}
