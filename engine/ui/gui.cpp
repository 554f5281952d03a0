/*
 * Runs onGui passes in which one shared state tells the widgets what the pass is for. The render
 * stage clears the draw list and repaints, while a pointer event makes the same calls again so
 * that buttons can test the pointer. A click spans two passes: the press stores a button's rect
 * and the release compares against it, so a button that moves in between does not report the
 * click.
 */
#include "engine/ui/gui.h"

#include "engine/core/component.h"
#include "engine/core/lifecycle.h"
#include "engine/core/reset.h"
#include "engine/core/scene_object.h"
#include "engine/core/system.h"
#include "engine/render/screen.h"

namespace engine {
namespace {

struct GuiState {
    std::vector<GuiDraw> draws;
    GuiEventKind kind = GuiEventKind::Repaint;
    Vector2 pointer;
    bool hasPressed = false;
    Rect pressed;   // the button rect the press landed in
};

GuiState& state() {
    static GuiState s;
    return s;
}

void resetGui() {
    state() = GuiState{};
    Gui::color = Color::white();
}
ON_ENGINE_RESET(resetGui)

bool inside(const Rect& r, Vector2 p) { return p.x >= r.xMin() && p.x < r.xMax() && p.y >= r.yMin() && p.y < r.yMax(); }

// The GUI call list holds only the components that override onGui, so a pass costs nothing
// for the rest of the scene.
void callAll() {
    detail::eachGuiComponent([](Component& c) { c.onGui(); });
}

// Alpha is multiplied too: a text alpha of 0.5 under a tint alpha of 0.5 gives 0.25.
Color tinted(const Color& c) {
    const Color& t = Gui::color;
    return {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a};
}

class GuiSystem : public System {
public:
    void renderStage() override {
        GuiState& s = state();
        s.draws.clear();
        s.kind = GuiEventKind::Repaint;
        // Drops a tint left from the last frame. Within a pass, a tint set by one component
        // carries over to the next.
        Gui::color = Color::white();
        callAll();
    }
    int renderOrder() const override { return 10; }   // after the camera calls
};
ENGINE_SYSTEM(GuiSystem)

}  // namespace

Color Gui::color = Color::white();

void Gui::label(const Rect& rect, const std::string& text, const GuiStyle& style) {
    if (state().kind == GuiEventKind::Repaint) state().draws.push_back({GuiDraw::Kind::Label, rect, text, tinted(style.textColor)});
}

void Gui::box(const Rect& rect, const std::string& text, const GuiStyle& style) {
    if (state().kind == GuiEventKind::Repaint) state().draws.push_back({GuiDraw::Kind::Box, rect, text, tinted(style.textColor)});
}

bool Gui::button(const Rect& rect, const std::string& text, const GuiStyle& style) {
    GuiState& s = state();
    switch (s.kind) {
        case GuiEventKind::Repaint:
            s.draws.push_back({GuiDraw::Kind::Button, rect, text, tinted(style.textColor)});
            return false;
        case GuiEventKind::PointerDown:
            // Where buttons overlap, the last one called overwrites the rect and so takes the
            // click.
            if (inside(rect, s.pointer)) { s.hasPressed = true; s.pressed = rect; }
            return false;
        case GuiEventKind::PointerUp:
            return s.hasPressed && s.pressed == rect && inside(rect, s.pointer);
    }
    return false;
}

GuiEventKind Gui::eventKind() { return state().kind; }
Vector2 Gui::pointer() { return state().pointer; }
const std::vector<GuiDraw>& Gui::drawList() { return state().draws; }

namespace gui {
void pointerEvent(bool down, Vector2 screen) {
    GuiState& s = state();
    s.kind = down ? GuiEventKind::PointerDown : GuiEventKind::PointerUp;
    // GUI space: origin top-left, y down.
    s.pointer = {screen.x, static_cast<float>(Screen::height()) - screen.y};
    if (down) s.hasPressed = false;
    callAll();
    // Cleared only after the calls, because button() needs the stored press to recognise the
    // release.
    if (!down) s.hasPressed = false;
    s.kind = GuiEventKind::Repaint;
}
}  // namespace gui

}  // namespace engine
