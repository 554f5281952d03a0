/*
 * Runs the UI end to end in a test world: hit testing, touches, screen conversions, list layout,
 * immediate GUI, sliders and the copying of widgets with their event lists. Small builders make
 * canvases and graphics with pixel rects; input tests then feed Input::source() and call
 * world.frame(), which hands the input to the UI and solves the layout. Results are read back from
 * widget state or from logs filled by helper components, which reach them through file-level
 * variables.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/lifecycle.h"
#include "engine/core/methods.h"
#include "engine/core/templates.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/testing/case_name.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/gui.h"
#include "engine/ui/layout.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"

namespace engine {
namespace {

// Builders for a small screen-overlay UI on the default 2340 x 1080 screen.
Canvas& makeCanvas(const char* name, int order, bool receiver = true) {
    Ref<SceneObject> o = SceneObject::create(name);
    o->add<UiRect>();
    Canvas& c = o->add<Canvas>();
    c.sortingOrder = order;
    // Pointer hits need this component: in the removed-receiver row below, the hit test passes
    // over the canvas without it.
    if (receiver) o->add<PointerReceiver>();
    return c;
}

// With both anchors and the pivot at (0, 0), pos is the rect's bottom-left corner and grow is its
// size. At scale 1, Rect(100, 100, 50, 50) covers pixels 100 to 150 on both axes.
template <class G = Image>
G& makeGraphic(const char* name, SceneObject& under, Rect pixels) {
    Ref<SceneObject> o = SceneObject::create(name, under);
    UiRect& r = o->add<UiRect>();
    // Pixel rect from the bottom-left corner of a full-screen parent.
    r.lo = r.hi = {0, 0};
    r.pivot = {0, 0};
    r.pos = {pixels.x, pixels.y};
    r.grow = {pixels.width, pixels.height};
    return o->add<G>();
}

std::string hitName(Vector2 p) {
    SceneObject* o = uiHitTest(p);
    return o ? o->name() : "none";
}

TEST(UiHitTest, TopmostGraphicByCanvasOrderAndDrawOrder) {
    struct Row { const char* name; std::function<void(Canvas& a, Canvas& b, Image& ia, Image& ib)> setup; const char* expect; };
    // Each row changes the same two overlapping graphics and names the one expected at (120, 120).
    // In the row that sets both canvas orders to 0, B on the second canvas still beats A2,
    // although A2 is the newer graphic: the tie is settled between canvases, not between graphics.
    const Row rows[] = {
        {"the higher canvas order wins", [](Canvas&, Canvas&, Image&, Image&) {}, "B"},
        {"lower order loses", [](Canvas&, Canvas& b, Image&, Image&) { b.sortingOrder = -1; }, "A"},
        {"a nested override canvas sorts on its own",
         [](Canvas& a, Canvas&, Image&, Image&) {
             Ref<SceneObject> n = SceneObject::create("Nested", a.object());
             n->add<UiRect>().setAnchors({0, 0}, {1, 1});
             // grow is added to the span of the anchors, so its default of 100 would make the
             // nested rect larger than its parent. Zero makes them match.
             n->find<UiRect>()->grow = {};
             Canvas& nc = n->add<Canvas>();
             nc.overrideSorting = true;
             nc.sortingOrder = 10;
             n->add<PointerReceiver>();
             makeGraphic("N", *n, Rect(100, 100, 50, 50));
         },
         "N"},
        {"a nested canvas without override sorts with its parent",
         [](Canvas& a, Canvas&, Image&, Image&) {
             Ref<SceneObject> n = SceneObject::create("Nested", a.object());
             n->add<UiRect>().setAnchors({0, 0}, {1, 1});
             n->find<UiRect>()->grow = {};
             // Without overrideSorting this 10 has no effect: N sorts by the 0 of CanvasA, below
             // the 5 of CanvasB.
             n->add<Canvas>().sortingOrder = 10;
             makeGraphic("N", *n, Rect(100, 100, 50, 50));
         },
         "B"},
        {"a removed receiver", [](Canvas&, Canvas& b, Image&, Image&) { destroyNow(*b.object().find<PointerReceiver>()); }, "A"},
        {"a group that does not block",
         [](Canvas&, Canvas&, Image&, Image& ib) { ib.object().add<UiGroup>().blocksPointer = false; }, "A"},
        {"a disabled graphic", [](Canvas&, Canvas&, Image&, Image& ib) { ib.setEnabled(false); }, "A"},
        {"a graphic that lets the pointer through", [](Canvas&, Canvas&, Image&, Image& ib) { ib.catchesPointer = false; }, "A"},
        {"later siblings draw on top",
         [](Canvas& a, Canvas& b, Image&, Image&) { b.sortingOrder = 0; makeGraphic("A2", a.object(), Rect(100, 100, 50, 50)); },
         "B"},
        {"a non-interactable button still blocks",
         [](Canvas&, Canvas&, Image&, Image& ib) { ib.object().add<Button>().interactable = false; }, "B"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::World world;
        Canvas& a = makeCanvas("CanvasA", 0);
        Canvas& b = makeCanvas("CanvasB", 5);
        Image& ia = makeGraphic("A", a.object(), Rect(0, 0, 400, 400));
        Image& ib = makeGraphic("B", b.object(), Rect(50, 50, 400, 400));
        row.setup(a, b, ia, ib);
        world.frame();
        // A covers 0 to 400 and B 50 to 450 on both axes, so (120, 120) tests the overlap, (20,
        // 20) lies in A alone and (2000, 900) in neither.
        EXPECT_EQ(hitName({120, 120}), row.expect);
        EXPECT_EQ(hitName({20, 20}), "A");
        EXPECT_EQ(hitName({2000, 900}), "none");
    }
}

// Logs clicks of a button and drags of a draggable panel, for pointer scripts through Input.
struct Log { std::vector<std::string> lines; };
// The handlers write through this pointer unchecked, so a test must set it before a DragPanel gets
// events and clear it before its Log goes away.
Log* eventLog = nullptr;

class DragPanel : public Component, public DragBeginHandler, public DragHandler, public DragEndHandler,
                  public PointerClickHandler {
    ENGINE_COMPONENT(DragPanel, Component)
public:
    void onDragBegin(const PointerEvent&) override { eventLog->lines.push_back(object().name() + " drag-begin"); }
    void onDrag(const PointerEvent& e) override {
        eventLog->lines.push_back(object().name() + " drag " + std::to_string(static_cast<int>(e.delta.x)));
    }
    void onDragEnd(const PointerEvent&) override { eventLog->lines.push_back(object().name() + " drag-end"); }
    // A release over the panel after a drag still arrives as a click; the dragging flag tells the
    // two apart.
    void onPointerClick(const PointerEvent& e) override {
        eventLog->lines.push_back(object().name() + (e.dragging ? " click (dragging)" : " click"));
    }
};

// Finger 1 presses and lifts on FireButton, finger 2 drags the panel, and finger 3 taps a button
// that is not interactable and so adds no line to the log.
TEST(UiPointerEvents, TouchesThroughInputReachWidgets) {
    test::World world;
    Log log;
    eventLog = &log;
    Canvas& c = makeCanvas("Hud", 0);
    Button& fire = makeGraphic<Image>("FireButton", c.object(), Rect(0, 0, 100, 100)).object().add<Button>();
    fire.onClick.add([&] { log.lines.push_back("FireButton clicked"); });
    makeGraphic<Image>("Panel", c.object(), Rect(500, 0, 200, 200)).object().add<DragPanel>();
    Button& off = makeGraphic<Image>("Locked", c.object(), Rect(1000, 0, 100, 100)).object().add<Button>();
    off.interactable = false;
    off.onClick.add([&] { log.lines.push_back("Locked clicked"); });
    world.frame();

    InputSource& in = Input::source();
    in.touch(1, {50, 50}, TouchPhase::Began);
    in.touch(2, {550, 50}, TouchPhase::Began);
    world.frame();
    in.touch(1, {50, 50}, TouchPhase::Ended);
    // Moving from 550 to 580 begins the drag and reports 30 at once; the move to 600 in the next
    // frame reports 20.
    in.touch(2, {580, 50}, TouchPhase::Moved);
    world.frame();
    in.touch(2, {600, 50}, TouchPhase::Moved);
    world.frame();
    in.touch(2, {600, 50}, TouchPhase::Ended);
    in.touch(3, {1050, 50}, TouchPhase::Began);
    world.frame();
    in.touch(3, {1050, 50}, TouchPhase::Ended);
    world.frame();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"FireButton clicked", "Panel drag-begin", "Panel drag 30",
                                                  "Panel drag 20", "Panel drag-end", "Panel click (dragging)"}));
    eventLog = nullptr;
}

TEST(UiConversions, ScreenToLocalThroughOverlayAndCamera) {
    test::World world;
    Canvas& c = makeCanvas("Hud", 0);
    Image& img = makeGraphic("Box", c.object(), Rect(100, 100, 200, 100));
    const UiRect& r = *img.object().find<UiRect>();
    // The box has its pivot at its bottom-left corner, (100, 100), and local points count from
    // there, so (150, 120) becomes (50, 20). An overlay is passed no camera.
    const auto local = screenToLocalInRect(r, {150, 120}, nullptr);
    ASSERT_TRUE(local.has_value());
    EXPECT_NEAR(local->x, 50.0f, 1e-3f);
    EXPECT_NEAR(local->y, 20.0f, 1e-3f);
    EXPECT_TRUE(rectHasScreenPoint(r, {299, 199}, nullptr));
    EXPECT_FALSE(rectHasScreenPoint(r, {301, 150}, nullptr));

    // A world canvas 10 units ahead of a camera, one canvas unit = 0.01 world units.
    auto camObj = world.spawn<Camera>("Cam");
    Canvas& cc = makeCanvas("World", 0);
    cc.mode = CanvasMode::World;
    cc.camera = camObj.get();
    // A world canvas is not resized to the screen, so its size is set here. At scale 0.01 it is
    // 23.4 by 10.8 world units around (0, 0, 10), and the ray through the screen centre meets the
    // middle of Full at (1170, 540).
    cc.object().find<UiRect>()->grow = {2340, 1080};
    cc.transform().setPosition({0, 0, 10});
    cc.transform().setLocalScale({0.01f, 0.01f, 0.01f});
    Image& full = makeGraphic("Full", cc.object(), Rect(0, 0, 2340, 1080));
    world.frame();
    const UiRect& fr = *full.object().find<UiRect>();
    const auto mid = screenToLocalInRect(fr, {1170, 540}, camObj.get());
    ASSERT_TRUE(mid.has_value());
    EXPECT_NEAR(mid->x, 1170.0f, 0.05f);
    EXPECT_NEAR(mid->y, 540.0f, 0.05f);
    const auto world3 = screenToWorldInRect(fr, {1170, 540}, camObj.get());
    ASSERT_TRUE(world3.has_value());
    EXPECT_NEAR(world3->z, 10.0f, 1e-4f);
    // Facing away, the rect's plane is behind the camera: no point.
    camObj->transform().setEuler({0, 180, 0});
    EXPECT_FALSE(screenToLocalInRect(fr, {1170, 540}, camObj.get()).has_value());
    // Looking along the plane: no point either.
    camObj->transform().setEuler({0, 90, 0});
    EXPECT_FALSE(screenToLocalInRect(fr, {1170, 540}, camObj.get()).has_value());
}

TEST(UiLayout, VerticalListUnderScrollContent) {
    test::World world;
    Canvas& c = makeCanvas("Menu", 0);
    Image& view = makeGraphic("View", c.object(), Rect(0, 0, 300, 200));
    Ref<SceneObject> content = SceneObject::create("Content", view.object());
    UiRect& cr = content->add<UiRect>();
    // Anchored to the top edge, with the pivot there too, the content takes the view's width and
    // grows downwards as the fitter raises its height.
    cr.lo = {0, 1};
    cr.hi = {1, 1};
    cr.pivot = {0.5f, 1};
    cr.grow = {0, 0};
    LinearLayout& list = content->add<LinearLayout>();
    list.spacing = 10;
    list.padding.top = 5;
    list.controlWidth = list.expandWidth = true;
    content->add<ContentFitter>();
    for (int i = 0; i < 50; ++i) {
        Ref<SceneObject> row = SceneObject::create("Row" + std::to_string(i), *content);
        row->add<UiRect>().grow = {10, 40};
    }
    ScrollView& sv = view.object().add<ScrollView>();
    sv.content = &cr;
    sv.inertia = false;
    world.frame();
    // 5 + 50 x 40 + 49 x 10 = 2495 tall, rows full width, stacked from the top.
    EXPECT_FLOAT_EQ(cr.size().y, 2495.0f);
    UiRect& row3 = *content->transform().child(3).object().find<UiRect>();
    EXPECT_FLOAT_EQ(row3.size().x, 300.0f);
    const auto corners = row3.worldCorners();
    // Each row takes 40 plus 10 of spacing, so row 3 starts 5 + 150 below the top of the view, at
    // y 45.
    EXPECT_NEAR(corners[1].y, 200.0f - 5.0f - 3 * 50.0f, 1e-3f);   // its top edge
    EXPECT_NEAR(sv.normalizedPosition().y, 1.0f, 1e-4f);            // showing the top
    // Zero is the bottom end: after the next frame the last row's lower edge meets the view's
    // lower edge at y 0.
    sv.setNormalizedPosition({0, 0});
    world.frame();
    EXPECT_NEAR(content->transform().child(49).object().find<UiRect>()->worldCorners()[0].y, 0.0f, 1e-2f);
    EXPECT_NEAR(sv.normalizedPosition().y, 0.0f, 1e-4f);
}

class DevMenu : public Component {
    ENGINE_COMPONENT(DevMenu, Component)
public:
    int presses = 0;
protected:
    void onGui() override {
        Gui::label(Rect(10, 10, 200, 30), "FPS 60");
        // One call both draws the button and tests it, returning true in the frame a click
        // completes.
        if (Gui::button(Rect(10, 50, 200, 40), "Reset")) ++presses;
    }
};

TEST(UiGui, LabelsDrawEachFrameAndButtonsClickOnRelease) {
    test::World world;
    auto menu = world.spawn<DevMenu>("Menu");
    world.frame();
    ASSERT_EQ(Gui::drawList().size(), 2u);
    EXPECT_EQ(Gui::drawList()[0].text, "FPS 60");
    EXPECT_EQ(Gui::drawList()[1].kind, GuiDraw::Kind::Button);
    // GUI y runs down from the top: the button spans y 50..90 from the top of 1080.
    Input::source().mouseMove({20, 1080 - 60});
    // The mouse is at (20, 1020) with y running up, which is GUI y 60 and inside the button. The
    // press alone must not count yet.
    Input::source().mouseDown(0);
    world.frame();
    EXPECT_EQ(menu->presses, 0);
    Input::source().mouseUp(0);
    world.frame();
    EXPECT_EQ(menu->presses, 1);
    // Press, move and release fall into one frame and end at (900, 100), outside the button's x
    // range of 10 to 210.
    Input::source().mouseDown(0);
    Input::source().mouseMove({900, 100});
    Input::source().mouseUp(0);
    world.frame();
    EXPECT_EQ(menu->presses, 1);   // released outside
}

// Outlives a single test, so a test that reads it clears it before its watchers run.
std::vector<std::string> guiLog;

// Logs its GUI calls, and whether its start came first.
class GuiWatcher : public Component {
    ENGINE_COMPONENT(GuiWatcher, Component)
protected:
    void onStart() override { started_ = true; }
    void onGui() override { guiLog.push_back(object().name() + (started_ ? "" : " before its start")); }

private:
    bool started_ = false;
};

// Behaves like its base; it is a type of its own because the execution order is set per type.
class EarlyGuiWatcher : public GuiWatcher {
    ENGINE_COMPONENT(EarlyGuiWatcher, GuiWatcher)
};
ENGINE_EXECUTION_ORDER(EarlyGuiWatcher, -10)

// Adds a watcher on a new object during its per-frame call, after the start sweeps.
class WatcherSpawner : public Component {
    ENGINE_COMPONENT(WatcherSpawner, Component)
protected:
    void onFrame() override {
        if (!spawned_) SceneObject::create("Latecomer")->add<GuiWatcher>();
        spawned_ = true;
    }

private:
    bool spawned_ = false;
};

// GUI calls go like per-frame calls: by execution order, then creation, and only once started.
TEST(UiGui, CallsFollowTheExecutionOrderOfStartedComponents) {
    test::World world;
    guiLog.clear();
    world.spawn<GuiWatcher>("First");
    world.spawn<EarlyGuiWatcher>("Second");
    Ref<SceneObject> third = world.spawnObject("Third");
    third->add<GuiWatcher>();
    world.spawn<WatcherSpawner>("Spawner");
    world.frame();
    // Second leads through its order of -10 although it was created after First. Latecomer was
    // made too late for this frame's start sweep and so gets no GUI call yet.
    EXPECT_EQ(guiLog, (std::vector<std::string>{"Second", "First", "Third"}));
    guiLog.clear();
    third->setActive(false);
    world.frame();
    // Third is inactive and drops out, while Latecomer has started by now and comes last as the
    // newest.
    EXPECT_EQ(guiLog, (std::vector<std::string>{"Second", "First", "Latecomer"}));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(UiSliderWidget, RectsFollowTheValueAndChangesNotify) {
    test::World world;
    Canvas& c = makeCanvas("Options", 0);
    Image& bar = makeGraphic("Volume", c.object(), Rect(100, 100, 400, 40));
    Ref<SceneObject> fill = SceneObject::create("Fill", bar.object());
    UiRect& fillRect = fill->add<UiRect>();
    // With grow at zero the fill's width comes from its anchors alone, so it can be compared with
    // the value's share of the bar.
    fillRect.grow = {0, 0};
    Slider& s = bar.object().add<Slider>();
    s.fillRect = &fillRect;
    std::vector<float> seen;
    s.onValueChanged.add([&](float v) { seen.push_back(v); });
    s.setMax(10.0f);
    s.setValue(5.0f);
    s.setValue(5.0f);      // no change: no call
    s.setQuietly(8.0f);    // quiet
    // The quiet 8 is above the new maximum, so the value drops to 6 and the listener is called.
    // The first setMax(), the repeated 5 and the quiet set leave no entry in seen.
    s.setMax(6.0f);        // lowering max clamps and notifies
    EXPECT_EQ(seen, (std::vector<float>{5.0f, 6.0f}));
    EXPECT_FLOAT_EQ(fillRect.size().x, 400.0f);   // full at the top of the range
    s.setValue(3.0f);
    EXPECT_FLOAT_EQ(fillRect.size().x, 200.0f);
    // A tap at 75% of the bar sets the value there.
    world.frame();
    // The bar runs from x 100 to 500, so x 400 is 300 / 400 = 0.75 along it, and 0.75 x 6 = 4.5.
    Input::source().touch(1, {400, 120}, TouchPhase::Began);
    world.frame();
    EXPECT_FLOAT_EQ(s.value(), 4.5f);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

class UiClickCounter : public Component {
    ENGINE_COMPONENT(UiClickCounter, Component)

public:
    int clicks = 0;
    void Count() { ++clicks; }
};

}  // namespace
}  // namespace engine

// Makes Count known by name, which the bind calls below rely on, so the name must match their
// string. It stands at global scope, hence the qualified class name.
ENGINE_METHODS(engine::UiClickCounter, Count)

namespace engine {
namespace {

// One event list of a widget: binds it to a target and raises it.
struct CopiedListCase {
    const char* name;
    // These are plain function pointers, so the lambdas in the table cannot capture and get their
    // objects as arguments.
    void (*bind)(SceneObject& control, UiClickCounter& target);
    void (*raise)(SceneObject& control);
};

void PrintTo(const CopiedListCase& c, std::ostream* os) { *os << c.name; }

// Adds the widget on the first call and finds it afterwards. Raising on a copy depends on that: it
// has to reach the copied widget with its binding, not a new one with an empty list.
template <class W>
W& widget(SceneObject& o) {
    W* w = o.find<W>();
    return w ? *w : o.add<W>();
}

// The argument serves as a member name and, through the # operator, as text, so down gives the
// case PointerRelay_down.
#define UI_RELAY_CASE(list)                                                                               \
    CopiedListCase{"PointerRelay_" #list,                                                                 \
                   [](SceneObject& o, UiClickCounter& t) { widget<PointerRelay>(o).list.bind(t, "Count"); }, \
                   [](SceneObject& o) { widget<PointerRelay>(o).list.raise(); }}

// Toggle and Slider are raised through their setters, so the value passed must differ from the
// widget's starting value; a Slider set to the value it already has makes no call. The other cases
// raise the list directly.
const CopiedListCase kCopiedLists[] = {
    {"Button", [](SceneObject& o, UiClickCounter& t) { widget<Button>(o).onClick.bind(t, "Count"); },
     [](SceneObject& o) { widget<Button>(o).onClick.raise(); }},
    {"Toggle", [](SceneObject& o, UiClickCounter& t) { widget<Toggle>(o).onValueChanged.bind(t, "Count"); },
     [](SceneObject& o) { widget<Toggle>(o).setOn(true); }},
    {"Slider", [](SceneObject& o, UiClickCounter& t) { widget<Slider>(o).onValueChanged.bind(t, "Count"); },
     [](SceneObject& o) { widget<Slider>(o).setValue(0.5f); }},
    {"ScrollView", [](SceneObject& o, UiClickCounter& t) { widget<ScrollView>(o).onValueChanged.bind(t, "Count"); },
     [](SceneObject& o) { widget<ScrollView>(o).onValueChanged.raise({0, 0.5f}); }},
    UI_RELAY_CASE(down),
    UI_RELAY_CASE(up),
    UI_RELAY_CASE(click),
    UI_RELAY_CASE(dragBegan),
    UI_RELAY_CASE(dragged),
    UI_RELAY_CASE(dragEnded),
};
#undef UI_RELAY_CASE

class UiWidgetCopy : public ::testing::TestWithParam<CopiedListCase> {};

// A panel copied with its widget: the copy's event reaches the copy's counter, the prototype's
// still reaches the prototype's.
TEST_P(UiWidgetCopy, EventListsCallTheCopiedTarget) {
    test::World world;
    Ref<SceneObject> panel = SceneObject::create("Panel");
    UiClickCounter& counter = panel->add<UiClickCounter>();
    Ref<SceneObject> control = SceneObject::create("Control", *panel);
    control->add<UiRect>();
    // Bound before the copy is made, so the copy has to carry the binding over and point it at its
    // own counter.
    GetParam().bind(*control, counter);

    Ref<SceneObject> copy = create(*panel);
    ASSERT_TRUE(copy);
    GetParam().raise(copy->transform().find("Control")->object());
    EXPECT_EQ(copy->find<UiClickCounter>()->clicks, 1);
    // Had the copy kept the prototype's target, this count would be 1 and the copy's own 0.
    EXPECT_EQ(counter.clicks, 0);
    GetParam().raise(*control);
    EXPECT_EQ(counter.clicks, 1);
}

INSTANTIATE_TEST_SUITE_P(Widgets, UiWidgetCopy, ::testing::ValuesIn(kCopiedLists), test::caseName<CopiedListCase>);

}  // namespace
}  // namespace engine
