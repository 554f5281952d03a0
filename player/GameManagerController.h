#pragma once
// The per-match hub of a first-person gameplay scene: the mode flags, the cameras through which
// the rest of the game finds the player, and the head-shot reward. A newer hub replaces an older one.
#include "engine/core/component.h"
#include "engine/core/instance.h"
#include "frontend/profile/RanksProfiles.h"

namespace engine {
class Camera;
}

class GameManagerController : public engine::Behaviour {
    ENGINE_COMPONENT(GameManagerController, engine::Behaviour)

public:
    static inline engine::Instance<GameManagerController, engine::At::Wake, engine::Keep::LatestOnly> instance;

    int GetHeadShotsReward() const { return hitPointsHead * totalHeadShots; }

    bool isBR = false;
    bool isTDM = false;
    bool isFFA = false;
    bool isHeadhunt = false;
    int hitPointsHead = 30;
    int totalHeadShots = 0;
    engine::Ref<engine::Camera> mainCamera;
    engine::Ref<engine::Camera> weaponCamera;
    engine::AssetRef<RanksProfiles> rankProfile;  // optional: the difficulty follows the stored rank

protected:
    void onWake() override;
};
