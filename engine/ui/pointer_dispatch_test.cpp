/*
 * Plays scripted pointer input into the dispatcher over a small fake UI and compares the full log
 * of delivered events. The fake answers hit tests, parents and handler masks from a flat list, and
 * writes each delivery as one line of pointer id, element name and event kind. Each row gets a
 * fresh UI and dispatcher, so no press or hover carries over between rows.
 */
#include "engine/ui/pointer_dispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/math/rect.h"

namespace engine {
namespace {

// A little UI: elements with a rect, a parent and handlers; later elements draw on top.
struct Element {
    std::string name;
    Rect rect;
    std::uint64_t parent;
    PointerHandlers handlers;
};

constexpr PointerHandlers clickable = handles(PointerEventKind::Down) | handles(PointerEventKind::Up) |
                                      handles(PointerEventKind::Click);
constexpr PointerHandlers draggable = handles(PointerEventKind::DragBegan) | handles(PointerEventKind::Dragged) |
                                      handles(PointerEventKind::DragEnded);
constexpr PointerHandlers hoverable = handles(PointerEventKind::Entered) | handles(PointerEventKind::Exited);

// The names follow the order of PointerEventKind, so a new kind needs its name at the same place.
// Count has none and must not be passed.
const char* kindName(PointerEventKind k) {
    static const char* names[] = {"down", "up", "click", "enter", "exit", "drag-begin", "drag", "drag-end", "scroll"};
    return names[static_cast<int>(k)];
}

struct FakeUi : PointerHost {
    std::vector<Element> elements;   // id = index + 1
    std::vector<std::string> log;

    std::uint64_t add(std::string name, Rect rect, std::uint64_t parent, PointerHandlers h) {
        elements.push_back({std::move(name), rect, parent, h});
        // The size after the push is the index plus 1, which leaves 0 free to mean no element.
        return elements.size();
    }
    std::uint64_t hitTest(Vector2 s) override {
        // Runs from the last element down, so a child added after its parent wins where they
        // overlap. The decrement inside the test lets the unsigned index stop at 0 without
        // wrapping.
        for (std::size_t i = elements.size(); i-- > 0;)
            if (elements[i].rect.contains(s)) return i + 1;
        return 0;
    }
    std::uint64_t parentOf(std::uint64_t e) override { return elements[e - 1].parent; }
    PointerHandlers handlersOf(std::uint64_t e) override { return elements[e - 1].handlers; }
    void deliver(std::uint64_t e, PointerEventKind k, const PointerEventData& d) override {
        std::string line = std::to_string(d.pointerId) + " " + elements[e - 1].name + " " + kindName(k);
        // Only clicks show the flag, which keeps the expected drag lines short while still proving
        // that a click after a drag carries it.
        if (k == PointerEventKind::Click && d.dragging) line += " (dragging)";
        log.push_back(line);
    }
};

using Script = std::vector<std::tuple<char, int, Vector2>>;   // 'd'own, 'm'ove, 'u'p, 'c'ancel

TEST(UiPointer, Sequences) {
    struct Row { const char* name; Script script; std::vector<std::string> expected; };
    // The wobble moves 5 and 3 px, about 5.8, under the threshold of 10. On the handle, 5 px does
    // nothing and 20 px from the press sends drag-begin and drag together. In the list, 15 px
    // crosses the threshold; the row has no drag handler, so its parent takes over and the row
    // gets up without a click. The hover row enters once, stays silent on the second move inside
    // the same rect, and exits at 400.
    const Row rows[] = {
        {"a tap", {{'d', 0, {15, 15}}, {'u', 0, {15, 15}}}, {"0 Button down", "0 Button up", "0 Button click"}},
        {"a small wobble still taps", {{'d', 0, {15, 15}}, {'m', 0, {20, 18}}, {'u', 0, {20, 18}}},
         {"0 Button down", "0 Button up", "0 Button click"}},
        {"released off the button", {{'d', 0, {15, 15}}, {'u', 0, {35, 15}}}, {"0 Button down", "0 Button up"}},
        {"drag on a click-and-drag element clicks while dragging",
         {{'d', 0, {210, 15}}, {'m', 0, {215, 15}}, {'m', 0, {230, 15}}, {'m', 0, {240, 20}}, {'u', 0, {240, 20}}},
         {"0 Handle down", "0 Handle drag-begin", "0 Handle drag", "0 Handle drag", "0 Handle drag-end",
          "0 Handle up", "0 Handle click (dragging)"}},
        {"drag in a scroll view that starts on a row button cancels the press",
         {{'d', 0, {115, 115}}, {'m', 0, {115, 130}}, {'m', 0, {115, 150}}, {'u', 0, {115, 150}}},
         {"0 Row down", "0 Row up", "0 List drag-begin", "0 List drag", "0 List drag", "0 List drag-end"}},
        {"two touches at once",
         {{'d', 1, {15, 15}}, {'d', 2, {210, 15}}, {'u', 1, {15, 15}}, {'u', 2, {210, 15}}},
         {"1 Button down", "2 Handle down", "1 Button up", "1 Button click", "2 Handle up", "2 Handle click"}},
        {"a finger taken away mid-press", {{'d', 3, {15, 15}}, {'c', 3, {}}, {'u', 3, {15, 15}}},
         {"3 Button down", "3 Button up"}},
        {"mouse hover enters and exits", {{'m', -1, {305, 5}}, {'m', -1, {306, 6}}, {'m', -1, {400, 5}}},
         {"-1 Tip enter", "-1 Tip exit"}},
        {"nothing under the pointer", {{'d', 0, {900, 900}}, {'u', 0, {900, 900}}}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeUi ui;
        ui.add("Button", Rect(10, 10, 20, 20), 0, clickable);
        ui.add("Handle", Rect(200, 0, 50, 50), 0, clickable | draggable);
        const std::uint64_t list = ui.add("List", Rect(100, 100, 50, 200), 0, draggable);
        // Lies inside the list's rect and is added after it, so a press at 115, 115 hits the row
        // while 115, 150 is past its bottom edge and hits the list.
        ui.add("Row", Rect(100, 100, 50, 30), list, clickable);
        ui.add("Tip", Rect(300, 0, 20, 20), 0, hoverable);
        PointerDispatcher dispatcher(ui);
        for (const auto& [op, id, at] : row.script) {
            if (op == 'd') dispatcher.pointerDown(id, at);
            if (op == 'm') dispatcher.pointerMove(id, at);
            if (op == 'u') dispatcher.pointerUp(id, at);
            if (op == 'c') dispatcher.pointerCancel(id);
        }
        // The whole log is compared, so an extra event or a changed order fails as surely as a
        // missing one.
        EXPECT_EQ(ui.log, row.expected);
    }
}

}  // namespace
}  // namespace engine
