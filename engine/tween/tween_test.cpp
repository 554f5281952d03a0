/*
 * Exercises the tween runner without the engine: each test builds its own Tweens, points tweens at
 * plain floats and steps update by hand, so every expected value follows from the frame count
 * times the frame length. The first tests cover single tweens: loops, start and end rules,
 * callbacks, control calls and handle lifetime. The sequence tests then check how children are
 * placed in time and owned, and a last test covers playing backwards. Prop's functions capture its
 * address, so a Prop must stay in place while a tween uses it.
 */
#include "engine/tween/tween.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

// A property with a setter that logs, driven on a virtual 0.05 s frame.
struct Prop {
    float value = 0.0f;
    std::function<float()> get() { return [this] { return value; }; }
    // The setter only stores the value; tests that need a history record it in their own
    // callbacks.
    std::function<void(float)> set() { return [this](float v) { value = v; }; }
};

constexpr float frame = 0.05f;

// Passing 0 for dt while unscaledDt stays at a full frame imitates a paused game.
void run(Tweens& tweens, int frames, float dt = frame, float unscaledDt = frame) {
    for (int i = 0; i < frames; ++i) tweens.update(dt, unscaledDt);
}

TEST(Tween, ReachesExactEndBeforeCompleteAndIsKilled) {
    Tweens tweens;
    Prop p;
    float seenAtComplete = -1.0f;
    // OutBack overshoots on its way, so an exact 3.0 here shows that the end value is written
    // before the callback runs.
    Tween t = tweens.to(p.get(), p.set(), 3.0f, 0.3f).setEase(Ease::OutBack)
                  .onComplete([&] { seenAtComplete = p.value; });
    run(tweens, 3);
    EXPECT_TRUE(t.isPlaying());
    EXPECT_GT(p.value, 0.0f);
    // Seven frames in all, one more than the six that 0.3 s takes.
    run(tweens, 4);
    EXPECT_EQ(seenAtComplete, 3.0f);
    EXPECT_EQ(p.value, 3.0f);
    EXPECT_FALSE(t.isActive());
    EXPECT_EQ(tweens.activeCount(), 0);
}

struct LoopRow {
    const char* name;
    LoopType type;
    int loops;
    // The last entry repeats the one before it: an extra frame after the end must not move the
    // value. A time on a loop border still belongs to the loop that ends, so restart shows 1.0
    // there and not 0.
    std::vector<float> expected;   // value after each 0.25 s frame, tween 0 -> 1 over 0.5 s linear
};

TEST(Tween, Loops) {
    const LoopRow rows[] = {
        {"restart", LoopType::Restart, 2, {0.5f, 1.0f, 0.5f, 1.0f, 1.0f}},
        {"yoyo counts each way", LoopType::Yoyo, 2, {0.5f, 1.0f, 0.5f, 0.0f, 0.0f}},
        {"yoyo odd count ends at the far end", LoopType::Yoyo, 3, {0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f, 1.0f}},
        {"incremental", LoopType::Incremental, 3, {0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.0f}},
    };
    for (const LoopRow& row : rows) {
        SCOPED_TRACE(row.name);
        Tweens tweens;
        Prop p;
        int steps = 0;
        Tween t = tweens.to(p.get(), p.set(), 1.0f, 0.5f).setEase(Ease::Linear).setLoops(row.loops, row.type)
                      .onStepComplete([&] { ++steps; });
        for (std::size_t i = 0; i < row.expected.size(); ++i) {
            tweens.update(0.25f, 0.25f);
            EXPECT_NEAR(p.value, row.expected[i], 1e-5f) << "frame " << i;
        }
        // The last loop counts as a step too, so two loops give two calls.
        EXPECT_EQ(steps, row.loops);
        EXPECT_FALSE(t.isActive());
    }
}

TEST(Tween, EndlessLoopsKeepRunning) {
    Tweens tweens;
    Prop p;
    Tween t = tweens.to(p.get(), p.set(), 1.0f, 0.5f).setEase(Ease::Linear).setLoops(-1, LoopType::Yoyo);
    run(tweens, 100);
    EXPECT_TRUE(t.isPlaying());
    EXPECT_NEAR(p.value, 0.0f, 1e-4f);   // 5 s = 10 passes, back at the start
}

