#pragma once
// Sprites: named images with their size, pivot and nine-slice border, listed in
// content/sprites.json as {"Name": {"size": {"x":64,"y":64}, "pivot": {...}, "border": {...}}}.
#include "engine/data/json_math.h"
#include "engine/data/named_handles.h"
#include "engine/math/vector2.h"
#include "engine/math/vector4.h"

namespace engine {

struct SpriteInfo {
    Vector2 size;                  // pixels
    Vector2 pivot{0.5f, 0.5f};     // normalised, from the bottom-left corner
    Vector4 border;                // pixels: left, bottom, right, top
};
JSON_RECORD(SpriteInfo, size, pivot, border);
ENGINE_NAMED_HANDLES(SpriteInfo, "sprite", "sprites.json");

using Sprite = NamedHandle<SpriteInfo>;

}  // namespace engine
