#pragma once
// How animation reaches the components' published methods and fields. The method-table glue
// (anim_events.cpp) fills these in at start-up.

#include <string_view>

namespace engine {

class Component;
class SceneObject;
struct ClipEvent;

namespace detail {

// A numeric field: where it lives in a component and how many floats it holds (1 for a float,
// 2 to 4 for vectors).
struct AnimFieldSlot {
    void* (*address)(Component&) = nullptr;
    int floats = 0;
};
using AnimFieldLookup = AnimFieldSlot (*)(const Component& component, std::string_view field);
// Calls the event's method on every component of the object publishing it; returns the receivers.
using AnimEventDispatch = int (*)(SceneObject& object, const ClipEvent& event);

inline AnimFieldLookup animFieldLookup = nullptr;
inline AnimEventDispatch animEventDispatch = nullptr;

}  // namespace detail
}  // namespace engine
