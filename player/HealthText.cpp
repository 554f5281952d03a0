#include "player/HealthText.h"

#include "engine/core/format.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/ui/graphics.h"

ENGINE_FIELDS(HealthText, healthGui)

void HealthText::Show(float value, engine::Color color) {
    // Redraws only on a change, so a regenerating player builds no text every frame.
    if (drawn && value == healthGui && color.r == drawnColor.r && color.g == drawnColor.g && color.b == drawnColor.b &&
        color.a == drawnColor.a)
        return;
    drawn = true;
    drawnColor = color;
    healthGui = value;
    if (engine::Text* text = find<engine::Text>()) {
        text->text = caption + engine::toText(value < 0.0f && !showNegativeHP ? 0.0f : value);
        text->color = color;
    }
}
