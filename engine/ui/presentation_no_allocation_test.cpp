// Steady-state frames of the presentation layer allocate nothing: running tweens, a UI with
// hit tests every frame, a slider notifying a listener every frame, and live particles.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/particle_system.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/world.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/graphics.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"

namespace engine {
namespace {

// Hit-tests 20 points spread over the screen every frame.
class Prober : public Component {
    ENGINE_COMPONENT(Prober, Component)
public:
    int hits = 0;
protected:
    void onFrame() override {
        for (int i = 0; i < 20; ++i)
            hits += uiHitTest({static_cast<float>(37 + i * 113), static_cast<float>(21 + i * 51)}) ? 1 : 0;
    }
};

// Moves a slider every frame; its change listener is a member of this component.
class SliderSweeper : public Component {
    ENGINE_COMPONENT(SliderSweeper, Component)
public:
    Slider* slider = nullptr;
    int heard = 0;
    void Heard(float) { ++heard; }
protected:
    void onFrame() override {
        if (slider) slider->setNormalizedValue(slider->normalizedValue() > 0.5f ? 0.25f : 0.75f);
    }
};

TEST(PresentationNoAllocation, TweensUiAndParticlesInSteadyState) {
    test::World world;
    // 500 endless tweens on 500 transforms.
    for (int i = 0; i < 500; ++i) {
        Transform& t = world.spawnObject("T" + std::to_string(i))->transform();
        moveTo(t, {static_cast<float>(i), 1, 0}, 1.0f + 0.001f * static_cast<float>(i))
            .setLoops(-1, LoopType::Yoyo);
    }
    // 200 UI elements on one canvas.
    Ref<SceneObject> canvas = SceneObject::create("Hud");
    canvas->add<UiRect>();
    canvas->add<Canvas>();
    canvas->add<PointerReceiver>();
    for (int i = 0; i < 200; ++i) {
        Ref<SceneObject> o = SceneObject::create("E" + std::to_string(i), *canvas);
        UiRect& r = o->add<UiRect>();
        r.lo = r.hi = r.pivot = {0, 0};
        r.pos = {static_cast<float>((i % 20) * 110), static_cast<float>((i / 20) * 100)};
        r.grow = {100, 90};
        o->add<Image>();
    }
    Prober& prober = canvas->add<Prober>();
    Ref<SceneObject> bar = SceneObject::create("Volume", *canvas);
    bar->add<UiRect>().grow = {300, 40};
    SliderSweeper& sweeper = bar->add<SliderSweeper>();
    sweeper.slider = &bar->add<Slider>();
    sweeper.slider->onValueChanged.add(sweeper, &SliderSweeper::Heard);
    // 2,000 live particles: 4 systems of 500 that live for ever.
    for (int i = 0; i < 4; ++i) {
        ParticleSystem& ps = SceneObject::create("Fx" + std::to_string(i))->add<ParticleSystem>();
        ps.settings().rateOverTime = 0.0f;
        ps.settings().bursts = {{0.0f, 500}};
        ps.settings().loop = false;
        ps.settings().startLifetime = constant(1000.0f);
        ps.settings().maxParticles = 500;
    }
    world.runFrames(30);   // warm up: every container reaches its size

    test::AllocationScope scope;
    world.runFrames(60);
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_GT(prober.hits, 0);
    EXPECT_EQ(sweeper.heard, 90);
    EXPECT_EQ(tweens().activeCount(), 500);
    int live = 0;
    for (ParticleSystem* ps : ParticleSystem::all()) live += ps->particleCount();
    EXPECT_EQ(live, 2000);
}

}  // namespace
}  // namespace engine
