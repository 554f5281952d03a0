/*
 * Restamps the start time at each switch-on, so a reused grenade gets its full fuse, while the
 * explosive is looked up once at start.
 */
#include "player/GrenadeObject.h"

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "player/ExplosiveObject.h"

ENGINE_FIELDS(GrenadeObject, fuseTimeAmt)

void GrenadeObject::onEnable() { startTime = engine::time(); }

void GrenadeObject::onStart() {
    ExplosiveObjectComponent = object().find<ExplosiveObject>();
    if (!ExplosiveObjectComponent)
        engine::logError(object().path() + ": a grenade without its ExplosiveObject never goes off");
}

// With 40 hit points left the damage is 41; without a linked explosive nothing happens.
void GrenadeObject::onFrame() {
    ExplosiveObject* explosive = ExplosiveObjectComponent.get();
    if (explosive && engine::time() > startTime + fuseTimeAmt) explosive->ApplyDamage(explosive->hitPoints + 1.0f);
}
