#pragma once
// Small builders the HUD and menu content shares: a named UI rect under a parent.
#include <string>

#include "engine/core/ref.h"
#include "engine/math/vector2.h"

namespace engine {
class SceneObject;
}

namespace content_ui {
// A child object of `parent` carrying a UI rect at `pos` with `size`.
engine::Ref<engine::SceneObject> widget(engine::SceneObject& parent, const std::string& name, engine::Vector2 pos,
                                        engine::Vector2 size);
}  // namespace content_ui
