#pragma once
// A blood decal on the ground under a character, growing towards half its template's size.
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/tags.h"

class BloodSpatter : public engine::Behaviour {
    ENGINE_COMPONENT(BloodSpatter, engine::Behaviour)

public:
    // A ray from 2 units above this object straight down, 50 units long, against the ground mask:
    // on a hit, a copy of the decal template 0.01 above the hit point, growing from the next frame.
    void ShowBloodSpatter();

    engine::Ref<engine::SceneObject> bloodSpatterPrefab;  // the decal template
    engine::Ref<engine::SceneObject> bloodSpatter;        // the decal last created
    engine::LayerMask bloodSpatterMask = engine::LayerMask::none();

private:
    engine::Routine Grow(engine::Ref<engine::SceneObject> decal);
};
