#pragma once
// The 2D UI model: rectangles laid out in their parents, canvases that root them on the screen
// (or in front of a camera, or in the world), scalers and canvas groups.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/ui/rect_layout.h"

namespace engine {

class Camera;
class Canvas;

// The transform of a UI object. Its pivot point is written to the transform's local position
// (z kept) whenever the rect is solved; rotation and scale are the transform's own.
class UiRect : public Component {
    ENGINE_COMPONENT(UiRect, Component)

public:
    // Layout (see RectLayout for the rules); changing anchors or pivot keeps pos and grow.
    Vector2 lo{0.5f, 0.5f};
    Vector2 hi{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 pos;
    Vector2 grow{100.0f, 100.0f};

    // Solved values; always current (solving the parents first).
    Rect rect() const;
    Vector2 size() const { const Rect r = rect(); return {r.width, r.height}; }
    Vector2 offsetMin() const { return layout().offsetMin(); }
    Vector2 offsetMax() const { return layout().offsetMax(); }
    void setOffsetMin(Vector2 v);
    void setOffsetMax(Vector2 v);
    void setSizeKeepingAnchors(int axis, float size);
    void setAnchors(Vector2 low, Vector2 high) { lo = low; hi = high; }

    // Corners bottom-left, top-left, top-right, bottom-right.
    std::array<Vector3, 4> localCorners() const;
    std::array<Vector3, 4> worldCorners() const;
    // The middle of the world corners in x and y: where a finger taps a screen-space control.
    Vector2 worldCentre() const;

    // The rect this one lays out in (the parent's, or the canvas's for a root canvas).
    Rect parentRect() const;
    UiRect* parentUiRect() const;
    // The nearest canvas above (or on) this object.
    Canvas* canvas() const;

    RectLayout layout() const;
    void setLayout(const RectLayout& l);
    // Solves the rect and places the transform; returns the local rect.
    Rect apply() const;
};

enum class CanvasMode : std::uint8_t { ScreenOverlay, ScreenCamera, World };

class Canvas : public Component {
    ENGINE_COMPONENT(Canvas, Component)

public:
    CanvasMode mode = CanvasMode::ScreenOverlay;
    Camera* camera = nullptr;          // screen-camera and world canvases; null = main camera
    float planeDistance = 100.0f;
    int sortingOrder = 0;
    bool overrideSorting = false;      // a nested canvas sorts by its own order
    float scaleFactor = 1.0f;          // set by a UiScaler when there is one

    bool isRoot() const;
    Canvas* rootCanvas();
    // The canvas that orders this one's graphics: itself when root or overriding, else its parent's.
    Canvas* sortingCanvas();
    int effectiveSortingOrder();
    // Screen pixels the canvas covers.
    Rect pixelRect();
    // The camera that maps screen points for this canvas (none for an overlay).
    Camera* eventCamera();
    // Places the root canvas on the screen (overlay, camera) and sizes its rect.
    void placeRoot();

    static const std::vector<Canvas*>& all();

protected:
    void onEnable() override;
    void onDisable() override;
};

// Scales its canvas: a constant factor, or with the screen size against a reference resolution.
class UiScaler : public Component {
    ENGINE_COMPONENT(UiScaler, Component)

public:
    enum class Mode : std::uint8_t { ConstantPixelSize, ScaleWithScreenSize };
    Mode mode = Mode::ConstantPixelSize;
    float factor = 1.0f;
    Vector2 reference{1920.0f, 1080.0f};
    float match = 0.0f;   // 0 = width, 1 = height

    float computeScale() const;
};

// Canvas group: alpha and interactivity for a whole subtree.
class UiGroup : public Component {
    ENGINE_COMPONENT(UiGroup, Component)

public:
    float alpha() const { return alpha_; }
    void setAlpha(float a);   // clamped to 0..1
    bool interactable = true;
    bool blocksPointer = true;
    bool ignoreParent = false;

    // Combined up the chain of groups above an object (stopping at ignore-parent).
    static GroupEffect effectOn(const SceneObject& object);

private:
    float alpha_ = 1.0f;
};

// Runs layout groups and fitters below every root canvas now (layout is otherwise solved on
// demand, and groups run in the render stage).
void forceUpdateLayout();

}  // namespace engine
