#pragma once
// Automatic layout: horizontal and vertical groups, grids, content-size fitters and per-child
// size hints. Groups run in the render stage (and on forceUpdateLayout) in hierarchy order.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector2.h"

namespace engine {

class UiRect;

// Size hints of one child; negative = not set.
class LayoutElement : public Component {
    ENGINE_COMPONENT(LayoutElement, Component)

public:
    Vector2 minSize{-1.0f, -1.0f};
    Vector2 preferredSize{-1.0f, -1.0f};
    Vector2 flexibleSize{-1.0f, -1.0f};
    bool ignoreLayout = false;
};

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

enum class ChildAlign : std::uint8_t { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
                                       LowerLeft, LowerCenter, LowerRight };

class LayoutGroup : public Component {
    ENGINE_COMPONENT(LayoutGroup, Component)

public:
    Padding padding;
    float spacing = 0.0f;
    ChildAlign alignment = ChildAlign::UpperLeft;

    // Arranges the children; returns the preferred size of the whole group.
    virtual Vector2 arrange() { return {}; }
    virtual Vector2 preferred() { return {}; }
    static const std::vector<LayoutGroup*>& all();

protected:
    void onEnable() override;
    void onDisable() override;
    // Children taking part, in sibling order.
    void children(std::vector<UiRect*>& out) const;
};

// One row (horizontal) or one column (vertical).
class LinearLayout : public LayoutGroup {
    ENGINE_COMPONENT(LinearLayout, LayoutGroup)

public:
    bool vertical = true;
    bool controlWidth = false, controlHeight = false;   // set the children's sizes
    bool expandWidth = false, expandHeight = false;     // share spare space out

    Vector2 arrange() override;
    Vector2 preferred() override;
};

class GridLayout : public LayoutGroup {
    ENGINE_COMPONENT(GridLayout, LayoutGroup)

public:
    Vector2 cellSize{100.0f, 100.0f};
    Vector2 cellSpacing;
    int columns = 0;   // 0 = as many as fit the width

    Vector2 arrange() override;
    Vector2 preferred() override;

private:
    // `columns`, or as many cells as fit `innerWidth` (at least one).
    int columnsFor(float innerWidth) const;
};

// Sizes its own rect to the preferred size of its layout group (or text) along chosen axes.
class ContentFitter : public Component {
    ENGINE_COMPONENT(ContentFitter, Component)

public:
    bool fitWidth = false;
    bool fitHeight = true;
    void fit();
};

// Preferred size of a child for layout: its hint, its text, its own group, or its current size.
Vector2 preferredSizeOf(const UiRect& rect);

}  // namespace engine
