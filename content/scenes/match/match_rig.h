#pragma once
// Shared pieces of the match scenes: the player stand-in, the gameplay services, the level
// objects and the intro sequence.
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/events.h"

namespace match {

// The intro of an environment: plays for `length` seconds, switches itself off and announces
// its end through `onDisableEvents` (what the controller loader waits for).
class IntroSequence : public engine::Behaviour {
    ENGINE_COMPONENT(IntroSequence, engine::Behaviour)

public:
    void Finish();

    float length = 3.0f;
    float onDisableWait = 0.0f;
    engine::EventList<> onDisableEvents;

protected:
    void onEnable() override;
    void onDisable() override;
};

struct LevelSpawn {
    int levelNo;
    const char* dataAsset;
    float x, z, yawDegrees;
};

// The player (tag "Player", layer 11) with its camera and inventory; returns the player object.
engine::Ref<engine::SceneObject> buildPlayer();
// Hub, difficulty service, pools and crosshair.
void buildServices(engine::Ref<engine::SceneObject> player);
// The two loaders and, when `intro` is set, the intro object (inactive).
void buildLoaders(const char* introName);
// The selector with one inactive level object per entry, each with its spawn point.
void buildLevels(engine::Ref<engine::SceneObject> player, const std::vector<LevelSpawn>& levels);

}  // namespace match