TEST(Tween, FromRelativeAndDelay) {
    // Every row starts from a property of 10. In the relative from row the start is 10 + 20 = 30
    // and the end is the current 10, so halfway reads 20.
    struct Row { const char* name; bool from; bool relative; float delay; float atCreation; float afterHalf; float end; };
    const Row rows[] = {
        {"plain", false, false, 0.0f, 10.0f, 15.0f, 20.0f},
        {"relative end", false, true, 0.0f, 10.0f, 20.0f, 30.0f},
        {"from writes its start at once", true, false, 0.0f, 20.0f, 15.0f, 10.0f},
        {"relative from", true, true, 0.0f, 30.0f, 20.0f, 10.0f},
        {"delay holds the start value", false, false, 0.5f, 10.0f, 10.0f, 20.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Tweens tweens;
        Prop p{10.0f};
        // The end of 0 given to the from rows is replaced: from takes the current value, 10, as
        // the end. The earlier setRelative does not shift that end either.
        Tween t = tweens.to(p.get(), p.set(), row.from ? 0.0f : 20.0f, 1.0f).setEase(Ease::Linear)
                      .setDelay(row.delay).setRelative(row.relative);
        if (row.from) t.from(row.relative ? 20.0f : 20.0f, row.relative);
        EXPECT_FLOAT_EQ(p.value, row.atCreation);
        // 0.5 s is half the duration, or exactly the whole delay in the last row, which therefore
        // still holds 10.
        run(tweens, 10);
        EXPECT_NEAR(p.value, row.afterHalf, 1e-4f);
        // 1.5 s in all, enough for the 0.5 s delay plus the 1 s duration.
        run(tweens, 20);
        EXPECT_FLOAT_EQ(p.value, row.end);
    }
}

TEST(Tween, UnscaledRunsAtTimeScaleZero) {
    Tweens tweens;
    Prop scaled, unscaled;
    // The returned handle is dropped at once; the tween lives in the runner and carries on without
    // it.
    tweens.to(scaled.get(), scaled.set(), 1.0f, 0.5f);
    tweens.to(unscaled.get(), unscaled.set(), 1.0f, 0.5f).setUnscaled();
    run(tweens, 20, 0.0f, frame);
    EXPECT_EQ(scaled.value, 0.0f);
    EXPECT_EQ(unscaled.value, 1.0f);
}

TEST(Tween, LaterCreatedWinsOnSharedProperty) {
    Tweens tweens;
    Prop p;
    tweens.to(p.get(), p.set(), 100.0f, 1.0f).setEase(Ease::Linear);
    tweens.to(p.get(), p.set(), -100.0f, 1.0f).setEase(Ease::Linear);
    // Ten frames are half the duration, so the second tween stands halfway from 5 to -100, at
    // -47.5.
    run(tweens, 10);
    // The second one starts from what the first wrote in the same frame (5) and overrides it.
    EXPECT_NEAR(p.value, 5.0f + (-100.0f - 5.0f) * 0.5f, 1e-3f);
}

TEST(Tween, KillWithAndWithoutCompletion) {
    for (bool completeFirst : {true, false}) {
        SCOPED_TRACE(completeFirst ? "completing" : "plain");
        Tweens tweens;
        Prop p;
        std::vector<std::string> log;
        // The text captures the value at the moment of the call, so the log proves both the order,
        // complete before kill, and that the end value was already written.
        Tween t = tweens.to(p.get(), p.set(), 8.0f, 1.0f)
                      .onComplete([&] { log.push_back("complete " + std::to_string(p.value)); })
                      .onKill([&] { log.push_back("kill"); });
        run(tweens, 4);
        t.kill(completeFirst);
        // Runs well past the 1 s duration to show that a killed tween neither writes nor fires
        // again.
        run(tweens, 30);
        EXPECT_FALSE(t.isActive());
        if (completeFirst) {
            EXPECT_EQ(p.value, 8.0f);
            EXPECT_EQ(log, (std::vector<std::string>{"complete 8.000000", "kill"}));
        } else {
            EXPECT_LT(p.value, 8.0f);
            EXPECT_EQ(log, (std::vector<std::string>{"kill"}));
        }
    }
}

TEST(Tween, DestroyedTargetEndsSilently) {
    Tweens tweens;
    Prop p;
    bool targetAlive = true;
    int calls = 0;
    // Liveness passed to the creation call covers the whole tween: once it reads false, writes
    // stop and even the kill callback stays silent.
    Tween t = tweens.to(p.get(), p.set(), 1.0f, 1.0f, [&] { return targetAlive; })
                  .onUpdate([&] { ++calls; }).onComplete([&] { ++calls; }).onKill([&] { ++calls; });
    run(tweens, 2);
    // The update callback has already counted, so later calls are compared with this baseline and
    // not with 0.
    const int before = calls;
    const float frozen = p.value;
    targetAlive = false;
    run(tweens, 30);
    EXPECT_EQ(calls, before);
    EXPECT_EQ(p.value, frozen);
    EXPECT_FALSE(t.isActive());
}

TEST(Tween, DeadOwnerSkipsItsCallbackOnly) {
    Tweens tweens;
    Prop p;
    bool ownerAlive = false;
    int calls = 0;
    // Here the liveness belongs to the callback alone, so the tween itself still runs to its end
    // value.
    tweens.to(p.get(), p.set(), 1.0f, 0.1f).onComplete([&] { ++calls; }, [&] { return ownerAlive; });
    run(tweens, 5);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(p.value, 1.0f);
}

TEST(Tween, RestartRewindAndComplete) {
    Tweens tweens;
    Prop p;
    // Auto-kill must be off, or the handle would go inactive at complete() and the restart after
    // it would do nothing.
    Tween t = tweens.to(p.get(), p.set(), 1.0f, 1.0f).setEase(Ease::Linear).setDelay(0.5f).setAutoKill(false);
    run(tweens, 20);   // 0.5 s delay + 0.5 s
    EXPECT_NEAR(p.value, 0.5f, 1e-4f);
    // 1 s has passed, but elapsed() leaves out the 0.5 s delay.
    EXPECT_NEAR(t.elapsed(), 0.5f, 1e-4f);

    t.rewind();
    EXPECT_EQ(p.value, 0.0f);
    EXPECT_FALSE(t.isPlaying());
    run(tweens, 5);
    EXPECT_EQ(p.value, 0.0f);

    t.restart(false);   // skip the delay this time
    run(tweens, 10);
    EXPECT_NEAR(p.value, 0.5f, 1e-4f);

    t.restart();        // with the delay: holds the start for 0.5 s
    // Nine frames are 0.45 s, just inside the delay.
    run(tweens, 9);
    EXPECT_EQ(p.value, 0.0f);

    int completes = 0;
    t.onComplete([&] { ++completes; });
    // Called while the delay is still running: it skips the rest of the delay and the whole loop,
    // and fires the callback added just before.
    t.complete();
    EXPECT_EQ(p.value, 1.0f);
    EXPECT_EQ(completes, 1);
    EXPECT_TRUE(t.isActive());   // auto-kill off keeps it for another restart
    t.restart(false);
    // The restarted pass needs 20 of these 30 frames; the count of 2 shows that the spare ones do
    // not fire complete again.
    run(tweens, 30);
    EXPECT_EQ(completes, 2);
}

TEST(Tween, PunchEndsExactlyAtItsBase) {
    for (float vibrato : {1.0f, 3.0f, 10.0f}) {
        SCOPED_TRACE(vibrato);
        Tweens tweens;
        Prop p{1.0f};
        float lowest = 1.0f, highest = 1.0f;
        tweens.punch([&] { return TweenValue{{p.value, 0, 0, 0}}; },
                     [&](const TweenValue& v) { p.value = v.v[0]; }, TweenValue{{0.5f, 0, 0, 0}}, 0.3f,
                     vibrato, 0.5f)
            .onUpdate([&] { lowest = std::min(lowest, p.value); highest = std::max(highest, p.value); });
        for (int i = 0; i < 40; ++i) tweens.update(0.01f, 0.01f);
        EXPECT_EQ(p.value, 1.0f);
        // Vibrato 1 has the lowest peak, near t = 0.36: 0.5 * 0.64 * 0.9 lifts the value to about
        // 1.29.
        EXPECT_GT(highest, 1.2f);
        // Negative lobes are half as deep as the positive ones would be.
        if (vibrato > 1.0f) {
            // Punch 0.5 times elasticity 0.5 bounds the dip at 0.25, and the fading factor keeps
            // it short of that: vibrato 3 reaches 0.875 at t = 0.5. Vibrato 1 has no negative
            // lobe, hence the condition.
            EXPECT_GT(lowest, 1.0f - 0.25f);
            EXPECT_LT(lowest, 1.0f);
        }
    }
}

TEST(Tween, CreatedBeforeUpdateRunsInThatUpdate) {
    Tweens tweens;
    Prop p;
    std::vector<float> seen;
    tweens.to(p.get(), p.set(), 1.0f, 0.2f).setEase(Ease::Linear).onComplete([&] {
        // Created during the tween update: it starts next frame.
        tweens.to(p.get(), p.set(), 0.0f, 0.2f).setEase(Ease::Linear).onUpdate([&] { seen.push_back(p.value); });
    });
    // The fourth frame completes the first tween, whose callback creates the second in the middle
    // of that update.
    run(tweens, 4);
    EXPECT_EQ(p.value, 1.0f);
    EXPECT_TRUE(seen.empty());
    run(tweens, 1);
    ASSERT_EQ(seen.size(), 1u);
    // One frame is a quarter of 0.2 s, so the way from 1 to 0 stands at 0.75.
    EXPECT_NEAR(seen[0], 0.75f, 1e-5f);
}

TEST(Tween, KillTargetKillsOnlyThatTarget) {
    Tweens tweens;
    Prop a, b;
    Tween ta = tweens.to(a.get(), a.set(), 1.0f, 1.0f);
    Tween tb = tweens.to(b.get(), b.set(), 1.0f, 1.0f);
    tweens.setTarget(ta, &a);
    tweens.setTarget(tb, &b);
    // Neither tween has been updated yet; completing still writes the end value. The key is just
    // an address, so any pointer will do.
    EXPECT_EQ(tweens.killTarget(&a, true), 1);
    EXPECT_EQ(a.value, 1.0f);
    EXPECT_FALSE(ta.isActive());
    EXPECT_TRUE(tb.isActive());
}

TEST(Tween, StaleHandleStaysInertAfterSlotReuse) {
    Tweens tweens;
    Prop a, b;
    Tween old = tweens.to(a.get(), a.set(), 1.0f, 0.05f);
    run(tweens, 2);
    EXPECT_FALSE(old.isActive());
    // This tween can take the slot the old one freed. The generation stored in a handle tells the
    // two apart, so the calls on the old handle must not kill or finish this one.
    Tween fresh = tweens.to(b.get(), b.set(), 1.0f, 1.0f);
    old.kill();
    old.complete();
    EXPECT_TRUE(fresh.isActive());
    EXPECT_EQ(b.value, 0.0f);
}

// The coin burst of a claimed reward: for coin i, wait i x 0.05 s; scale 0 -> 0.7 in 0.15 s joined
// by a move to the spread point; then a flight of d s joined by a shrink to 0.3; a callback at the
// end. Checked every 0.05 s on real time while the game is paused.
TEST(TweenSequence, CoinFlyTimeline) {
    Tweens tweens;
    const int coin = 2;
    const float flight = 0.5f;
    Prop scale, x;
    std::vector<std::string> log;
    Tween seq = tweens.sequence();
    // Each append starts at the current end and each join at the start of the last appended tween:
    // wait 0 to 0.1 s, burst to 0.25 s, flight to 0.75 s. Setting the sequence unscaled is enough
    // for all its children.
    seq.appendInterval(coin * 0.05f)
        .append(tweens.to(scale.get(), scale.set(), 0.7f, 0.15f).setEase(Ease::Linear))
        .join(tweens.to(x.get(), x.set(), 30.0f, 0.15f).setEase(Ease::Linear))
        .append(tweens.to(x.get(), x.set(), 100.0f, flight).setEase(Ease::Linear))
        .join(tweens.to(scale.get(), scale.set(), 0.3f, flight).setEase(Ease::Linear))
        .appendCallback([&] { log.push_back("landed"); })
        .setUnscaled()
        .onComplete([&] { log.push_back("complete"); });
    // An appended interval counts towards the duration, unlike a delay set with setDelay; the
    // callback adds nothing.
    EXPECT_NEAR(seq.duration(), 0.1f + 0.15f + 0.5f, 1e-5f);

    struct Expect { int frame; float scale; float x; };
    // The flight reads its start when it begins, not when it was created. At frame 6, a tenth of
    // the way, x is 30 + 70 * 0.1 = 37 and scale is 0.7 - 0.4 * 0.1 = 0.66.
    const Expect timeline[] = {
        {1, 0.0f, 0.0f},     // 0.05: still waiting
        {2, 0.0f, 0.0f},     // 0.10: the wait ends
        {3, 0.2333333f, 10.0f},
        {5, 0.7f, 30.0f},    // 0.25: burst done
        {6, 0.66f, 37.0f},   // flight starts from the spread point
        {10, 0.5f, 65.0f},
        {14, 0.34f, 93.0f},
    };
    int done = 0;
    for (const Expect& e : timeline) {
        // Frames in the table are counted from the beginning, so only the difference is run.
        run(tweens, e.frame - done, 0.0f, frame);
        done = e.frame;
        SCOPED_TRACE(e.frame);
        EXPECT_NEAR(scale.value, e.scale, 1e-4f);
        EXPECT_NEAR(x.value, e.x, 1e-3f);
        EXPECT_TRUE(log.empty());
    }
    run(tweens, 1, 0.0f, frame);   // 0.75 s
    EXPECT_EQ(scale.value, 0.3f);
    EXPECT_EQ(x.value, 100.0f);
    // The callback sits exactly at the end of the timeline and still fires, ahead of the
    // sequence's own complete callback.
    EXPECT_EQ(log, (std::vector<std::string>{"landed", "complete"}));
    EXPECT_FALSE(seq.isActive());
}

TEST(TweenSequence, InsertPrependAndKillOwnsChildren) {
    Tweens tweens;
    Prop a, b;
    std::vector<std::string> log;
    Tween ta = tweens.to(a.get(), a.set(), 1.0f, 0.2f).setEase(Ease::Linear);
    Tween seq = tweens.sequence();
    // Prepending shifts everything placed so far by 0.1 s: a runs from 0.1 to 0.3, b from 0.2 to
    // 0.4, and the callback moves from 0.15 to 0.25.
    seq.append(ta)
        .insert(0.1f, tweens.to(b.get(), b.set(), 1.0f, 0.2f).setEase(Ease::Linear))
        .insertCallback(0.15f, [&] { log.push_back("mid"); })
        .prependInterval(0.1f);
    EXPECT_NEAR(seq.duration(), 0.4f, 1e-5f);
    ta.kill();   // owned by the sequence now: its own controls do nothing
    run(tweens, 3);   // 0.15: a at 0.25, b not yet started
    EXPECT_NEAR(a.value, 0.25f, 1e-4f);
    EXPECT_EQ(b.value, 0.0f);
    EXPECT_TRUE(log.empty());
    run(tweens, 2);   // 0.25: the callback at 0.25 has fired, b at 0.25
    EXPECT_EQ(log.size(), 1u);
    EXPECT_NEAR(b.value, 0.25f, 1e-4f);
    seq.kill();
    // b would have reached 1 in this time; it stays at 0.25 because the children die with their
    // sequence.
    run(tweens, 10);
    EXPECT_NEAR(b.value, 0.25f, 1e-4f);
    EXPECT_FALSE(ta.isActive());
}

TEST(TweenSequence, RestartLoopReplaysCallbacks) {
    Tweens tweens;
    Prop a;
    int calls = 0;
    tweens.sequence()
        .append(tweens.to(a.get(), a.set(), 1.0f, 0.1f).setEase(Ease::Linear))
        .appendCallback([&] { ++calls; })
        .setLoops(3);
    // Two frames are one 0.1 s pass, so the callback at its end has fired once before the next
    // pass begins.
    run(tweens, 2);
    EXPECT_EQ(calls, 1);
    run(tweens, 1);
    EXPECT_NEAR(a.value, 0.5f, 1e-4f);   // second pass started over from 0
    // Six frames cover the three passes; the extra ones must not add a fourth call.
    run(tweens, 10);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(a.value, 1.0f);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(Tween, PlayBackwardsReturnsToTheStartAndPauses) {
    Tweens tweens;
    Prop p;
    int completes = 0;
    Tween t = tweens.to(p.get(), p.set(), 1.0f, 0.5f).setEase(Ease::Linear).setAutoKill(false)
                  .onComplete([&] { ++completes; });
    run(tweens, 10);
    EXPECT_EQ(p.value, 1.0f);
    t.playBackwards();
    // Backwards runs at the same speed: 0.25 s brings the value from 1 to 0.5.
    run(tweens, 5);
    EXPECT_NEAR(p.value, 0.5f, 1e-4f);
    // Only five of these frames are needed; at the start the tween pauses and stays active.
    run(tweens, 10);
    EXPECT_EQ(p.value, 0.0f);
    EXPECT_FALSE(t.isPlaying());
    EXPECT_TRUE(t.isActive());
    // Arriving back at the start does not count as completing; playing forward to the end again
    // does, which makes it 2 below.
    EXPECT_EQ(completes, 1);
    t.play();
    run(tweens, 10);
    EXPECT_EQ(p.value, 1.0f);
    EXPECT_EQ(completes, 2);
}

}  // namespace
}  // namespace engine
