// UiDemo: a headless HUD that exercises presentation state end to end. A radar panel can be
// dragged but stays inside the notch-safe area, a slider sets a sensitivity, a 50-row list
// scrolls, a touch rig feeds "Horizontal" and "Fire", a banner slides in and out on a tween
// sequence, and a developer label is drawn with the immediate-mode GUI. Its autopilot drags,
// taps and holds.
#include "content/scenes/greybox.h"
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/autopilot.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/input/touch_controls.h"
#include "engine/render/screen.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/graphics.h"
#include "engine/ui/gui.h"
#include "engine/ui/layout.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"

using namespace engine;

namespace {

void uiDemoSay(const std::string& text) { logInfo("[UiDemo] " + text); }

// The buffer holds 31 characters and the terminator; snprintf cuts a longer number short instead
// of writing past the end. With 0 digits the value is rounded, not truncated, so 879.6 reads
// "880".
std::string demoFixed(float v, int digits = 2) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", digits, static_cast<double>(v));
    return buf;
}

// `lo` and `hi` are the anchors as fractions of the parent, and `grow` is added to the span
// between them. With equal anchors `grow` is the whole size; with anchors 0 and 1 on an axis, a
// `grow` of 0 fills the parent on that axis.
UiRect& place(SceneObject& o, Vector2 lo, Vector2 hi, Vector2 pivot, Vector2 pos, Vector2 grow) {
    UiRect& r = o.add<UiRect>();
    r.lo = lo;
    r.hi = hi;
    r.pivot = pivot;
    r.pos = pos;
    r.grow = grow;
    return r;
}

// The HUD radar: dragged by a finger, kept inside the screen's safe area.
class SafeDrag : public Behaviour, public DragBeginHandler, public DragHandler, public DragEndHandler,
                 public PointerClickHandler {
    ENGINE_COMPONENT(SafeDrag, Behaviour)

public:
    // In the same canvas units as UiRect::pos. The scene sets it to the radar's starting position.
    Vector2 home;

    void onDragBegin(const PointerEvent&) override { uiDemoSay("radar drag begins"); }
    void onDrag(const PointerEvent& e) override {
        UiRect* r = object().find<UiRect>();
        Canvas* c = r->canvas();
        // Pointer deltas are in screen pixels and `pos` is in canvas units, so the delta is
        // divided by the root canvas's scale: at scale 2, a 60 pixel move shifts the radar by 30
        // units. Without a canvas the two are taken as equal.
        const float scale = c ? c->rootCanvas()->scaleFactor : 1.0f;
        r->pos += e.delta / scale;
        // Clamped after every move, so the radar stops at the edge while the finger goes on beyond
        // it.
        clampToSafeArea(*r, scale);
    }
    void onDragEnd(const PointerEvent&) override {
        const UiRect* r = object().find<UiRect>();
        const auto c = r->worldCorners();
        uiDemoSay("radar dropped at " + demoFixed(c[0].x, 0) + "," + demoFixed(c[0].y, 0) + " to " + demoFixed(c[2].x, 0) + "," +
            demoFixed(c[2].y, 0));
        // The punch outlasts this call and its callback uses `this`, so the second lambda holds a
        // Ref that tells whether the component still exists.
        punchScale(transform(), {0.15f, 0.15f, 0.15f}, 0.15f, 1, 0.5f).onComplete([this] {
            uiDemoSay("radar punch ends at scale " + demoFixed(transform().localScale().x));
        }, [ref = Ref<SafeDrag>(this)] { return bool(ref); });
    }
    void onPointerClick(const PointerEvent& e) override {
        uiDemoSay(std::string("radar clicked") + (e.dragging ? " while dragging" : ""));
    }
    // Sets the position without clamping, so `home` has to lie inside the safe area itself. At x
    // 120 the radar is clear of the 88 pixel notch.
    void resetPosition() {
        object().find<UiRect>()->pos = home;
        uiDemoSay("radar reset");
    }

private:
    // Corner 0 is the lower left and corner 2 the upper right, both in screen pixels like the safe
    // area; the shift is turned into canvas units at the end. A right edge at 2300 against a limit
    // of 2252 gives dx = -48. If the rect is larger than the safe area and sticks out on both
    // sides, the later test wins and the right or top edge is the one aligned.
    static void clampToSafeArea(UiRect& r, float scale) {
        const auto c = r.worldCorners();
        const Rect safe = Screen::safeArea();
        float dx = 0.0f, dy = 0.0f;
        if (c[0].x < safe.xMin()) dx = safe.xMin() - c[0].x;
        if (c[2].x > safe.xMax()) dx = safe.xMax() - c[2].x;
        if (c[0].y < safe.yMin()) dy = safe.yMin() - c[0].y;
        if (c[2].y > safe.yMax()) dy = safe.yMax() - c[2].y;
        r.pos += Vector2(dx, dy) / scale;
    }
};

