// The Middle East environment: the campaign levels of the first episode, with a once-only intro.
#include "content/scenes/match/match_rig.h"
#include "engine/core/scenes.h"

ENGINE_SCENE(MiddleEast) {
    // The player exists before any level wakes and places it.
    engine::Ref<engine::SceneObject> player = match::buildPlayer();
    match::buildServices(player);
    match::buildLoaders("MiddleEastIntro");
    match::buildLevels(player, {{1, "CampaignL1", 0.0f, 0.0f, 0.0f},
                                {2, "CampaignL2", 40.0f, -12.0f, 90.0f},
                                {3, "CampaignL3", -25.0f, 30.0f, 180.0f}});
}
