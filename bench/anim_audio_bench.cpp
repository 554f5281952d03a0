// Animation and audio hot paths: animator evaluation, parameter writes by hashed name, and the
// audio update of many voices.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/anim/anim_clip.h"
#include "engine/anim/anim_controller.h"
#include "engine/anim/anim_runtime.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/source_playback.h"

namespace {

// Three layers, six curves per clip, looping states with events and a transition on each layer.
std::shared_ptr<const engine::AnimControllerDef> benchController() {
    // Both clips are read into the library first, because the controller's states refer to them by
    // the names A and B.
    engine::ClipLibrary lib;
    std::string err;
    // A piece of JSON that both clips share. It has no comma at its end, so each clip below
    // supplies the one before its next key.
    const std::string curves =
        R"("curves":{"C0":[[0,0],[0.5,1],[1,0]],"C1":[[0,1],[1,0]],"C2":[[0,0],[0.3,2],[0.6,1],[1,0]],
        "C3":[[0,0],[1,1]],"C4":[[0,0.5]],"C5":[[0,0],[0.25,1],[0.5,0],[0.75,1],[1,0]]})";
    lib.addJson("A", R"({"length":0.9,"loop":true,)" + curves + R"(,"events":[{"time":0.5,"method":"Step","int":1}]})", err);
    lib.addJson("B", R"({"length":1.3,"loop":true,)" + curves + R"(,"rootMotion":{"velocity":[0,0,1],"scale":{"z":"SPD"}}})", err);
    std::string layers;
    for (int l = 0; l < 3; ++l) {
        // The comma goes before every layer but the first, as JSON allows none after the last.
        if (l) layers += ",";
        // A moves on to B by its exit time alone, while B returns to A only when SPD is below 0.5.
        // With SPD at its default of 1, a layer that has reached B stays there.
        layers += R"({"name":"L)" + std::to_string(l) + R"(","weight":0.5,"states":[{"name":"A","clip":"A"},{"name":"B","clip":"B"}],
            "transitions":[{"from":"A","to":"B","hasExitTime":true,"exitTime":0.9,"duration":0.2},
                           {"from":"B","to":"A","conditions":[{"parameter":"SPD","mode":"less","value":0.5}],"duration":0.1}]})";
    }
    const std::string json = R"({"parameters":[{"name":"SPD","default":1},{"name":"Turn"},{"name":"C0"},{"name":"C1"},
        {"name":"Aim","kind":"bool"},{"name":"Mode","kind":"int"}],"layers":[)" + layers + "]}";
    return engine::parseController("Bench", json, lib, err);
}

// One iteration advances 500 animators by one 60 Hz frame each. They share one controller
// definition, and building and binding them is not timed.
void BM_Evaluate500Animators(benchmark::State& state) {
    const auto def = benchController();
    std::vector<std::unique_ptr<engine::AnimatorRuntime>> animators;
    for (int i = 0; i < 500; ++i) {
        animators.push_back(std::make_unique<engine::AnimatorRuntime>());
        animators.back()->bind(def);
        // Spreads the starting times from 0 to 0.36 s in steps of 0.01 s, so that the animators do
        // not all cross events and transitions in the same frame.
        animators.back()->advance(0.01f * static_cast<float>(i % 37));
    }
    float sink = 0.0f;
    for (auto _ : state) {
        for (auto& a : animators) {
            a->advance(1.0f / 60.0f);
            sink += a->targetValue(2);
        }
    }
    // Uses the sum, so the compiler cannot drop the reads in the loop as dead code.
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_Evaluate500Animators)->Unit(benchmark::kMicrosecond);

// The names are hashed once before the loop, so the time covers the lookup from hash to index and
// the write, not the hashing.
void BM_Set1000ParametersByHash(benchmark::State& state) {
    engine::AnimatorRuntime a;
    a.bind(benchController());
    const std::uint32_t names[4] = {engine::animNameHash("SPD"), engine::animNameHash("Turn"), engine::animNameHash("Aim"),
                                    engine::animNameHash("Mode")};
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            // The low two bits of i walk through the four names, 250 writes to each, and the
            // switch below picks the setter that fits the parameter's kind.
            const int p = a.parameterIndex(names[i & 3]);
            switch (i & 3) {
                case 0:
                case 1: a.setFloat(p, static_cast<float>(i)); break;
                // Aim comes up at i = 2, 6, 10, 14, where bit 4 is off, on, off, on, so every
                // write changes the value.
                case 2: a.setBool(p, (i & 4) != 0); break;
                default: a.setInt(p, i); break;
            }
        }
    }
    benchmark::DoNotOptimize(a.value(0));
}
BENCHMARK(BM_Set1000ParametersByHash)->Unit(benchmark::kMicrosecond);

void BM_AudioUpdate256Voices(benchmark::State& state) {
    const engine::AudioClip clip = engine::AudioClip::define("Loop", {0.75f, 48000, 1});
    std::vector<engine::SourcePlayback> sources(256);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        sources[i].play(clip, (i & 1) != 0);
        // Every third source, 86 of the 256, also gets a one-shot on top. It is given only here,
        // not when a source is started again.
        if (i % 3 == 0) sources[i].playOnce(clip, 0.5f);
    }
    double clock = 0.0;
    for (auto _ : state) {
        clock += 1.0 / 60.0;
        for (auto& s : sources) {
            s.update(1.0 / 60.0, clock, 1.1f, false, 0.8f);
            // Starts a source again once it has ended, so all 256 are playing at the start of
            // every update.
            if (!s.isPlaying()) s.play(clip, false);
        }
    }
    benchmark::DoNotOptimize(sources[0].time());
}
BENCHMARK(BM_AudioUpdate256Voices)->Unit(benchmark::kMicrosecond);

}  // namespace
