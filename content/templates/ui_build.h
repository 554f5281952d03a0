#pragma once
// Small builders the HUD and menu content shares: a named UI rect under a parent, a label, a
// scale punch.
#include <string>

#include "engine/core/ref.h"
#include "engine/math/vector2.h"

namespace engine {
class SceneObject;
class Text;
class TweenComponent;
}

namespace content_ui {
// A child object of `parent` carrying a UI rect at `pos` with `size`.
engine::Ref<engine::SceneObject> widget(engine::SceneObject& parent, const std::string& name, engine::Vector2 pos,
                                        engine::Vector2 size);
// A centred text on its own widget that lets pointers through to what lies below.
engine::Text& label(engine::SceneObject& parent, const std::string& name, engine::Vector2 pos, engine::Vector2 size,
                    int fontSize, const std::string& text = "");
// A punch of `o`'s scale out to `scale` and back, `seconds` each way; it waits to be restarted.
engine::TweenComponent& punch(engine::SceneObject& o, float scale, float seconds);
}  // namespace content_ui
