#pragma once
// The kill-streak announcer: every kill by the first-person player pops a pooled banner ("Head
// Shot", or a name of the current streak level), pushes older banners aside and records each new
// name in the match record for the result screen. Kills less than `streakTimer` apart climb the
// levels; a longer pause starts again at level 0.
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/instance.h"
#include "engine/core/routine.h"
#include "engine/data/assets.h"
#include "engine/math/vector2.h"
#include "hud/feedback/StreakLevels.h"

namespace engine {
class UiGroup;
}
struct MultiplayerPlayersLobby;

class KillStreaksController : public engine::Behaviour {
    ENGINE_COMPONENT(KillStreaksController, engine::Behaviour)

public:
    // The announcer of the running scene (the last one woken).
    static inline engine::Instance<KillStreaksController> instance{"instance", "kill streak skipped"};

    // One kill. Before the pool holds the next banner the kill still counts for the streak and
    // the record; only its banner is not shown.
    void AddNewKillRespond(bool isHeadShot);
    // Shrinks, fades and shifts every other banner still showing, then puts idle ones back.
    void ReAlignResponders(engine::Ref<engine::UiGroup> newlyAddedResponder);
    void ResetPoolItemsToDefault();

    engine::AssetRef<MultiplayerPlayersLobby> Lobby;
    std::vector<StreakLevels> streakLevels;
    engine::Ref<engine::SceneObject> killStreakPrefab;  // banner: canvas group plus KillStreaksComponent
    std::vector<engine::Ref<engine::UiGroup>> pooledResponders;
    std::vector<engine::Ref<engine::UiGroup>> responders;  // banners announced so far
    engine::Vector2 defaultAnchoredPosition;
    int initialPoolSize = 10;
    bool playHeadShotSFX = false;
    engine::AudioClip headShotSFX;
    float streaksGap = 0.75f;  // sideways shift of older banners, in banner widths
    bool testStreak = false;   // announces one kill on the next frame (developer aid)
    int killStreakLevel = 0;
    float streakTimer = 2.0f;
    float currentStreakTime = 0.0f;
    int currentPooledIndex = 0;

protected:
    void onStart() override;
    void onFrame() override;

private:
    engine::Routine FillPool();
    void Record(const std::string& streak);
    void ClampLevel();
};
