#pragma once
// What the start-up content shares with the other loading panels.
#include <string>

#include "engine/math/vector2.h"

namespace engine {
class SceneObject;
}

namespace startup_content {
// A "loading" caption cycling its dots at `captionAt`, and a tips line below it, on `panel`.
void captionAndTips(engine::SceneObject& panel, engine::Vector2 captionAt, const std::string& message);
}  // namespace startup_content
