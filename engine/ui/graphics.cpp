/*
 * Keeps the lists of enabled graphics and world texts, and answers size questions for images and
 * text. Enabling appends to a list and disabling removes from it, so a graphic that is enabled
 * again moves to the end. Each change to the graphics list also raises a generation number, by
 * which a cache can tell that its copy is out of date.
 */
#include "engine/ui/graphics.h"

#include <algorithm>

#include "engine/core/reset.h"
#include "engine/core/scene_object.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/ui_rect.h"

namespace engine {
namespace {

std::vector<Graphic*>& graphics() {
    static std::vector<Graphic*> g;
    return g;
}
std::vector<Text3D*>& worldTexts() {
    static std::vector<Text3D*> t;
    return t;
}
std::uint32_t generation = 1;

void resetGraphics() {
    graphics().clear();
    worldTexts().clear();
    // Counts on rather than returning to 1, so a cache filled before the reset still sees a
    // different number.
    ++generation;
}
ON_ENGINE_RESET(resetGraphics)

}  // namespace

void Graphic::onEnable() {
    graphics().push_back(this);
    ++generation;
}
void Graphic::onDisable() {
    auto& v = graphics();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    ++generation;
}
std::uint32_t Graphic::registryGeneration() { return generation; }
void Graphic::bumpRegistryGeneration() { ++generation; }
const std::vector<Graphic*>& Graphic::all() { return graphics(); }

void Text3D::onEnable() { worldTexts().push_back(this); }
void Text3D::onDisable() {
    auto& v = worldTexts();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}
const std::vector<Text3D*>& Text3D::all() { return worldTexts(); }

void Image::setFillAmount(float f) { fill_ = std::clamp(f, 0.0f, 1.0f); }

void Image::setNativeSize() {
    if (UiRect* r = object().find<UiRect>()) {
        r->setSizeKeepingAnchors(0, nativeSize.x);
        r->setSizeKeepingAnchors(1, nativeSize.y);
    }
}

std::string Text::visibleText() const { return richText ? engine::visibleText(text) : text; }

int Text::resolvedSize() const {
    if (!bestFit) return size;
    const UiRect* r = object().find<UiRect>();
    if (!r) return size;
    const Rect box = r->rect();
    // With rich text off the whole string becomes a single run, so tags are measured as ordinary
    // characters.
    const auto runs = richText ? parseRichText(text, color) : std::vector<TextRun>{TextRun{text, color, 0, false, false}};
    return bestFitSize(runs, box.width, box.height, minSize, maxSize, wrap, lineSpacing);
}

Vector2 Text::preferredSize() const {
    // Measures at `size` even when bestFit is on, so the result does not depend on the rect that
    // layout is about to set.
    const TextExtent e = measureText(visibleText(), static_cast<float>(size), 0.0f, lineSpacing);
    return {e.width, e.height};
}

}  // namespace engine
