#include "player/DestroySelf.h"

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"

ENGINE_METHODS(DestroySelf, Destroyme)
ENGINE_FIELDS(DestroySelf, destroyTime)

// The delayed call fires on an inactive object too, so an object switched off and on again in
// the meantime still goes off on time.
void DestroySelf::onStart() { callLater("Destroyme", destroyTime); }

void DestroySelf::Destroyme() { object().setActive(false); }
