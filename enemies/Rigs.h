#pragma once
// One look of a rig: its mesh object, material and the head objects it may wear.
#include <string>
#include <vector>

#include "engine/core/ref.h"

namespace engine {
class SceneObject;
}

struct Rigs {
    engine::Ref<engine::SceneObject> Mesh;          // the object drawing this look
    std::string RendererMaterial;                   // material name
    std::vector<engine::Ref<engine::SceneObject>> HeadGroups;  // may be empty

    // A copied bot keeps its looks on its own objects.
    template <class Remap>
    void remapRefs(Remap remap, void* context) {
        static_cast<engine::RefBase&>(Mesh) = remap(Mesh, context);
        for (auto& head : HeadGroups) static_cast<engine::RefBase&>(head) = remap(head, context);
    }
};
