// Head-hunt tokens: dropped where a participant died, taken by a bot of another side or (where
// allowed) by the player, gone after their lifetime.
#include "modes/botmatch/CollectableTocken.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/testing/log_lines.h"
#include "enemies/AIMotorController.h"
#include "modes/botmatch/MultiplayerPool.h"
#include "modes/botmatch/MultiplayerPoolManager.h"
#include "modes/botmatch/testing/BotMatchRig.h"

namespace collectable_tocken_test {

using botmatch_test::BotMatchRig;
using botmatch_test::MatchOptions;
using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

// Mode and token option are set together here so that the tests below start from the same
// head-hunt match.
MatchOptions headHunt() {
    MatchOptions options;
    options.mode = MultiplayerModeType::HeadHunt;
    options.tokens = true;
    return options;
}

// Filters on activeInHierarchy so that switched-off tokens, such as taken ones, are left out
// although they still carry the component.
std::vector<SceneObject*> liveTokens() {
    std::vector<SceneObject*> all, tokens;
    engine::allObjects(all);
    for (SceneObject* o : all)
        if (o->activeInHierarchy() && o->find<CollectableTocken>()) tokens.push_back(o);
    return tokens;
}

// Brackets the drop delay: no token 0.2 s after the kill, one at 0.3 s, which fits a quarter of a
// second. It then checks side and place for a bot's death and for the player's.
TEST(CollectableTocken, DeathDropsTheSidesTokenAQuarterSecondLater) {
    BotMatchRig rig(headHunt());
    rig.start();
    rig.release();
    rig.runSeconds(1.0f);
    SceneObject& alpha = *rig.bot(*rig.companions, "Alpha");
    SceneObject& bravo = *rig.bot(*rig.enemies, "Bravo");
    // Copied before the kill, so the later checks compare with the place of death even if the body
    // moves or goes.
    const Vector3 where = bravo.transform().position();
    rig.kill(bravo, &alpha);
    // The killer heads for the spot.
    const AIMotorController& killer = *alpha.find<AIMotorController>();
    ASSERT_TRUE(killer.curWayPoint);
    EXPECT_LT((killer.curWayPoint->position() - where).magnitude(), 0.01f);
    rig.runSeconds(0.2f);
    EXPECT_TRUE(liveTokens().empty());
    rig.runSeconds(0.1f);
    const std::vector<SceneObject*> tokens = liveTokens();
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0]->find<CollectableTocken>()->ReleasedFaction, 2);
    // The token lies 0.5 above the spot where the bot stood; the 0.01 tolerance allows for
    // rounding only.
    EXPECT_LT((tokens[0]->transform().position() - (where + Vector3{0, 0.5f, 0})).magnitude(), 0.01f);

    // The player's death drops his side's token where he stands.
    rig.killPlayer(nullptr);
    rig.runSeconds(0.3f);
    // Bravo's token may still be lying there, so the count takes only tokens released by side 1.
    int companionTokens = 0;
    for (SceneObject* t : liveTokens())
        if (t->find<CollectableTocken>()->ReleasedFaction == 1) {
            ++companionTokens;
            EXPECT_LT((t->transform().position() - (rig.playerObj->transform().position() + Vector3{0, 0.5f, 0})).magnitude(), 0.01f);
        }
    EXPECT_EQ(companionTokens, 1);
}

