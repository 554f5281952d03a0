/*
 * Lists the marker's impact kind among the component's engine-visible fields.
 */
#include "missions/ImpactInteractable.h"

#include "engine/core/methods.h"

ENGINE_FIELDS(ImpactInteractable, impactObject)
