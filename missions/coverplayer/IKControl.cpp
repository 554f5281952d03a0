#include "missions/coverplayer/IKControl.h"

#include "engine/core/methods.h"

ENGINE_FIELDS(IKControl, ikActive, ikRightHandActive, leftHandObj, rightHandObj)
