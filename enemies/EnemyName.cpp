/*
 * Draws a random name at each enable; an empty list returns before the draw, leaving label and
 * index untouched.
 */
#include "enemies/EnemyName.h"

#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/ui/graphics.h"

ENGINE_FIELDS(EnemyName, Nametxt, RandonName, currentname)

void EnemyName::onEnable() {
    if (RandonName.empty()) return;
    currentname = engine::Random::range(0, static_cast<int>(RandonName.size()));
    if (Nametxt) Nametxt->text = RandonName[static_cast<size_t>(currentname)];
}
