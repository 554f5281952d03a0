// HubPoolsTest: the first-person player rig with its weapon camera on a floor, the HUD and the
// gameplay services (hub, difficulty service, impact pools, the player's pool). Variants:
// "HubPoolsTestNoRank" (a hub without rank table), "HubPoolsTestWithAds" (the app's ads facade),
// "HubPoolsTestNoDifficulty" (no difficulty service), "HubPoolsTestOneObjectAudio" (both pooled
// audio entries hold one object) and "HubPoolsTestSecondHub", loaded on top of one of them, with
// a second hub. The autopilot "ImpactStorm" hands out pooled impacts and sounds every frame.
#include <string>
#include <vector>

#include "content/scenes/greybox.h"
#include "content/templates/GameplayServices.h"
#include "content/templates/PlayerCoreServices.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/autopilot.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "player/FPSPlayer.h"
#include "player/GameManagerController.h"
#include "player/ImpactsPoolManager.h"
#include "player/ZirObjectPool.h"

namespace {

using engine::Ref;
using engine::SceneObject;

void buildHubPoolsTest(const gameplay_content::ServicesOptions& options, bool withAds) {
    Ref<SceneObject> floor = SceneObject::create("Floor");
    floor->transform().setPosition({0, -0.5f, 0});
    floor->add<engine::BoxCollider>().setSize({30, 1, 30});
    greybox::look(*floor, "Box", {30, 1, 30}, "GreyboxGround", {0.42f, 0.45f, 0.38f, 1});
    player_content::buildPlayerSceneParts(false);
    engine::create("PlayerCoreHud");
    Ref<SceneObject> services = SceneObject::create("Services");
    player_content::buildPlayerCoreServices(*services, withAds, false);
    Ref<SceneObject> rig = engine::create("PlayerCoreRig");
    if (!rig) return;
    gameplay_content::addWeaponCamera(*rig);
    rig->setActive(true);
    gameplay_content::placeGameplayServices(rig.get(), options);
}

gameplay_content::ServicesOptions variant(bool rank, bool difficulty, int audioObjects) {
    gameplay_content::ServicesOptions options;
    options.withRankProfile = rank;
    options.withDifficulty = difficulty;
    options.audioObjects = audioObjects;
    return options;
}

}  // namespace

ENGINE_SCENE(HubPoolsTest, Fixture,
             "the player rig with the HUD, the gameplay hub, the difficulty service and the impact pools") {
    buildHubPoolsTest(variant(true, true, 4), false);
}
ENGINE_SCENE(HubPoolsTestNoRank, Fixture, "HubPoolsTest with a hub without rank table") {
    buildHubPoolsTest(variant(false, true, 4), false);
}
ENGINE_SCENE(HubPoolsTestWithAds, Fixture, "HubPoolsTest with the ads facade") {
    buildHubPoolsTest(variant(true, true, 4), true);
}
ENGINE_SCENE(HubPoolsTestNoDifficulty, Fixture, "HubPoolsTest without the difficulty service") {
    buildHubPoolsTest(variant(true, false, 4), false);
}
ENGINE_SCENE(HubPoolsTestOneObjectAudio, Fixture, "HubPoolsTest with one object in each pooled audio entry") {
    buildHubPoolsTest(variant(true, true, 1), false);
}

// Added on top of a HubPoolsTest scene: a second hub with a rank table, looking through the
// cameras of the player already there.
ENGINE_SCENE(HubPoolsTestSecondHub, Fixture, "a second gameplay hub, loaded on top of a HubPoolsTest scene") {
    Ref<SceneObject> hubObject = SceneObject::create("SecondHub");
    auto& hub = hubObject->add<GameManagerController>();
    hub.rankProfile = engine::AssetRef<RanksProfiles>::load("RanksProfiles");
    if (const GameManagerController* first = GameManagerController::instance.get()) {
        hub.mainCamera = first->mainCamera;
        hub.weaponCamera = first->weaponCamera;
    }
}

namespace {

// Every frame: 100 pooled impacts over every registry entry, 20 one-shot sounds of the player's
// pool (1 s and 2 s clips in turn), 20 pooled sounds of the impact pools and 10 impact sounds,
// on a ring round the player. The scene's object count is printed once the pools are filled and
// at the end of the golden run: hand-outs create nothing.
class ImpactStormPilot : public engine::Autopilot {
public:
    void frameStart() override {
        ImpactsPoolManager* impacts = ImpactsPoolManager::instance.get();
        if (!impacts) return;
        if (!clipShort) {
            clipShort = engine::AudioClip::find("Clip1s");
            clipLong = engine::AudioClip::find("Clip2s");
        }
        const int frame = static_cast<int>(engine::frameCount()) + 1;  // the frame about to run
        const int entries = static_cast<int>(impacts->objRegistry.size());
        for (int i = 0; i < spawnsPerFrame; ++i)
            impacts->SpawnPooledObj((frame + i) % entries, placeOnRing(frame, i), engine::Quaternion::identity());
        for (int i = 0; i < soundsPerFrame; ++i)
            PlayAudioAtPos::PlayClipAt((frame + i) % 2 ? clipShort : clipLong, placeOnRing(frame, i), 1.0f, 1.0f,
                                       1.0f, 1.0f, 50.0f);
        for (int i = 0; i < soundsPerFrame; ++i)
            impacts->PlayAudioAtPos(placeOnRing(frame, i + soundsPerFrame), clipShort, 0.8f, 1.0f);
        for (int i = 0; i < impactSoundsPerFrame; ++i) impacts->PlaySound(placeOnRing(frame, i));
    }

    void frameEnd() override {
        const auto frame = engine::frameCount();
        if (frame == filledFrame) say("after the fill");
        if (frame == lastFrame) say("at the end");
    }

private:
    static constexpr int spawnsPerFrame = 100;
    static constexpr int soundsPerFrame = 20;
    static constexpr int impactSoundsPerFrame = 10;
    static constexpr uint64_t filledFrame = 30;   // the 17 impact entries fill in the first 18 frames
    static constexpr uint64_t lastFrame = 1200;   // the golden run's length

    static engine::Vector3 placeOnRing(int frame, int i) {
        const float x = static_cast<float>((frame * 7 + i * 13) % 21 - 10);
        const float z = static_cast<float>((frame * 5 + i * 11) % 21 - 10);
        return {x, 0.2f, z};
    }

    static void say(const char* when) {
        std::vector<SceneObject*> objects;
        engine::allObjects(objects);
        engine::logInfo("[ImpactStorm] " + std::string(when) + ": " + std::to_string(objects.size()) + " objects");
    }

    engine::AudioClip clipShort;
    engine::AudioClip clipLong;
};

}  // namespace

ENGINE_AUTOPILOT(ImpactStorm, ImpactStormPilot,
                 "HubPoolsTest: hands out pooled impacts and sounds every frame")
