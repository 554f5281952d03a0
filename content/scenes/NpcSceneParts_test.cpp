/*
 * Checks the step loop of `PlayerStepPilot` with a pilot that records each call and finishes its
 * steps after a set number of calls. The tests call `frameStart` by hand after each frame, once
 * with a player rig and once in a world without one.
 */
#include "content/scenes/NpcSceneParts.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/testing/world.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/testing/CameraRig.h"

namespace npc_scene_parts_test {

// Step `i` is done on its `callsToFinish[i]`-th call; steps past the list never are.
class RecordingPilot : public npc_scene::PlayerStepPilot {
public:
    std::vector<int> callsToFinish;
    std::vector<int> calls;  // the step of each call
    FPSPlayer* player = nullptr;
    engine::Transform* body = nullptr;
    float now = -1.0f;

protected:
    bool runStep(int step, FPSPlayer& p, engine::Transform& b, float t) override {
        calls.push_back(step);
        player = &p;
        body = &b;
        now = t;
        // The range check comes first, so the list is not read past its end. With 3 calls to
        // finish, the counter reaches 1 and 2 (false), then 3 (true).
        if (static_cast<size_t>(step) >= callsToFinish.size() || ++callsInStep < callsToFinish[step]) return false;
        // Left at 3, the counter would end a following two-call step on its first call.
        callsInStep = 0;
        return true;
    }

private:
    int callsInStep = 0;
};

TEST(PlayerStepPilot, RunsOneStepAtATimeOnThePlayersWalker) {
    player_test::CameraRig rig({.start = true, .withAssist = false});
    ASSERT_EQ(FPSPlayer::instance.get(), rig.player.get());
    RecordingPilot pilot;
    pilot.callsToFinish = {1, 3, 2};
    // Steps 0 to 2 take 1 + 3 + 2 = 6 calls; the last two land on step 3, which never finishes.
    for (int i = 0; i < 8; ++i) {
        rig.frames(1);
        pilot.frameStart();
        EXPECT_EQ(pilot.now, engine::time());
    }
    EXPECT_EQ(pilot.calls, (std::vector<int>{0, 1, 1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(pilot.player, rig.player.get());
    EXPECT_EQ(pilot.body, &rig.walker->transform());
}

TEST(PlayerStepPilot, RunsNoStepBeforeThereIsAPlayer) {
    engine::test::World world;
    RecordingPilot pilot;
    // One call would finish either step, but even that call would show up in `calls`.
    pilot.callsToFinish = {1, 1};
    for (int i = 0; i < 3; ++i) {
        world.frame();
        pilot.frameStart();
    }
    EXPECT_TRUE(pilot.calls.empty());
}

}  // namespace npc_scene_parts_test
