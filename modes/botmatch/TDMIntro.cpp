/*
 * Plays the level shot and then the team shots as one routine, each step waiting for the one
 * before, and ends by asking the director to start the match. The path without an intro finishes
 * in the same InitiateImmediately, so the end events and the return of the markers have one home.
 * Carts are tested again after a wait, since a reference may have emptied between frames.
 */
#include "modes/botmatch/TDMIntro.h"

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/kits/cameras/spline_track.h"
#include "engine/kits/overlays/world_markers.h"
#include "modes/botmatch/MultiplayerPoolManager.h"
#include "player/ZirObjectPool.h"

ENGINE_METHODS(TDMIntro, TDMIntroScene, InitiateImmediately, HideMarkerCanvas)
ENGINE_FIELDS(TDMIntro, showIntro, brainCamera, companionCart, npcNpcCart, envCart, OnIntroStartEvents,
              OnIntroEndEvents, teamWooshSound, hideHud, defaultFarClipPlane)

namespace {
// A cart without a track has length 0, so a shot on it is over at once.
float tdmIntroTrackLength(const engine::DollyCart& cart) { return cart.track ? cart.track->length() : 0.0f; }
}  // namespace

void TDMIntro::onEnable() {
    if (showIntro) startRoutine(TDMIntroScene());
    OnIntroStartEvents.raise();
}

void TDMIntro::onStart() {
    // Hiding comes first because InitiateImmediately shows the markers again; in the other order a
    // skipped intro would leave them hidden.
    if (hideHud) HideMarkerCanvas(true);
    if (!showIntro) InitiateImmediately();
}

void TDMIntro::InitiateImmediately() {
    if (MultiplayerPoolManager* director = MultiplayerPoolManager::instance.get())
        director->startRoutine(director->InitiateMatch());
    else
        engine::logError(object().path() + ": no bot-match director to start the match");
    OnIntroEndEvents.raise();
    if (hideHud) HideMarkerCanvas(false);
}

void TDMIntro::HideMarkerCanvas(bool doHide) {
    engine::WorldMarkers* markers = engine::findFirstOfType<engine::WorldMarkers>(true);
    if (markers && markers->canvas) markers->canvas->setActive(!doHide);
}

// A team shot rides two thirds of its track, with the whoosh as it starts.
engine::Routine TDMIntro::teamShot(engine::Ref<engine::DollyCart> cart) {
    // Read once, before the waits: 15 m of track gives 15 / 1.5, so the shot ends at position 10.
    const float length = tdmIntroTrackLength(*cart);
    cart->object().setActive(true);
    PlayAudioAtPos::PlayClipAt(teamWooshSound, transform().position(), 1.0f, 0.0f, 1.0f, 1.0f, 50.0f);
    while (cart && cart->position < length / 1.5f) co_await engine::nextFrame();
    if (cart) cart->object().setActive(false);
}

engine::Routine TDMIntro::TDMIntroScene() {
    if (engine::DollyCart* cart = envCart.get()) {
        const float length = tdmIntroTrackLength(*cart);
        while (envCart && envCart->position < length) co_await engine::nextFrame();
        co_await engine::waitSeconds(1.0f);
        if (envCart) envCart->object().setActive(false);
    }
    // teamShot dereferences its cart before its first wait, so an empty reference has to be
    // skipped here.
    if (companionCart) co_await startRoutine(teamShot(companionCart));
    if (npcNpcCart) co_await startRoutine(teamShot(npcNpcCart));
    InitiateImmediately();
    co_await engine::nextFrame();
}
