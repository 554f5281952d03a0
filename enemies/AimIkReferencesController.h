#pragma once
// The scene's pool of aim targets that the weapon brains aim their upper bodies at: lends the
// first free one, or a new empty object when every one is taken.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/instance.h"

namespace engine {
class SceneObject;
}

// Marks a pooled aim target; a borrower gives it back by setting `IsAvailable`.
class AimIkRef : public engine::Behaviour {
    ENGINE_COMPONENT(AimIkRef, engine::Behaviour)

public:
    bool IsAvailable = true;
    // How often it has been lent: a borrower whose loan was given back for it (at a death) and
    // lent out again leaves the new borrower's loan alone.
    int lends = 0;
};

class AimIkReferencesController : public engine::Behaviour {
    ENGINE_COMPONENT(AimIkReferencesController, engine::Behaviour)

public:
    static inline engine::Instance<AimIkReferencesController> instance;

    // The first available target in list order, marked taken; when none is free, a new empty
    // object (no AimIkRef, not listed, never reused).
    engine::Ref<engine::SceneObject> GetIKReference();

    std::vector<engine::Ref<AimIkRef>> IkReferences;
};
