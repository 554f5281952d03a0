/*
 * Lists the label's single flag in the engine's field macro.
 */
#include "missions/coverenemies/AIGUI.h"

#include "engine/core/methods.h"

ENGINE_FIELDS(AIGUI, TurnONGUI)
