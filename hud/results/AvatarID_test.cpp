#include "hud/results/AvatarID.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/testing/world.h"

// A bot model of the second look, as the bot pools copy it for a match.
ENGINE_TEMPLATE(AvatarIdTestBot) { root.add<AvatarID>().avatarID = "2"; }

TEST(AvatarID, CopiesOfABotModelKeepTheirLookAndUntaggedModelsReadTheFirst) {
    engine::test::World world;
    engine::Ref<engine::SceneObject> bot = engine::create("AvatarIdTestBot");
    ASSERT_TRUE(bot);
    EXPECT_EQ(bot->find<AvatarID>()->avatarID, "2");
    EXPECT_EQ(world.spawn<AvatarID>("Plain")->avatarID, "1");
}