// Reads the rig's named inputs the way a player controller does.
class DemoPlayer : public Behaviour {
    ENGINE_COMPONENT(DemoPlayer, Behaviour)

protected:
    void onFrame() override {
        if (Input::buttonPressed("Fire")) uiDemoSay("fire pressed");
        if (Input::buttonReleased("Fire")) uiDemoSay("fire released");
        const float h = Input::axis("Horizontal");
        // Values from -0.05 to 0.05 count as standing still, so slight stick noise reports
        // nothing. Only a change of direction is logged: going from 0.08 to 0.8 stays at 1 and
        // adds no line.
        const int dir = h > 0.05f ? 1 : (h < -0.05f ? -1 : 0);
        if (dir != lastDir_) {
            uiDemoSay(dir > 0 ? "moving right at " + demoFixed(h) : dir < 0 ? "moving left at " + demoFixed(h) : "stopped");
            lastDir_ = dir;
        }
    }

private:
    int lastDir_ = 0;
};

// The developer overlay: a frame label and a button that puts the radar back.
class DemoStats : public Behaviour {
    ENGINE_COMPONENT(DemoStats, Behaviour)

public:
    SafeDrag* radar = nullptr;

protected:
    void onGui() override {
        // Keep this label the first thing drawn, because the director's closing report reads entry
        // 0 of the draw list.
        Gui::label(Rect(20, 20, 300, 30), "frame " + std::to_string(frameCount()));
        // The button call comes before the null test, so the button is drawn even when no radar is
        // set.
        if (Gui::button(Rect(20, 60, 300, 50), "Reset radar") && radar) radar->resetPosition();
    }
};

// Runs the banner, reports on the list and closes the run with a summary.
class UiDemoDirector : public Behaviour {
    ENGINE_COMPONENT(UiDemoDirector, Behaviour)

public:
    // None of these three is owned. The scene fills them in, and each use tests for null first.
    UiRect* banner = nullptr;
    ScrollView* list = nullptr;
    Slider* slider = nullptr;

protected:
    void onStart() override {
        // A notch on each short side.
        Screen::setSafeArea(Rect(88, 0, 2164, 1080));
        uiDemoSay("screen " + std::to_string(Screen::width()) + "x" + std::to_string(Screen::height()) + ", safe area from x 88");
        playBanner();
    }
    void onFrame() override {
        const auto f = frameCount();
        // Plays the banner a second time. One run takes 0.4 + 1.0 + 0.3 = 1.7 s, so the run begun
        // in onStart is over by now at ordinary frame rates.
        if (f == 600) playBanner();
        if (f % 120 == 0 && list) {
            const float y = list->normalizedPosition().y;
            // The list is sampled every 120 frames and reported only if it has moved. `lastListY_`
            // starts at -1, outside the 0 to 1 range of a normalized position, so the first sample
            // is reported too.
            if (std::fabs(y - lastListY_) > 1e-4f) {
                uiDemoSay("list at " + demoFixed(y, 3));
                lastListY_ = y;
            }
        }
        // Late enough for the second banner run to have finished, so a tween still counted here is
        // one that did not end with it. The draw list may be empty, hence the test before entry 0
        // is read.
        if (f == 890) {
            const auto& draws = Gui::drawList();
            uiDemoSay("gui label reads \"" + (draws.empty() ? std::string() : draws[0].text) + "\"");
            uiDemoSay("summary: sensitivity " + demoFixed(slider ? slider->value() : 0.0f, 0) + ", live tweens " +
                std::to_string(tweens().activeCount()));
        }
    }

private:
    // Each run starts again from 200, above the screen, and eases down to -40, which is 40 units
    // below the top edge. OutBack overshoots that point before settling, and InBack dips a little
    // before it leaves. The sequence runs on unscaled time, so a paused or slowed game does not
    // hold it up. `alive` guards the two reports against the director being gone.
    void playBanner() {
        if (!banner) return;
        UiRect* b = banner;
        banner->pos.y = 200.0f;
        auto alive = [ref = Ref<UiDemoDirector>(this)] { return bool(ref); };
        tweens().sequence()
            .append(tweenFloat(b, [b] { return b->pos.y; }, [b](float y) { b->pos.y = y; }, -40.0f, 0.4f)
                        .setEase(Ease::OutBack))
            .appendCallback([] { uiDemoSay("banner shown"); }, alive)
            .appendInterval(1.0f)
            .append(tweenFloat(b, [b] { return b->pos.y; }, [b](float y) { b->pos.y = y; }, 200.0f, 0.3f)
                        .setEase(Ease::InBack))
            .setUnscaled()
            .onComplete([b] { uiDemoSay("banner hidden at y " + demoFixed(b->pos.y, 0)); }, alive);
    }
    float lastListY_ = -1.0f;
};

}  // namespace

