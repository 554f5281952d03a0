/*
 * Tests the two button components together, since both subscribe on enabling and call a shared
 * instance at the tap. The fixture supplies a sound ring and an inactive button; each test adds
 * its component, enables the button repeatedly and raises the click directly. Both are also tried
 * without the instance they call.
 */
#include "frontend/menu/ButtonPressSoundEffect.h"

#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/testing/world.h"
#include "engine/ui/widgets.h"
#include "frontend/achievements/AchievementManager.h"
#include "frontend/menu/AchievementPanelOpner.h"
#include "services/util/SoundsManager.h"

namespace {

// A ring of two sources and a button; the components under test are added to the button.
struct Buttons {
    engine::test::World world;
    engine::Ref<SoundsManager> sounds;
    engine::Ref<engine::SceneObject> o;
    engine::Ref<engine::Button> button;

    Buttons() {
        engine::Ref<engine::SceneObject> ring = world.spawnObject("Sounds");
        // Inactive while it is filled, so the manager wakes with both sources already in its list.
        ring->setActive(false);
        sounds = ring->add<SoundsManager>();
        for (int i = 0; i < 2; ++i) {
            engine::AudioSource& s = ring->add<engine::AudioSource>();
            // Without this a source could start by itself and blur which one the tap played.
            s.playOnEnable = false;
            sounds->pooledAudioSources.push_back(s.self());
        }
        ring->setActive(true);
        o = world.spawnObject("Button");
        o->setActive(false);
        button = o->add<engine::Button>();
    }
    // Enables the object n + 1 times and leaves it active: showTimes(3) makes four enablings,
    // enough to expose a listener added each time.
    void showTimes(int n) {
        for (int i = 0; i < n; ++i) {
            o->setActive(true);
            world.frame();
            o->setActive(false);
        }
        o->setActive(true);
    }
};

}  // namespace

TEST(ButtonPressSoundEffect, ATapPlaysOnceHoweverOftenItWasEnabled) {
    Buttons b;
    auto& effect = b.o->add<ButtonPressSoundEffect>();
    effect.audioClip = engine::Audio::addClip("MenuClick", {0.2f});
    b.showTimes(3);
    EXPECT_EQ(b.button->onClick.listenerCount(), 1u);
    b.button->onClick.raise();
    b.world.frame();
    // One tap moves the ring from source 0 to 1. A second play from a doubled listener would have
    // reached source 1, which must stay silent.
    EXPECT_EQ(b.sounds->currentPooledSource, 1);
    EXPECT_EQ(b.sounds->pooledAudioSources[0]->clip, effect.audioClip);
    EXPECT_FALSE(b.sounds->pooledAudioSources[1]->isPlaying());
}

TEST(ButtonPressSoundEffect, WithoutTheSoundRingATapIsSilent) {
    Buttons b;
    // The ring is destroyed before the tap, so the lookup finds no manager and the click must pass
    // without a crash.
    engine::destroy(b.sounds->object());
    b.world.frame();
    auto& effect = b.o->add<ButtonPressSoundEffect>();
    effect.audioClip = engine::Audio::addClip("MenuClick", {0.2f});
    b.showTimes(1);
    b.button->onClick.raise();
    b.world.frame();
    SUCCEED();
}

// The manager is given its panel while inactive, and the panel starts hidden, so its being active
// at the end comes from the tap.
TEST(AchievementPanelOpner, ATapOpensThePanelWithOneListener) {
    Buttons b;
    engine::Ref<engine::SceneObject> registry = b.world.spawnObject("Achievements");
    registry->setActive(false);
    auto& manager = registry->add<AchievementManager>();
    engine::Ref<engine::SceneObject> panel = b.world.spawnObject("AchievementPanel");
    panel->setActive(false);
    manager.achievementPanel = panel;
    registry->setActive(true);
    b.o->add<AchievementPanelOpner>();
    b.showTimes(3);
    EXPECT_EQ(b.button->onClick.listenerCount(), 1u);
    b.button->onClick.raise();
    EXPECT_TRUE(panel->activeSelf());
}

// No manager exists here; the test passes if raising the click returns normally.
TEST(AchievementPanelOpner, WithoutTheRegistryATapDoesNothing) {
    Buttons b;
    b.o->add<AchievementPanelOpner>();
    b.showTimes(1);
    b.button->onClick.raise();
    SUCCEED();
}
