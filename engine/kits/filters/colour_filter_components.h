#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/kits/filters/colour_filters.h"
#include "engine/math/vector2.h"

namespace engine {

// Full-screen colour filters on a camera (or stored on a virtual camera; the director does not
// copy them). They hold the state the window renderer reads; the colour maths live in
// colour_filters.h. Headless draws nothing.
class GrayscaleFilter : public Component {
    ENGINE_COMPONENT(GrayscaleFilter, Component)

public:
    float fade() const { return fadeAmount; }
    void setFade(float f);  // clamped to 0..1
    Color apply(Color c) const { return applyGrayscale(c, fadeAmount); }

private:
    float fadeAmount = 1.0f;
};

class LookupTableFilter : public Component {
    ENGINE_COMPONENT(LookupTableFilter, Component)

public:
    // A strip picture of size² × size pixels (a PNG under the content folder); empty = identity.
    std::string picture;

    float blend() const { return blendAmount; }
    void setBlend(float b);  // clamped to 0..1
    // Builds the table from `picture`; a missing or malformed picture gives the identity and an
    // error line.
    void build();
    const ColourLookupTable& table() const { return lut; }
    Color apply(Color c) const { return applyLookupTable(c, lut, blendAmount); }

protected:
    void onWake() override { build(); }

private:
    float blendAmount = 1.0f;
    ColourLookupTable lut;
};

class RadialBlurFilter : public Component {
    ENGINE_COMPONENT(RadialBlurFilter, Component)

public:
    float strength() const { return strengthAmount; }
    void setStrength(float s);  // at least 0
    Vector2 centre{0.5f, 0.5f};  // viewport coordinates

private:
    float strengthAmount = 0.0f;
};

}  // namespace engine
