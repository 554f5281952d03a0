/*
 * Finds the body model above this weapon model and stores itself there, replacing whichever weapon
 * model was registered before.
 */
#include "player/TPWeaponResponder.h"

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "player/PlayerCharacter.h"

ENGINE_FIELDS(TPWeaponResponder, useHandIK, useSpineIK, IkLeftHandPosition, iKRightHandPosition)

void TPWeaponResponder::onEnable() {
    // Searched again at each enable, so a model moved under another body registers with that one.
    PlayerCharacterComponent = object().findInParents<PlayerCharacter>();
    PlayerCharacter* body = PlayerCharacterComponent.get();
    if (!body) {
        engine::logError(object().path() + ": a third-person weapon model outside the player's body model; its hand "
                                           "targets are not used");
        return;
    }
    body->currentTPWeaponResponder = self();
}
