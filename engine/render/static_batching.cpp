#include "engine/render/static_batching.h"

#include "engine/core/log.h"

namespace engine {

// Only the null check happens here; the object itself is not read or changed.
bool StaticBatching::combine(SceneObject* root) {
    if (!root) {
        logError("static batching: the parent reference is missing");
        return false;
    }
    return true;
}

}  // namespace engine
