#pragma once
// A vital-state label of the player's text overlay (the value and its shadow are two of these).
// The player core writes the value and colour; the label shows them on its text, when it has one.
#include "engine/core/component.h"
#include "engine/math/color.h"

class HealthText : public engine::Behaviour {
    ENGINE_COMPONENT(HealthText, engine::Behaviour)

public:
    void Show(float value, engine::Color color);

    float healthGui = 0.0f;                       // the value shown
    bool showNegativeHP = true;                   // off: a value below 0 reads 0
    engine::Color textColor = engine::Color{1, 1, 1, 1};  // the label's own colour

protected:
    const char* caption = "Health : ";

private:
    bool drawn = false;
    engine::Color drawnColor;
};

// Same look, for hunger and thirst.
class HungerText : public HealthText {
    ENGINE_COMPONENT(HungerText, HealthText)

public:
    HungerText() { caption = "Hunger : "; }
};
class ThirstText : public HealthText {
    ENGINE_COMPONENT(ThirstText, HealthText)

public:
    ThirstText() { caption = "Thirst : "; }
};
