#pragma once
// Immediate-mode GUI for developer screens: components overriding onGui() are called once per
// render stage and once per pointer press and release. Rects have a top-left origin, y down.
// Headless keeps the frame's draw list for tests.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"

namespace engine {

enum class GuiAlign : std::uint8_t { UpperLeft, UpperCenter, MiddleLeft, MiddleCenter, LowerCenter };

struct GuiStyle {
    int fontSize = 14;
    Color textColor = Color::white();
    GuiAlign alignment = GuiAlign::UpperLeft;
};

struct GuiDraw {
    enum class Kind : std::uint8_t { Label, Box, Button };
    Kind kind;
    Rect rect;
    std::string text;
    Color color;
};

// The event the current onGui call handles.
enum class GuiEventKind : std::uint8_t { Repaint, PointerDown, PointerUp };

class Gui {
public:
    static void label(const Rect& rect, const std::string& text, const GuiStyle& style = {});
    static void box(const Rect& rect, const std::string& text = {}, const GuiStyle& style = {});
    // True in the call that handles a release inside after a press inside.
    static bool button(const Rect& rect, const std::string& text, const GuiStyle& style = {});
    static Color color;   // tint of everything drawn next

    static GuiEventKind eventKind();
    static Vector2 pointer();   // GUI coordinates of the event
    // Everything drawn by this frame's repaint calls.
    static const std::vector<GuiDraw>& drawList();
};

namespace gui {
// The UI system reports presses and releases (screen pixels) to run the event calls.
void pointerEvent(bool down, Vector2 screen);
}  // namespace gui

// Runs the layout groups and fitters of every root canvas (see layout.h).
void runLayoutGroups();

}  // namespace engine
