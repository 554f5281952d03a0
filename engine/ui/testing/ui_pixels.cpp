/*
 * Places a child by pixels: with anchors and pivot at zero, pos is its bottom-left corner and grow
 * its whole size.
 */
#include "engine/ui/testing/ui_pixels.h"

#include "engine/ui/ui_rect.h"

namespace engine::test {

Ref<SceneObject> pixelObject(SceneObject& parent, std::string_view name, Rect px) {
    Ref<SceneObject> o = SceneObject::create(name, parent);
    UiRect& r = o->add<UiRect>();
    r.lo = r.hi = r.pivot = {0, 0};
    r.pos = {px.x, px.y};
    r.grow = {px.width, px.height};
    return o;
}

}  // namespace engine::test
