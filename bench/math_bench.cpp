/*
 * Times single calls of the engine's rotation, matrix, random number and text helpers. Each
 * benchmark prepares its inputs before the loop and hands its result to DoNotOptimize, so the
 * compiler can't drop the work. Several change their input on every pass, which also stops the
 * result being computed once and reused.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/format.h"
#include "engine/core/random.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"

namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

void BM_QuaternionRotateVector(benchmark::State& state) {
    const Quaternion q = Quaternion::fromEuler(10, 20, 30);
    Vector3 v{1, 2, 3};
    for (auto _ : state) {
        // Each rotation starts from the previous result. Rotation keeps the length, so the values
        // stay bounded.
        v = q * v;
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_QuaternionRotateVector);

void BM_QuaternionSlerp(benchmark::State& state) {
    const Quaternion a = Quaternion::fromEuler(0, 10, 0);
    const Quaternion b = Quaternion::fromEuler(40, 170, 5);
    float t = 0;
    for (auto _ : state) {
        // Sweeps the blend in steps of 0.001, returning to 0 on the call after t passes 1.
        t = t > 1 ? 0 : t + 0.001f;
        benchmark::DoNotOptimize(Quaternion::slerp(a, b, t));
    }
}
BENCHMARK(BM_QuaternionSlerp);

void BM_EulerRoundTrip(benchmark::State& state) {
    Vector3 e{10, 20, 30};
    for (auto _ : state) {
        e = Quaternion::fromEuler(e).eulerAngles();
        benchmark::DoNotOptimize(e);
    }
}
BENCHMARK(BM_EulerRoundTrip);

void BM_MatrixTrsInverse(benchmark::State& state) {
    const Quaternion r = Quaternion::fromEuler(10, 20, 30);
    for (auto _ : state) {
        // Built inside the loop, so the time covers both composing the matrix and inverting it.
        const Matrix4x4 m = Matrix4x4::trs({1, 2, 3}, r, {2, 2, 2});
        benchmark::DoNotOptimize(m.inverse());
    }
}
BENCHMARK(BM_MatrixTrsInverse);

void BM_RandomRange(benchmark::State& state) {
    // A fixed seed gives every run the same sequence of draws.
    engine::Random::seed(1);
    for (auto _ : state) benchmark::DoNotOptimize(engine::Random::range(0, 100));
}
BENCHMARK(BM_RandomRange);

// A HUD line rebuilt every frame into a reused buffer.
void BM_FormatIntoBuffer(benchmark::State& state) {
    std::string buffer;
    float ms = 16.6667f;
    for (auto _ : state) {
        // Clearing normally keeps the string's capacity, so later passes need no new allocation.
        // The first pass writes "16.7 ms (60 fps) 03:07".
        buffer.clear();
        engine::formatTo(buffer, "{0:0.0} ms ({1:0.} fps) {2:00}:{3:00}", ms, 1000.0f / ms, 3, 7);
        benchmark::DoNotOptimize(buffer.data());
        ms += 0.001f;
    }
}
BENCHMARK(BM_FormatIntoBuffer);

void BM_ShortestFloatText(benchmark::State& state) {
    float v = 0.1f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::toText(v));
        v += 0.37f;
    }
}
BENCHMARK(BM_ShortestFloatText);

}  // namespace
