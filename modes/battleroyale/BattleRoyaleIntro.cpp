/*
 * Plays the intro's fades while the gameplay scene loads behind them. onStart begins the load and
 * holds back its activation; ShowLogo and DoFinish only animate images, and LoadScene releases the
 * load after its own fade. The preloadOp member links the two halves.
 */
#include "modes/battleroyale/BattleRoyaleIntro.h"

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/tween/tween_system.h"
#include "engine/tween/ui_tweens.h"
#include "engine/ui/graphics.h"

ENGINE_METHODS(BattleRoyaleIntro, StartGameplayPreload, ShowLogo, DoFinish, LoadScene)
ENGINE_FIELDS(BattleRoyaleIntro, BattleRoyaleLogo, FinishFlash, Fader, gameplaySceneName, isPreloadStarted)

namespace {
engine::Tween brIntroFade(engine::Image* image, float to, float seconds) {
    if (!image) return {};
    return engine::fade(*image, to, seconds).setEase(engine::Ease::Linear);
}
}  // namespace

void BattleRoyaleIntro::onStart() { StartGameplayPreload(); }

void BattleRoyaleIntro::StartGameplayPreload() {
    if (isPreloadStarted) return;
    // Set before the load is tried, so a failed load is reported once and not tried again.
    isPreloadStarted = true;
    preloadOp = engine::Scenes::loadInBackground(gameplaySceneName);
    if (preloadOp) preloadOp->setAllowActivation(false);
    else engine::logError(object().path() + ": the gameplay scene \"" + gameplaySceneName + "\" cannot be loaded");
}

engine::Routine BattleRoyaleIntro::ShowLogo() {
    if (engine::Image* logo = BattleRoyaleLogo.get()) logo->setAlpha(0.0f);
    {
        engine::WaitUntil shown = engine::tweenDone(brIntroFade(BattleRoyaleLogo.get(), 0.7f, 1.0f));
        co_await shown;
    }
    co_await engine::waitSeconds(4.0f);
    engine::WaitUntil gone = engine::tweenDone(brIntroFade(BattleRoyaleLogo.get(), 0.0f, 1.0f));
    co_await gone;
}

void BattleRoyaleIntro::DoFinish() { brIntroFade(FinishFlash.get(), 1.0f, 1.0f); }

engine::Routine BattleRoyaleIntro::LoadScene() {
    // Does nothing if onStart has already begun the load; otherwise it starts here.
    StartGameplayPreload();
    if (engine::Image* fader = Fader.get()) {
        fader->object().setActive(true);
        fader->setAlpha(0.0f);
    }
    {
        engine::WaitUntil faded = engine::tweenDone(brIntroFade(Fader.get(), 1.0f, 1.0f));
        co_await faded;
    }
    // The coroutine holds its own reference, so the operation stays alive while the loops below
    // wait on it.
    const std::shared_ptr<engine::SceneOperation> load = preloadOp;
    if (!load) co_return;
    while (load->progress() < 0.9f) co_await engine::nextFrame();
    // Activation is released only after the fade and the progress wait, so the scene change
    // happens behind a full fader.
    load->setAllowActivation(true);
    while (!load->done()) co_await engine::nextFrame();
}
