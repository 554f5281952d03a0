#pragma once
// UI graphics: what a canvas draws and what the pointer hits.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"

namespace engine {

class RenderTarget;

class Graphic : public Component {
    ENGINE_COMPONENT(Graphic, Component)

public:
    Color color = Color::white();
    bool catchesPointer = true;

    float alpha() const { return color.a; }
    void setAlpha(float a) { color.a = a; }

    // Enabled graphics on active objects, in enable order.
    static const std::vector<Graphic*>& all();
    // Changes whenever a graphic or canvas is enabled or disabled (hit-test caches use it).
    static std::uint32_t registryGeneration();
    static void bumpRegistryGeneration();

protected:
    void onEnable() override;
    void onDisable() override;
};

enum class ImageType : std::uint8_t { Simple, Sliced, Filled };
enum class FillMethod : std::uint8_t { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image : public Graphic {
    ENGINE_COMPONENT(Image, Graphic)

public:
    std::string sprite;            // named sprite handle; empty = plain colour
    ImageType imageType = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool clockwise = true;
    bool preserveAspect = false;

    float fillAmount() const { return fill_; }
    void setFillAmount(float f);   // clamped to 0..1
    // Sizes the rect to the sprite's pixel size (known sprites only).
    Vector2 nativeSize = {100.0f, 100.0f};
    void setNativeSize();

private:
    float fill_ = 1.0f;
};

class TextureImage : public Graphic {
    ENGINE_COMPONENT(TextureImage, Graphic)

public:
    std::string texture;           // named texture handle
    // A render target shown instead of the texture when set (a minimap or scope camera's view);
    // owned by whoever set it, who clears it before releasing or giving the target back.
    RenderTarget* target = nullptr;
    Rect uv{0.0f, 0.0f, 1.0f, 1.0f};
};

enum class TextAlign : std::uint8_t {
    UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight,
};

class Text : public Graphic {
    ENGINE_COMPONENT(Text, Graphic)

public:
    std::string text;
    int size = 14;
    TextAlign alignment = TextAlign::UpperLeft;
    float lineSpacing = 1.0f;
    bool richText = true;
    bool bestFit = false;
    int minSize = 10;
    int maxSize = 40;
    bool wrap = true;              // horizontal overflow wraps; off = overflow
    bool truncateVertically = false;

    // The text without recognised rich-text tags (the text itself when rich text is off).
    std::string visibleText() const;
    // The size used: best fit within [minSize, maxSize] for the rect, else `size`.
    int resolvedSize() const;
    // Unwrapped width and height at `size` (layout uses them).
    Vector2 preferredSize() const;
};

// World-space text (floating labels).
class Text3D : public Component {
    ENGINE_COMPONENT(Text3D, Component)

public:
    std::string text;
    Color color = Color::white();
    float size = 1.0f;
    TextAlign anchor = TextAlign::MiddleCenter;

    // Enabled world texts on active objects, in enable order.
    static const std::vector<Text3D*>& all();

protected:
    void onEnable() override;
    void onDisable() override;
};

}  // namespace engine
