/*
 * Turns each kill into a banner, a recorded name and a crosshair flash, and keeps the streak level
 * between kills. FillPool creates the banners over several frames; AddNewKillRespond takes them in
 * ring order through currentPooledIndex and appends each to responders, the list that
 * ReAlignResponders and ResetPoolItemsToDefault walk. onFrame counts currentStreakTime down and
 * drops the level to 0 when it runs out. A banner that has closed calls back into
 * ResetPoolItemsToDefault, which readies it for its next turn.
 */
#include "hud/feedback/KillStreaksController.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/tween/tween_system.h"
#include "engine/tween/ui_tweens.h"
#include "engine/ui/ui_rect.h"
#include "hud/feedback/KillStreaksComponent.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"
#include "player/CrossHairController.h"
#include "player/ZirObjectPool.h"

ENGINE_METHODS(KillStreaksController, AddNewKillRespond, ResetPoolItemsToDefault)
ENGINE_FIELDS(KillStreaksController, killStreakPrefab, pooledResponders, responders, defaultAnchoredPosition,
              initialPoolSize, playHeadShotSFX, streaksGap, testStreak, killStreakLevel, streakTimer,
              currentStreakTime, currentPooledIndex)

namespace {
const char* const headShotName = "Head Shot";
constexpr float streaksFadeInSeconds = 0.5f;
constexpr float clearSeconds = 1.0f;
constexpr float olderScale = 0.65f;
constexpr float olderScaleSeconds = 0.2f;
constexpr float olderShiftSeconds = 0.3f;
constexpr float olderAlpha = 0.5f;
constexpr float olderFadeSeconds = 0.2f;
// Summing frame times drifts: 120 frames of 1/60 s leave about 1e-6 s of a 2 s streak, which
// would keep a kill exactly `streakTimer` later in the streak. Far below one frame.
constexpr float streakEndTolerance = 1e-4f;
}  // namespace

void KillStreaksController::onStart() {
    startRoutine(FillPool());
    // FillPool adds to pooledResponders, not to this list, so this fade concerns banners already
    // in responders at the start.
    for (const engine::Ref<engine::UiGroup>& banner : responders)
        if (banner) engine::fade(*banner, 0.0f, clearSeconds);
}

engine::Routine KillStreaksController::FillPool() {
    if (!killStreakPrefab) {
        engine::logError("KillStreaksController: killStreakPrefab is not set");
        co_return;
    }
    // A negative pool size would turn into a huge size_t, hence the floor of 0.
    pooledResponders.reserve(pooledResponders.size() + static_cast<size_t>(std::max(initialPoolSize, 0)));
    for (int i = 0; i < initialPoolSize; ++i) {
        // One banner per wait spreads the creation over frames, so a kill can arrive while the
        // pool is still partly filled.
        co_await engine::waitSeconds(engine::frameTime());
        // The prefab is checked again after every wait because it may have been destroyed
        // meanwhile.
        if (!killStreakPrefab) co_return;
        engine::Ref<engine::SceneObject> banner = engine::create(*killStreakPrefab, &transform());
        if (!banner) continue;
        if (engine::UiGroup* group = banner->find<engine::UiGroup>()) pooledResponders.push_back(group->self());
    }
}

void KillStreaksController::onFrame() {
    currentStreakTime -= engine::frameTime();
    if (currentStreakTime <= streakEndTolerance) {
        currentStreakTime = 0.0f;
        killStreakLevel = 0;
    }
    if (testStreak) {
        // Cleared before the call, so one setting of the switch gives one kill.
        testStreak = false;
        AddNewKillRespond(false);
    }
    ClampLevel();
}

void KillStreaksController::ClampLevel() {
    // Without levels the size minus 1 would be -1, below the lower bound of std::clamp; the floor
    // of 0 keeps the range valid.
    const int last = std::max(static_cast<int>(streakLevels.size()) - 1, 0);
    killStreakLevel = std::clamp(killStreakLevel, 0, last);
}