// The positions below and the touch points in UiDemoPilot belong together: the pilot aims at fixed
// screen pixels, so moving or resizing a control here means changing its touches there.
ENGINE_SCENE(UiDemo, Demo,
             "presentation state: a draggable radar, a slider, a scrolled list, touch controls, a tween") {
    // The HUD canvas, scaled with the screen against 1920 x 1080 by height.
    Ref<SceneObject> hud = SceneObject::create("Hud");
    hud->add<UiRect>();
    hud->add<Canvas>();
    UiScaler& scaler = hud->add<UiScaler>();
    scaler.mode = UiScaler::Mode::ScaleWithScreenSize;
    // A match of 1 uses the height ratio alone. On a screen 1080 pixels high the scale is 1 at any
    // width, and HUD units equal pixels.
    scaler.match = 1.0f;
    hud->add<PointerReceiver>();

    Ref<SceneObject> radar = SceneObject::create("Radar", *hud);
    // Anchored and pivoted at the top left: at scale 1 it covers x 120 to 320 and y 840 to 1040,
    // with its centre at 220, 940, where the pilot puts its first finger.
    place(*radar, {0, 1}, {0, 1}, {0, 1}, {120, -40}, {200, 200});
    radar->add<Image>().color = {0.15f, 0.45f, 0.2f, 0.8f};
    SafeDrag& drag = radar->add<SafeDrag>();
    drag.home = {120, -40};

    // Slider: 400 x 40 at the bottom, whole numbers 0..10.
    Ref<SceneObject> sliderObj = SceneObject::create("Sensitivity", *hud);
    place(*sliderObj, {0, 0}, {0, 0}, {0, 0}, {900, 60}, {400, 40});
    sliderObj->add<Image>().color = {0.3f, 0.3f, 0.34f, 0.9f};
    Ref<SceneObject> fill = SceneObject::create("Fill", *sliderObj);
    // The fill starts with no width and the full height of the slider; the handle is 20 wide. Both
    // are handed to the Slider below.
    UiRect& fillRect = place(*fill, {0, 0}, {0, 1}, {0, 0.5f}, {}, {0, 0});
    Ref<SceneObject> handle = SceneObject::create("Handle", *sliderObj);
    UiRect& handleRect = place(*handle, {0, 0}, {0, 1}, {0.5f, 0.5f}, {}, {20, 0});
    Slider& slider = sliderObj->add<Slider>();
    slider.fillRect = &fillRect;
    slider.handleRect = &handleRect;
    // The maximum is set first so that 3 is within the range when it becomes the value. The
    // listener is added last, and the starting value is not reported as a change.
    slider.setMax(10.0f);
    slider.setWholeNumbers(true);
    slider.setQuietly(3.0f);
    slider.onValueChanged.add([](float v) { uiDemoSay("sensitivity " + demoFixed(v, 0)); });

    // A 50-row list in a 400 x 500 viewport.
    Ref<SceneObject> view = SceneObject::create("List", *hud);
    place(*view, {0, 0}, {0, 0}, {0, 0}, {1700, 300}, {400, 500});
    view->add<Image>().color = {0.1f, 0.1f, 0.12f, 0.85f};
    Ref<SceneObject> content = SceneObject::create("Content", *view);
    // Stretched across the viewport and hung from its top edge, so the list begins at row 0 and
    // grows downwards.
    UiRect& contentRect = place(*content, {0, 1}, {1, 1}, {0.5f, 1}, {}, {0, 0});
    LinearLayout& rows = content->add<LinearLayout>();
    rows.spacing = 4.0f;
    rows.controlWidth = rows.expandWidth = true;
    // The content starts with no height of its own. Fifty rows of 60 and 49 gaps of 4 come to 3196
    // units against a viewport of 500, which leaves 2696 to scroll.
    content->add<ContentFitter>();
    for (int i = 0; i < 50; ++i) {
        Ref<SceneObject> row = SceneObject::create("Row " + std::to_string(i), *content);
        place(*row, {0, 1}, {0, 1}, {0.5f, 0.5f}, {}, {400, 60});
        row->add<Image>().color = i % 2 ? Color{0.35f, 0.45f, 0.6f, 1} : Color{0.28f, 0.36f, 0.5f, 1};
        // `i` is captured by value: the handler runs long after the loop has ended, and each row
        // must keep its own number.
        row->add<Button>().onClick.add([i] { uiDemoSay("row " + std::to_string(i) + " clicked"); });
    }
    ScrollView& scroll = view->add<ScrollView>();
    scroll.content = &contentRect;

    // The banner, hidden above the top edge.
    Ref<SceneObject> banner = SceneObject::create("Banner", *hud);
    // The pivot is the top edge and the height 120, so at y 200 the lower edge is still 80 units
    // above the screen.
    UiRect& bannerRect = place(*banner, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, 200}, {800, 120});
    Text& bannerText = banner->add<Text>();
    bannerText.text = "<b>Wave <color=#ffcc00>3</color></b> incoming";
    // With limits as wide as 1 and 500, the 800 x 120 box decides the text size.
    bannerText.bestFit = true;
    bannerText.minSize = 1;
    bannerText.maxSize = 500;

    // The touch rig above the HUD.
    Ref<SceneObject> controls = SceneObject::create("Controls");
    controls->add<UiRect>();
    // A canvas of its own, sorted above the HUD. It has no UiScaler, so unlike the HUD it does not
    // follow the screen height.
    controls->add<Canvas>().sortingOrder = 10;
    controls->add<PointerReceiver>();
    Ref<SceneObject> stickObj = SceneObject::create("MoveStick", *controls);
    place(*stickObj, {0, 0}, {0, 0}, {0, 0}, {150, 150}, {300, 300});
    stickObj->add<Image>().color = {1, 1, 1, 0.35f};
    TouchStick& stick = stickObj->add<TouchStick>();
    // Half of the stick's 300 unit width, so full deflection is reached at the edge of the image.
    stick.radius = 150.0f;
    Ref<SceneObject> fireObj = SceneObject::create("FireBtn", *controls);
    // Anchored at the bottom right: on a screen 2340 pixels wide it covers x 2000 to 2200 and y 80
    // to 280, around the pilot's touch at 2100, 180.
    place(*fireObj, {1, 0}, {1, 0}, {1, 0}, {-140, 80}, {200, 200});
    fireObj->add<Image>().color = {0.9f, 0.3f, 0.25f, 0.6f};
    fireObj->add<TouchButton>().buttonName = "Fire";
    controls->add<TouchRig>();

    Ref<SceneObject> game = SceneObject::create("Game");
    game->add<DemoPlayer>();
    game->add<DemoStats>().radar = &drag;
    UiDemoDirector& director = game->add<UiDemoDirector>();
    // These have to be set before onStart, which plays the first banner; without a banner
    // playBanner returns silently.
    director.banner = &bannerRect;
    director.list = &scroll;
    director.slider = &slider;
    uiDemoSay("banner text \"" + bannerText.visibleText() + "\"");
    // A ground under the sky behind the HUD, made last so the demo's own objects keep their order.
    greybox::prop("Ground", "Box", {0, -0.5f, 10}, {40, 1, 40}, "GreyboxGround", {0.42f, 0.45f, 0.38f, 1});
    greybox::viewCamera({0, 2, -6}, {0, 0.5f, 6});
}

