#include "player/AutoAssistController.h"

#include "engine/core/methods.h"

ENGINE_FIELDS(AutoAssistController, IsFpsMode)
