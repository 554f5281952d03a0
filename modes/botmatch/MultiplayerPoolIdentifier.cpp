/*
 * Ties one bot to its pool, the match director and its HUD label. On start it subscribes to the
 * bot's death and to the director's end event; the death then passes the name, attacker and body
 * on to the pool and drops the end subscription. An attacker without an identifier of its own is
 * taken for the player, and that decides whether a voice line follows.
 */
#include "modes/botmatch/MultiplayerPoolIdentifier.h"

#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/kits/overlays/world_markers.h"
#include "engine/ui/ui_rect.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "hud/feedback/HealthBar.h"
#include "modes/battleroyale/BRAnnouncer.h"
#include "modes/botmatch/MultiplayerPool.h"
#include "modes/botmatch/MultiplayerPoolManager.h"
#include "modes/botmatch/PlayerNameTxt.h"

// UpdatePlayerHUD and PlayVoicer are also called through callLater by their names as strings, so a
// rename has to be made there as well.
ENGINE_METHODS(MultiplayerPoolIdentifier, SetPlayerName, UpdatePlayerHUD, OnNpcDeath, PlayVoicer, DestroySelf)
ENGINE_FIELDS(MultiplayerPoolIdentifier, referencePool, isCompanion, playerName, damageComponent, healthBarComponent,
              hudMarker)

void MultiplayerPoolIdentifier::onStart() {
    if (MultiplayerPoolManager* director = MultiplayerPoolManager::instance.get())
        director->onMultiplayerSequenceComplete.add(*this, &MultiplayerPoolIdentifier::DestroySelf);
    damageComponent = find<AIDamageComponent>();
    if (AIDamageComponent* health = damageComponent.get())
        health->onDie.add(*this, &MultiplayerPoolIdentifier::OnNpcDeath);
}

void MultiplayerPoolIdentifier::SetPlayerName(const std::string& name) {
    playerName = name;
    callLater("UpdatePlayerHUD", 1.0f);
}

void MultiplayerPoolIdentifier::UpdatePlayerHUD() {
    if (!hudMarker) hudMarker = object().findInChildren<engine::WorldMarker>(true);
    const engine::WorldMarker* marker = hudMarker.get();
    // Without a marker or its indicator the name stays unshown, and nothing here tries again until
    // the method is next called.
    if (!marker || !marker->indicator) return;
    if (PlayerNameTxt* label = marker->indicator->object().findInChildren<PlayerNameTxt>(true))
        label->UpdatePlayerName(playerName);
}

void MultiplayerPoolIdentifier::OnNpcDeath() {
    if (HealthBar* bar = healthBarComponent.get()) bar->DisableHealthBar();
    const engine::Ref<engine::Transform> attacker =
        damageComponent ? damageComponent->attacker : engine::Ref<engine::Transform>();
    // A disabled pool is not told, so it neither relaunches this bot nor credits the kill.
    if (MultiplayerPool* pool = referencePool.get(); pool && pool->isActiveAndEnabled())
        pool->OnNpcDeath(playerName, attacker, object());
    if (MultiplayerPoolManager* director = MultiplayerPoolManager::instance.get())
        director->onMultiplayerSequenceComplete.remove(*this, &MultiplayerPoolIdentifier::DestroySelf);
    // The pool counts a missing attacker as the player, but here it means no target to clear and
    // no voice line.
    if (!attacker) return;
    if (AIMotorController* killer = attacker->object().find<AIMotorController>()) killer->target = nullptr;
    if (!attacker->object().find<MultiplayerPoolIdentifier>()) callLater("PlayVoicer", 0.35f);
}

void MultiplayerPoolIdentifier::PlayVoicer() {
    BRAnnouncer* announcer = BRAnnouncer::Instance.get();
    if (voiceDeaths.empty() || !announcer) return;
    // The empty check above ensures that there is a line to pick.
    announcer->PlayAudio(voiceDeaths[static_cast<size_t>(engine::Random::range(0, static_cast<int>(voiceDeaths.size())))]);
}
