/*
 * Checks the sensitivity setting from both ends: through a slider wired to the handler by name,
 * and through the static read and store functions. The slider tests follow a value into the
 * preferences and on to the linked look within one call. Other cases remove the look or the slider
 * to show which effects depend on them. Each case builds a new world and counts on finding no
 * sensitivity stored there.
 */
#include "services/settings/Setting.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/data/prefs.h"
#include "engine/testing/world.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "player/SmoothMouseLook.h"

namespace {

// The settings screen with its slider bound to the handler, as the screen's scene binds it, and
// optionally the first-person look it refreshes.
struct Screen {
    engine::test::World world;
    engine::Ref<Setting> settings;
    engine::Ref<engine::Slider> slider;
    engine::Ref<SmoothMouseLook> look;

    explicit Screen(bool withLook) {
        if (withLook) look = world.spawn<SmoothMouseLook>("CameraParent");
        engine::Ref<engine::SceneObject> screen = world.spawnObject("SettingsScreen");
        settings = screen->add<Setting>();
        engine::Ref<engine::SceneObject> bar = engine::SceneObject::create("SensitivitySlider", *screen);
        bar->add<engine::UiRect>();
        slider = bar->add<engine::Slider>();
        // A designer range wider than the stored one, so out-of-range values can reach the handler.
        slider->setMin(-5.0f);
        slider->setMax(10.0f);
        // The starting value 1 differs from every value the tests set, so each setValue is a real
        // change.
        slider->setQuietly(1.0f);
        // Bound by name, so the text must match the method name published in Setting.cpp, spelling
        // included.
        slider->onValueChanged.bind(*settings, "Sensitvity");
        settings->Senstivity_slider = slider;
        // Stays an empty reference when no look was asked for, which the handler accepts.
        settings->smoothMouseLook = look;
        world.frame();
    }
};

TEST(Setting, SliderValueIsStoredWithinRangeAndTakesEffectAtOnce) {
    struct Case {
        const char* name;
        float slider, stored;
    };
    // The slider lets 7 and -2 through, so the limits 5 and 0 can only come from the handler's own
    // clamp.
    const Case cases[] = {
        {"within range", 3.5f, 3.5f},
        {"lowest", 0.0f, 0.0f},
        {"above the range", 7.0f, 5.0f},
        {"below the range", -2.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s(true);
        EXPECT_FLOAT_EQ(s.look->sensitivity, 2.0f);   // nothing stored yet: the settings default
        s.slider->setValue(c.slider);
        // The fallback -1 lies outside the stored range, so a missing entry cannot pass for a
        // stored value.
        EXPECT_FLOAT_EQ(engine::Prefs::getFloat("Sensitvity", -1.0f), c.stored);
        EXPECT_FLOAT_EQ(s.look->sensitivity, c.stored) << "the look re-read it in the same call";
    }
}

TEST(Setting, WithoutALookOnlyTheStoreChanges) {
    Screen s(false);
    s.slider->setValue(4.0f);
    EXPECT_FLOAT_EQ(engine::Prefs::getFloat("Sensitvity", -1.0f), 4.0f);

    // A look started later reads the stored value itself.
    engine::Ref<SmoothMouseLook> late = s.world.spawn<SmoothMouseLook>("LateLook");
    s.world.frame();
    EXPECT_FLOAT_EQ(late->sensitivity, 4.0f);
}

TEST(Setting, WithoutASliderNothingIsStored) {
    Screen s(true);
    engine::Prefs::setFloat("Sensitvity", 3.0f);
    // With the link gone the handler is called directly. It must return before storing, which
    // leaves the 3 in place.
    s.settings->Senstivity_slider = nullptr;
    engine::LogCapture log;
    s.settings->Sensitvity();
    EXPECT_EQ(log.count(engine::LogLevel::Error), 1);
    EXPECT_FLOAT_EQ(engine::Prefs::getFloat("Sensitvity", -1.0f), 3.0f);
}

TEST(Setting, StoredSensitivityReadsTheDefaultAndStaysInRange) {
    struct Case {
        const char* name;
        bool stored;
        float value, read;
    };
    // Values are written straight to the preferences, past the clamp in StoreSensitivity, so the
    // correction seen here is the one made on reading. The first case writes nothing, and its
    // value field is unused.
    const Case cases[] = {
        {"never stored", false, 0.0f, 2.0f},
        {"stored zero is a choice", true, 0.0f, 0.0f},
        {"stored above the range", true, 9.0f, 5.0f},
        {"stored below the range", true, -1.0f, 0.0f},
        {"stored not a number", true, std::numeric_limits<float>::quiet_NaN(), 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        if (c.stored) engine::Prefs::setFloat("Sensitvity", c.value);
        EXPECT_FLOAT_EQ(Setting::StoredSensitivity(), c.read);
    }
    engine::test::World world;
    // Infinity is stored as the default 2 rather than clamped to 5, because the finite check comes
    // before the clamp.
    Setting::StoreSensitivity(std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(engine::Prefs::getFloat("Sensitvity", -1.0f), 2.0f);
}

}  // namespace
