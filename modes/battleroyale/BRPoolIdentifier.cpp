/*
 * Turns a bot's death into a row in the book, an entry in the feed and, for a kill by the player,
 * a delayed voice line. onStart subscribes OnNpcDeath to the health component; the handler tells
 * the killer from where the attacker sits in the scene, then serves each receiver that exists.
 */
#include "modes/battleroyale/BRPoolIdentifier.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "enemies/AIDamageComponent.h"
#include "hud/feedback/PlayerKillsResponder.h"
#include "modes/battleroyale/BRAnnouncer.h"
#include "modes/battleroyale/BRManagerController.h"
#include "modes/botmatch/PlayerNamesUtility.h"

ENGINE_METHODS(BRPoolIdentifier, OnNpcDeath, PlayAudioClip)
ENGINE_FIELDS(BRPoolIdentifier, damageComponent, KillClips)

void BRPoolIdentifier::onStart() {
    damageComponent = find<AIDamageComponent>();
    if (AIDamageComponent* health = damageComponent.get())
        health->onDie.add(*this, &BRPoolIdentifier::OnNpcDeath);
    else
        engine::logError(object().path() + ": BRPoolIdentifier on an object without AIDamageComponent; its death is not booked");
    if (PlayerNamesUtility* names = PlayerNamesUtility::Instance.get()) object().setName(names->GetRandomPlayerName());
}

void BRPoolIdentifier::OnNpcDeath() {
    // Read at the moment of death, after onStart has replaced the object's name, so book and feed
    // agree on it.
    const std::string killed = object().name();
    const engine::Transform* attacker = damageComponent ? damageComponent->attacker.get() : nullptr;
    // The zone is the default and stays when the attacker is null or no longer exists.
    std::string killer = BRManagerController::zoneRowName;
    bool byPlayer = false;
    if (attacker) {
        // A bot's shot comes from its own object or one of its parts.
        if (const BRPoolIdentifier* bot = attacker->object().findInParents<BRPoolIdentifier>()) {
            killer = bot->object().name();
        } else {
            // An attacker without this mark on itself or a parent counts as the player.
            killer = BRManagerController::playerRowName;
            byPlayer = true;
        }
    }
    if (BRManagerController* book = BRManagerController::instance.get()) book->AddKillInfo(killer, killed);
    if (PlayerKillsResponder* feed = PlayerKillsResponder::instance.find()) feed->AddNewKillRespond(killer, killed, true);
    if (byPlayer) callLater("PlayAudioClip", killVoiceDelay);
}

void BRPoolIdentifier::PlayAudioClip() {
    if (KillClips.empty()) return;
    // Looked up when the line is due, since the announcer may have gone during the delay.
    BRAnnouncer* announcer = BRAnnouncer::Instance.get();
    if (!announcer) return;
    announcer->PlayAudio(KillClips[static_cast<size_t>(engine::Random::range(0, static_cast<int>(KillClips.size())))]);
}