namespace {

// Drags the radar past the safe edge, taps the slider, flicks the list from a row, taps a row,
// holds the stick and the fire button together, and presses the GUI button with the mouse.
class UiDemoPilot : public Autopilot {
public:
    void frameStart() override {
        InputSource& in = Input::source();
        // The count still shows the previous frame here, so one is added to make the numbers below
        // match the frame that sees the input.
        const auto f = static_cast<int>(frameCount()) + 1;   // the frame about to run
        if (f == 30) in.touch(1, {220, 940}, TouchPhase::Began);
        // Forty steps of 60 and 5 pixels lead from 220, 940 to 2620, 1140, beyond the right and
        // top limits, so the clamp has to hold the radar at 2052 to 2252 across and 880 to 1080
        // up. The finger lifts where the last step left it.
        if (f > 30 && f <= 70) in.touch(1, {220.0f + 60.0f * static_cast<float>(f - 30), 940.0f + 5.0f * static_cast<float>(f - 30)}, TouchPhase::Moved);
        if (f == 71) in.touch(1, {2620, 1140}, TouchPhase::Ended);

        // The slider runs from x 900 to 1300, so 1180 is 70 percent along it, which is 7 on the 0
        // to 10 scale.
        if (f == 100) in.touch(2, {1180, 80}, TouchPhase::Began);
        if (f == 102) in.touch(2, {1180, 80}, TouchPhase::Ended);

        // Begins on row 0, which lies between y 740 and 800, and travels 400 pixels up in ten
        // frames, so a button under the finger has to give way to scrolling.
        if (f == 150) in.touch(3, {1900, 770}, TouchPhase::Began);
        if (f > 150 && f <= 160) in.touch(3, {1900.0f, 770.0f + 40.0f * static_cast<float>(f - 150)}, TouchPhase::Moved);
        if (f == 161) in.touch(3, {1900, 1170}, TouchPhase::Ended);

        // By now the list has had over 100 frames to come to rest after the flick.
        if (f == 280) in.touch(4, {1900, 600}, TouchPhase::Began);
        if (f == 282) in.touch(4, {1900, 600}, TouchPhase::Ended);

        if (f == 300) in.touch(5, {300, 300}, TouchPhase::Began);
        // Ends 120 pixels right of the stick's centre, 0.8 of its radius. From frame 320 to 380
        // this finger and the one on the fire button are down together.
        if (f > 300 && f <= 310) in.touch(5, {300.0f + 12.0f * static_cast<float>(f - 300), 300.0f}, TouchPhase::Moved);
        if (f == 380) in.touch(5, {420, 300}, TouchPhase::Ended);
        if (f == 320) in.touch(6, {2100, 180}, TouchPhase::Began);
        if (f == 400) in.touch(6, {2100, 180}, TouchPhase::Ended);

        // Mouse y counts from the bottom and GUI rects from the top, so 1080 - 80 is y 80 in the
        // GUI, inside the reset button at 60 to 110. The radar was dropped at frame 71, so the
        // reset visibly moves it.
        if (f == 500) { in.mouseMove({100, 1080 - 80}); in.mouseDown(0); }
        if (f == 503) in.mouseUp(0);
    }
};

}  // namespace

// The last input comes at frame 503 but the director's summary at frame 890, so a run has to go
// past that frame to show it.
ENGINE_AUTOPILOT(UiDemo, UiDemoPilot,
                 "UiDemo: drags, taps and holds")
