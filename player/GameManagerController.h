#pragma once
// The per-match hub of a first-person gameplay scene: the mode flags, the cameras through which
// the rest of the game finds the player, the zombie director link and the head-shot reward. A
// newer hub replaces an older one. Waking sets the scene's difficulty level to the stored rank;
// enabling hides the banners.
#include "engine/core/component.h"
#include "engine/core/instance.h"
#include "frontend/profile/RanksProfiles.h"

namespace engine {
class Camera;
class ChaseCamera;
}  // namespace engine
class ZombieWaveManager;

class GameManagerController : public engine::Behaviour {
    ENGINE_COMPONENT(GameManagerController, engine::Behaviour)

public:
    // The newest hub; reads none once that hub is destroyed (readers test it).
    static inline engine::Instance<GameManagerController, engine::At::Wake, engine::Keep::LatestOnly> instance;

    int GetHeadShotsReward() const { return hitPointsHead * totalHeadShots; }
    // The main camera sees only 0.1 m while `status` is false; the weapon camera keeps its reach.
    void ShowCameras(bool status);

    // Scene data
    bool isBR = false;
    bool isTDM = false;
    bool isFFA = false;
    bool isHeadhunt = false;
    int hitPointsHead = 30;
    int totalHeadShots = 0;
    engine::Ref<ZombieWaveManager> zombieWaveManager;
    engine::Ref<engine::Camera> mainCamera;
    engine::Ref<engine::Camera> weaponCamera;
    engine::Ref<engine::ChaseCamera> carCamera;
    engine::AssetRef<RanksProfiles> rankProfile;  // optional: the difficulty follows the stored rank

    // The far planes the cameras had at start.
    float mainCameraDefaultFar = 0.0f;
    float weaponCameraDefaultFar = 0.0f;

protected:
    void onWake() override;
    void onEnable() override;
    void onStart() override;

private:
    // The camera, or null after one error line per hub for a camera the scene left unset.
    engine::Camera* cameraOrReport(const engine::Ref<engine::Camera>& camera, bool& reported, const char* which);
    bool mainCameraReported = false;
    bool weaponCameraReported = false;
};
