/*
 * Checks when a video player starts, stops, loops and fails, by running a test world up to chosen
 * times and counting the events raised. Timing is compared on real time, because playback must not
 * depend on the time scale.
 */
#include "engine/kits/video/video_player.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/testing/world.h"

namespace engine {
namespace {

struct VideoRig {
    test::World world;
    int started = 0, finished = 0;
    double startedAt = -1;

    // Fields are set while the object is inactive, as a scene builder does before it wakes.
    Ref<VideoPlayer> player(const std::string& clip, bool playOnEnable = true) {
        auto o = world.spawnObject("Trailer");
        o->setActive(false);
        auto& p = o->add<VideoPlayer>();
        p.clip = clip;
        p.playOnEnable = playOnEnable;
        // The handlers hold a pointer to this rig, so it has to stay in place and outlive the
        // player's events.
        p.onStarted.add([this] {
            ++started;
            startedAt = realTime();
        });
        p.onFinished.add([this] { ++finished; });
        o->setActive(true);
        return p.self();
    }
};

TEST(KitsVideoPlayer, StartsAfterPreparingOnRealTimeEvenWhenFrozen) {
    for (float scale : {1.0f, 0.0f}) {
        SCOPED_TRACE(scale);
        VideoRig rig;
        setTimeScale(scale);
        auto o = rig.world.spawnObject("Trailer");
        o->setActive(false);
        auto& p = o->add<VideoPlayer>();
        p.clip = "trailer_tdm";
        p.onStarted.add([&] { ++rig.started; rig.startedAt = realTime(); });
        rig.world.runUntil(0.5);
        const double enabledAt = realTime();
        o->setActive(true);
        // Just short of the default 0.2 s preparation, so nothing may have started yet.
        rig.world.runUntil(enabledAt + 0.19);
        EXPECT_EQ(rig.started, 0);
        rig.world.runUntil(enabledAt + 1.0);
        EXPECT_EQ(rig.started, 1);
        // The start is noticed in a frame callback, so it can come up to one 60 Hz frame late.
        EXPECT_NEAR(rig.startedAt - enabledAt, 0.2, 1.0 / 60.0 + 1e-6);
        EXPECT_TRUE(p.playing());
        EXPECT_EQ(p.shownPicture(), "trailer_tdm_still");
    }
}

TEST(KitsVideoPlayer, StopBeforeItStartsRaisesNothing) {
    VideoRig rig;
    auto p = rig.player("trailer_ffa");
    // One frame is far shorter than the preparation, so Stop() arrives while the player is still
    // preparing.
    rig.world.frame();
    p->Stop();
    rig.world.runUntil(1.0);
    EXPECT_EQ(rig.started, 0);
    EXPECT_FALSE(p->playing());
}

TEST(KitsVideoPlayer, FinishesUnlessLooping) {
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop);
        VideoRig rig;
        auto p = rig.player("trailer_ffa", false);
        p->loop = loop;
        p->Play();
        rig.world.runUntil(25.0);
        // Going round the loop does not raise the started event again.
        EXPECT_EQ(rig.started, 1);
        EXPECT_EQ(rig.finished, loop ? 0 : 1);
        EXPECT_EQ(p->playing(), loop);
        if (loop) {
            // Without moving the start on each pass, the position would be near 24.8 s by now.
            EXPECT_LT(p->time(), 10.0);
        }
    }
}

TEST(KitsVideoPlayer, MissingClipNeverStarts) {
    VideoRig rig;
    // Has to exist before the player, whose activation already looks up the clip and logs the
    // error.
    LogCapture log;
    auto p = rig.player("no_such_trailer");
    EXPECT_TRUE(p);
    rig.world.runUntil(1.0);
    EXPECT_EQ(rig.started, 0);
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_TRUE(log.contains("no_such_trailer"));
}

}  // namespace
}  // namespace engine