// Each case drops one token on a toucher and checks the director's counts, the token's state, the
// rows of both pools and the log lines. A null row marks a case where the touch must be ignored.
TEST(CollectableTocken, PickUpsCountForTheCollectorsTeamAndRow) {
    struct Case {
        const char* name;
        bool enemyToken;     // dropped by the enemy side (else by the player's side, 1)
        const char* toucher;  // a bot's name, or "player"
        bool ignorePlayer;
        int enemies, companions;  // the director's counts after the touch
        const char* row;          // the row credited, or null
        const char* line;
    };
    // An enemy token touched by Alpha gives counts of 0 and 1, a companion token touched by Bravo
    // 1 and 0. The last two cases separate the player's two bars: IgnorePlayer, and a token of his
    // own side 1 even when IgnorePlayer is off.
    const Case cases[] = {
        {"companion bot takes an enemy token", true, "Alpha", true, 0, 1, "Alpha", "Tocken collected by : Alpha"},
        {"enemy bot takes a companion token", false, "Bravo", true, 1, 0, "Bravo", "Tocken collected by : Bravo"},
        {"a bot leaves its own side's token", true, "Bravo", true, 0, 0, nullptr, nullptr},
        {"player takes an enemy token", true, "player", false, 0, 1, "you", "Tocken collected by : player"},
        {"player kept off tokens", true, "player", true, 0, 0, nullptr, nullptr},
        {"player leaves his side's token", false, "player", false, 0, 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BotMatchRig rig(headHunt());
        rig.start();  // the bots stand still on their intro places
        const bool player = std::string(c.toucher) == "player";
        // Looks for the bot among the companions first, then among the enemies; an unknown name
        // gives null and ends the test at the next check.
        SceneObject* toucher = player ? rig.playerObj.get()
                                      : (rig.bot(*rig.companions, c.toucher) ? rig.bot(*rig.companions, c.toucher)
                                                                             : rig.bot(*rig.enemies, c.toucher));
        ASSERT_NE(toucher, nullptr);
        const Ref<SceneObject> source = c.enemyToken ? rig.enemyToken : rig.companionToken;
        // Set on the template before copying, so the created token carries the flag from its first
        // touch.
        source->find<CollectableTocken>()->IgnorePlayer = c.ignorePlayer;
        engine::LogCapture log;
        // Placed 1 above the toucher's origin so that the token overlaps its body and the touch
        // comes without anyone walking.
        const Ref<SceneObject> token = engine::create(*source, toucher->transform().position() + Vector3{0, 1.0f, 0},
                                                      engine::Quaternion::identity());
        token->setActive(true);
        // Leaves physics time to report the touches, including those of further body parts.
        rig.runSeconds(0.2f);
        EXPECT_EQ(rig.director->TokensCollectedEnemies, c.enemies);
        EXPECT_EQ(rig.director->TokensCollectedCompanions, c.companions);
        const bool taken = c.row != nullptr;
        // A taken token is switched off rather than destroyed on the spot, so it can still be read
        // here.
        EXPECT_EQ(token->activeSelf(), !taken);
        int collected = 0;
        for (const MultiplayerPool* pool : {rig.enemies.get(), rig.companions.get()})
            for (const auto& row : *pool->playerBlocksFFA) {
                // Summing over the rows of both pools also catches a credit given to the wrong
                // row: with a total of 1 and the named row at 1, the others must be 0.
                collected += row->TokenCollected;
                if (taken && row->playerName == c.row) {
                    EXPECT_EQ(row->TokenCollected, 1);
                }
            }
        EXPECT_EQ(collected, taken ? 1 : 0) << "one token, one pick-up, however many body parts touch it";
        if (c.line) {
            EXPECT_EQ(engine::test::linesExactly(log, c.line), 1);
        }
        EXPECT_EQ(engine::test::linesWith(log, "Tocken collected by"), taken ? 1 : 0);
    }
}

// Checks both sides of the 2 s lifetime: the token is there at 1.9 s and gone at 2.1 s, when its
// reference reads as null.
TEST(CollectableTocken, TokenIsGoneAfterItsStayTime) {
    BotMatchRig rig(headHunt());
    // Changed on the template before the copy is made, since the token reads StayTime once, when
    // it is enabled, and a later change would not move its removal.
    rig.enemyToken->find<CollectableTocken>()->StayTime = 2.0f;
    const Ref<SceneObject> token = engine::create(*rig.enemyToken, Vector3{50, 0.5f, 0}, engine::Quaternion::identity());
    token->setActive(true);
    rig.runSeconds(1.9f);
    EXPECT_TRUE(token);
    rig.runSeconds(0.2f);
    EXPECT_FALSE(token);
}

}  // namespace collectable_tocken_test
