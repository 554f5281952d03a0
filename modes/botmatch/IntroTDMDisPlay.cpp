/*
 * Copies the root object's name into the plate's text once, at start; later renames are not
 * followed.
 */
#include "modes/botmatch/IntroTDMDisPlay.h"

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/graphics.h"

ENGINE_FIELDS(IntroTDMDisPlay, textMesh)

void IntroTDMDisPlay::onStart() {
    if (textMesh) textMesh->text = transform().root().object().name();
}
