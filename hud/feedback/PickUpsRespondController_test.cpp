/*
 * Drives the ring of toasts through simulated time and checks which toast shows, what it reads and
 * when it goes off. The fixture builds real toasts under a controller, and times are counted from
 * the moment it is ready. The cases cover refilling, the rise and fade, a toast returning with an
 * old fade unfinished, and empty or missing slots.
 */
#include "hud/feedback/PickUpsRespondController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "hud/feedback/PickUpResponder.h"

namespace {

// A controller with `count` switched-off toasts, each rising 100 units.
struct Toasts {
    engine::test::World world;
    engine::Ref<PickUpsRespondController> controller;
    std::vector<engine::Ref<PickUpResponder>> toasts;
    double start = 0.0;

    explicit Toasts(int count) {
        controller = world.spawn<PickUpsRespondController>("PickUpToasts");
        for (int i = 0; i < count; ++i) {
            engine::Ref<engine::SceneObject> o = engine::SceneObject::create("Toast", controller->object());
            // Switched off before the responder is added, so its show time does not begin while
            // the toast is still being assembled.
            o->setActive(false);
            auto& toast = o->add<PickUpResponder>();
            toast.thisTransformComponent = o->add<engine::UiRect>();
            toast.thisCanvasGroup = o->add<engine::UiGroup>();
            toast.ImageComponent = engine::SceneObject::create("Icon", *o)->add<engine::Image>();
            toast.amount = engine::SceneObject::create("Amount", *o)->add<engine::Text>();
            toast.moveAmount = 100;
            controller->pickUpResponders.push_back(toast.self());
            toasts.push_back(toast.self());
        }
        world.frame();
        // Read after the settling frame, so runTo(0.5) means half a second after the fixture is
        // ready, whatever the clock showed before.
        start = engine::realTime();
    }
    void runTo(double secondsAfterStart) { world.runUntil(start + secondsAfterStart); }
    bool shown(size_t i) const { return toasts[i]->object().activeSelf(); }
};

}  // namespace

TEST(PickUpsRespondController, TwoPickUpsHalfASecondApartWithTwoOrOneToasts) {
    struct Case {
        const char* name;
        int toasts;
        bool secondToastUsed;  // else the second pick-up refills the first toast
    };
    for (const Case& c : {Case{"two toasts", 2, true}, Case{"one toast", 1, false}}) {
        SCOPED_TRACE(c.name);
        Toasts t(c.toasts);
        t.controller->SHowPickUpResponder("Gold", 10);
        t.runTo(0.5);
        t.controller->SHowPickUpResponder("Ammo", 25);
        t.runTo(0.55);
        EXPECT_TRUE(t.shown(0));
        if (c.secondToastUsed) {
            EXPECT_EQ(t.toasts[0]->amount->text, "+10");
            EXPECT_EQ(t.toasts[0]->ImageComponent->sprite, "Gold");
            EXPECT_TRUE(t.shown(1));
            EXPECT_EQ(t.toasts[1]->amount->text, "+25");
            EXPECT_EQ(t.toasts[1]->ImageComponent->sprite, "Ammo");
        } else {
            EXPECT_EQ(t.toasts[0]->amount->text, "+25");
            EXPECT_EQ(t.toasts[0]->ImageComponent->sprite, "Ammo");
        }
        // Two toasts step 0, 1, 0, and a single toast steps (0 + 1) % 1 = 0, so both cases end at
        // 0.
        EXPECT_EQ(t.controller->currentResponderIndex, 0);
        // Each toast goes off 1 s after it first appeared, however often it was refilled.
        t.runTo(0.95);
        EXPECT_TRUE(t.shown(0));
        t.runTo(1.05);
        EXPECT_FALSE(t.shown(0));
        if (c.secondToastUsed) {
            EXPECT_TRUE(t.shown(1));
            // The second toast appeared at 0.5 s and so goes off at 1.5 s, half a second after the
            // first.
            t.runTo(1.55);
            EXPECT_FALSE(t.shown(1));
        }
        t.runTo(2.0);
        EXPECT_FALSE(t.shown(0));
    }
}

TEST(PickUpsRespondController, AToastRisesAndStartsFadingAtSixTenths) {
    Toasts t(1);
    t.controller->SHowPickUpResponder("Health", 5);
    t.runTo(0.5);
    const PickUpResponder& toast = *t.toasts[0];
    EXPECT_FLOAT_EQ(toast.thisCanvasGroup->alpha(), 1.0f);
    // Halfway through the 1 s rise the toast must lie between its ends; loose bounds keep the
    // check independent of the easing curve.
    EXPECT_GT(toast.thisTransformComponent->pos.y, 10.0f);
    EXPECT_LT(toast.thisTransformComponent->pos.y, 100.0f);
    EXPECT_FLOAT_EQ(toast.thisTransformComponent->pos.x, 0.0f);
    t.runTo(0.9);
    // The fade started at 0.6 s and lasts 0.5 s, so at 0.9 s it is under way but not finished.
    EXPECT_LT(toast.thisCanvasGroup->alpha(), 0.8f);
    EXPECT_GT(toast.thisCanvasGroup->alpha(), 0.0f);
    EXPECT_TRUE(t.shown(0));
}

TEST(PickUpsRespondController, AToastComingBackAfterItsSwitchOffStartsAfresh) {
    // Toast 1 goes off at 1 s with its fade (0.6..1.1 s) still running; the third pick-up takes
    // it again before that fade would have ended.
    Toasts t(2);
    t.controller->SHowPickUpResponder("Gold", 1);
    t.runTo(0.5);
    t.controller->SHowPickUpResponder("Gold", 2);
    t.runTo(1.05);
    ASSERT_FALSE(t.shown(0));
    t.controller->SHowPickUpResponder("Gold", 3);
    t.runTo(1.3);
    const PickUpResponder& toast = *t.toasts[0];
    EXPECT_TRUE(t.shown(0));
    // The toast came back at 1.05 s and its new fade is due at 1.65 s. Had the old fade survived,
    // it would have ended at 1.1 s and left alpha at 0 here.
    EXPECT_FLOAT_EQ(toast.thisCanvasGroup->alpha(), 1.0f);
    EXPECT_LT(toast.thisTransformComponent->pos.y, 100.0f);
    // Its new second runs from 1.05 s to 2.05 s, so it is still on at 2.0 s and off at 2.1 s.
    t.runTo(2.0);
    EXPECT_TRUE(t.shown(0));
    t.runTo(2.1);
    EXPECT_FALSE(t.shown(0));
}

TEST(PickUpsRespondController, NoToastsOrAMissingOneSkipTheShow) {
    Toasts none(0);
    none.controller->SHowPickUpResponder("Gold", 10);
    // An empty list returns before the modulo, which would otherwise divide by zero, and leaves
    // the cursor alone.
    EXPECT_EQ(none.controller->currentResponderIndex, 0);

    Toasts gap(2);
    gap.controller->pickUpResponders[0] = nullptr;
    gap.controller->SHowPickUpResponder("Gold", 10);
    // The empty slot swallows this pick-up but the cursor still moves on, so the next one reaches
    // the working toast in slot 1.
    EXPECT_EQ(gap.controller->currentResponderIndex, 1);
    gap.controller->SHowPickUpResponder("Gold", 20);
    EXPECT_TRUE(gap.shown(1));
    EXPECT_EQ(gap.toasts[1]->amount->text, "+20");
}
