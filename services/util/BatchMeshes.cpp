#include "services/util/BatchMeshes.h"

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/render/static_batching.h"

ENGINE_FIELDS(BatchMeshes, parentGameObject)

// Without a parent the batching service reports the missing reference itself.
void BatchMeshes::onStart() { engine::StaticBatching::combine(parentGameObject.get()); }
