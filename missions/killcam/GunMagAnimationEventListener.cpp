/*
 * Plays the particle effect for two moments of the magazine close-up, if one is set, and logs an
 * error-level line whether or not it is; a third event does nothing.
 */
#include "missions/killcam/GunMagAnimationEventListener.h"

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/render/particle_system.h"

ENGINE_METHODS(GunMagAnimationEventListener, triggerHitEffect, effectbullet, moveBullet)

void GunMagAnimationEventListener::triggerHitEffect() {
    if (triggerHit_Effect) triggerHit_Effect->play();
    engine::logError("Trigger Effect");
}

void GunMagAnimationEventListener::effectbullet() {
    if (effectBullet_Effect) effectBullet_Effect->play();
    engine::logError("Playing Bullet Effect");
}

void GunMagAnimationEventListener::moveBullet() {}
