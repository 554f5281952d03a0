#pragma once
// Combines the static meshes below its parent reference for static batching when it starts.
#include "engine/core/component.h"

class BatchMeshes : public engine::Behaviour {
    ENGINE_COMPONENT(BatchMeshes, engine::Behaviour)

public:
    engine::Ref<engine::SceneObject> parentGameObject;

protected:
    void onStart() override;
};
