#pragma once
// UI objects placed in pixels, for tests that build screens by hand: the rect `px` is measured
// from the bottom-left corner of the parent's rect (anchors and pivot on that corner), so it
// stays where it is written whatever the parent's size.
#include <string_view>

#include "engine/core/scene_object.h"
#include "engine/math/rect.h"
#include "engine/ui/graphics.h"

namespace engine::test {

// A child `name` of `parent` with a UI rect covering `px`.
Ref<SceneObject> pixelObject(SceneObject& parent, std::string_view name, Rect px);

// The same, drawn by an image that takes the pointer, with a `C` (a button, a touch control)
// added last.
template <class C>
C& pixelControl(SceneObject& parent, std::string_view name, Rect px) {
    Ref<SceneObject> o = pixelObject(parent, name, px);
    o->add<Image>();
    return o->add<C>();
}

}  // namespace engine::test