void KillStreaksController::AddNewKillRespond(bool isHeadShot) {
    // Every kill, head shots included, restarts the full window, so a streak can last far longer
    // than streakTimer.
    currentStreakTime = streakTimer;

    engine::Ref<engine::UiGroup> banner;
    // The banner stays null while the ring has not been filled up to this index. A pool size of 0
    // also ends here, which keeps the modulo below from dividing by zero.
    if (initialPoolSize > 0 && currentPooledIndex >= 0 && currentPooledIndex < static_cast<int>(pooledResponders.size()))
        banner = pooledResponders[static_cast<size_t>(currentPooledIndex)];
    KillStreaksComponent* shown = nullptr;
    if (banner) {
        // The list follows the order of kills, so a banner that comes round again is entered a
        // second time.
        responders.push_back(banner);
        engine::fade(*banner, 1.0f, streaksFadeInSeconds);
        banner->object().setActive(true);
        shown = banner->object().find<KillStreaksComponent>();
        if (shown) shown->ShowPlayerKillResponder(self());
    } else {
        engine::logWarning("KillStreaksController: no pooled banner yet, kill not shown");
    }

    if (isHeadShot) {
        if (playHeadShotSFX && headShotSFX)
            PlayAudioAtPos::PlayClipAt(headShotSFX, transform().position(), 1.0f, 0.0f, 1.0f, 1.0f, 50.0f);
        if (shown) shown->SetStreakName(headShotName);
        // A head shot takes no name from the level, yet the level still rises below: with three
        // levels, body kill, head shot, body kill draw from level 0, show "Head Shot", then draw
        // from level 2.
        Record(headShotName);
    } else {
        // onFrame clamps once a frame, but the level and the list are public and may have changed
        // since; the index below needs a valid level.
        ClampLevel();
        const std::vector<std::string>* names =
            streakLevels.empty() ? nullptr : &streakLevels[static_cast<size_t>(killStreakLevel)].possibleStreaks;
        if (names && !names->empty()) {
            const std::string& name = (*names)[static_cast<size_t>(engine::Random::range(0, static_cast<int>(names->size())))];
            Record(name);
            if (shown) shown->SetStreakName(name);
        }
    }

    if (CrossHairController* crossHair = CrossHairController::instance.find("kill flash skipped"))
        crossHair->ShowKillFlash();

    if (banner) {
        ReAlignResponders(banner);
        // Moves on only when a banner was used, so a kill that found none leaves the next slot
        // waiting. With 10 banners, index 9 is followed by 0.
        currentPooledIndex = (currentPooledIndex + 1) % initialPoolSize;
    }
    // Raised after the name is drawn, so the first kill uses level 0; three levels give 0, 1, 2, 2
    // and so on.
    killStreakLevel = std::min(killStreakLevel + 1, std::max(static_cast<int>(streakLevels.size()) - 1, 0));
}

// Keeps names in the order of their first appearance and drops repeats.
void KillStreaksController::Record(const std::string& streak) {
    MultiplayerPlayersLobby* lobby = Lobby.get();
    if (!lobby) {
        engine::logError("KillStreaksController: Lobby is not set, streak not recorded");
        return;
    }
    std::vector<std::string>& streaks = lobby->PlayerStreaks;
    if (std::find(streaks.begin(), streaks.end(), streak) == streaks.end()) streaks.push_back(streak);
}

void KillStreaksController::ReAlignResponders(engine::Ref<engine::UiGroup> newlyAddedResponder) {
    for (const engine::Ref<engine::UiGroup>& banner : responders) {
        // The comparison is by banner, not by position in the list, so the new banner is left
        // alone even where an earlier entry also refers to it.
        if (!banner || banner == newlyAddedResponder || !banner->object().activeSelf()) continue;
        engine::scaleTo(banner->transform(), olderScale, olderScaleSeconds);
        // The target is relative to where the banner is now, so later kills push it on: at width
        // 200 and gap 0.75, a settled banner goes from x 0 to 150, then to 300.
        if (engine::UiRect* rect = banner->object().find<engine::UiRect>())
            engine::anchorTo(*rect, {rect->pos.x + rect->size().x * streaksGap, rect->pos.y}, olderShiftSeconds);
        engine::fade(*banner, olderAlpha, olderFadeSeconds);
    }
    ResetPoolItemsToDefault();
}

void KillStreaksController::ResetPoolItemsToDefault() {
    for (const engine::Ref<engine::UiGroup>& banner : responders) {
        // Banners still on screen are passed over, or they would jump back in mid-show. Alpha is
        // not touched here; AddNewKillRespond fades it in at the next use.
        if (!banner || banner->object().activeSelf()) continue;
        if (engine::UiRect* rect = banner->object().find<engine::UiRect>()) rect->pos = defaultAnchoredPosition;
        banner->transform().setLocalScale({1.0f, 1.0f, 1.0f});
    }
}
