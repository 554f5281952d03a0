/*
 * Runs the lobby countdown and then hands over to the intro scene. onStart launches CountDown,
 * which shows and lowers Timer, plays the sounds, raises the loading screen and schedules
 * StartMap; StartMap requests the scene and reports the match event.
 */
#include "modes/battleroyale/BattleRoyaleMatchMaking.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/ui/graphics.h"
#include "frontend/GameUtils.h"
#include "services/ads/AdsHandler.h"
#include "services/util/SoundsManager.h"

ENGINE_METHODS(BattleRoyaleMatchMaking, CountDown, StartMap, PushMatchEvent)
ENGINE_FIELDS(BattleRoyaleMatchMaking, CounterTxt, CounterSFX, FinalSFX, Timer, LoadingScreen)

namespace {
void brLobbySound(const engine::AudioClip& clip) {
    if (SoundsManager* sounds = SoundsManager::instance.get()) sounds->PlaySound(clip);
}
}  // namespace

void BattleRoyaleMatchMaking::onStart() { startRoutine(CountDown()); }

void BattleRoyaleMatchMaking::ShowTimer() const {
    if (engine::Text* text = CounterTxt.get()) text->text = std::to_string(Timer);
}

engine::Routine BattleRoyaleMatchMaking::CountDown() {
    ShowTimer();
    // Timer itself is counted down, so its start value is lost. From 3 the text shows 3, 2, 1, 0
    // with a sound after each step; a start value of 0 skips straight to the final sound.
    while (Timer > 0) {
        co_await engine::waitSeconds(1.0f);
        --Timer;
        ShowTimer();
        brLobbySound(CounterSFX);
    }
    co_await engine::nextFrame();
    co_await engine::waitSeconds(0.2f);
    brLobbySound(FinalSFX);
    co_await engine::waitSeconds(1.0f);
    GameUtils::DoHideLeftBannerAd = false;
    co_await engine::waitSeconds(1.0f);
    if (LoadingScreen) LoadingScreen->setActive(true);
    callLater("StartMap", startMapDelay);
}

void BattleRoyaleMatchMaking::StartMap() {
    engine::Scenes::load(introSceneName);
    PushMatchEvent();
}

void BattleRoyaleMatchMaking::PushMatchEvent() {
    const std::string event = GameUtils::ModeSelectedName + "_Started";
    // The event goes to the log even when there is no ads handler to receive it.
    if (AdsHandler* ads = AdsHandler::instance.get()) ads->LogEvent(event);
    engine::logInfo(event);
}
