/*
 * Runs the streak list on a panel built by hand and checks it at three moments: when the last
 * entry is due, shortly before the panel should hide, and shortly after. Text must follow the
 * order of the record, while pictures are random, so for them only uniqueness and number are
 * checked.
 */
#include "hud/feedback/InGameStreaksReward.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"

using Names = std::vector<std::string>;

TEST(InGameStreaksReward, ListsEachStreakThenHidesAndReportsDone) {
    struct Case {
        const char* name;
        Names streaks;
        Names sprites;
        double lastEntryAt;  // when the last entry appears
        double hiddenAt;     // 2 s after the wait behind the last entry
    };
    // Entries come at 0, 0.15 and 0.30 s for three streaks. The wait behind the last ends at 0.45
    // s, and 2 s more give 2.45 s. Without streaks just the 2 s remain.
    const Case cases[] = {
        {"three streaks", {"Head Shot", "A", "C"}, {"s1", "s2", "s3"}, 0.30, 2.45},
        {"no streaks", {}, {"s1"}, 0.0, 2.0},
        {"fewer pictures than streaks", {"A", "C"}, {"s1"}, 0.15, 2.30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        engine::Ref<engine::SceneObject> entryTemplate = world.spawnObject("EntryTemplate");
        entryTemplate->setActive(false);
        entryTemplate->add<engine::Image>();
        engine::SceneObject::create("Label", *entryTemplate)->add<engine::Text>();
        engine::Ref<engine::SceneObject> container = world.spawnObject("Container");

        engine::Ref<engine::SceneObject> panel = world.spawnObject("StreaksPanel");
        // Switched off while its fields are set, because enabling it starts the list.
        panel->setActive(false);
        auto& list = panel->add<InGameStreaksReward>();
        list.Lobby = MultiplayerPlayersLobby::Shared();
        list.Lobby->PlayerStreaks = c.streaks;
        list.StreaksPrefab = entryTemplate;
        list.AllStreakSprites = c.sprites;
        list.ContainerRoot = container;
        int completed = 0;
        list.OnStreaksComplete.add([&] { ++completed; });
        world.frame();

        const double start = engine::realTime();
        panel->setActive(true);
        world.runUntil(start + c.lastEntryAt + 0.05);
        const engine::Transform& entries = container->transform();
        ASSERT_EQ(entries.childCount(), c.streaks.size());
        std::set<std::string> pictures;
        for (size_t i = 0; i < entries.childCount(); ++i) {
            const engine::SceneObject& entry = entries.child(i).object();
            EXPECT_EQ(entry.findInChildren<engine::Text>(true)->text, c.streaks[i]);
            const std::string& sprite = entry.find<engine::Image>()->sprite;
            // An empty name marks an entry that got no picture; such entries may repeat.
            if (!sprite.empty()) {
                EXPECT_TRUE(pictures.insert(sprite).second) << "picture used twice";
            }
        }
        // Two streaks with one picture give one pictured entry, and the list of pictures ends up
        // empty.
        EXPECT_EQ(pictures.size(), std::min(c.streaks.size(), c.sprites.size()));
        EXPECT_EQ(list.AllStreakSprites.size(), c.sprites.size() - pictures.size());

        // For a hide time of 2.45 s the panel must still be showing at 2.35 s and be gone by 2.50
        // s, with the event raised exactly once.
        world.runUntil(start + c.hiddenAt - 0.1);
        EXPECT_TRUE(panel->activeSelf());
        EXPECT_EQ(completed, 0);
        world.runUntil(start + c.hiddenAt + 0.05);
        EXPECT_FALSE(panel->activeSelf());
        EXPECT_EQ(completed, 1);
    }
}
