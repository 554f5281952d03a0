// The shipped "BattleRoyale" scene: its start, the bots' names and deaths in the kill book and
// the feed, the player's death and the level end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "enemies/AIDamageComponent.h"
#include "hud/feedback/PlayerKillsResponder.h"
#include "modes/battleroyale/BRManagerController.h"
#include "modes/battleroyale/BRPoolIdentifier.h"
#include "modes/battleroyale/BRZoneManager.h"
#include "modes/battleroyale/EnableAdOfferPanel.h"
#include "modes/battleroyale/EnemyWaveController.h"
#include "modes/battleroyale/LandingController.h"
#include "modes/battleroyale/PlayerLanding.h"
#include "player/FPSPlayer.h"
#include "player/GameManagerController.h"

namespace {

// Loads the scene and holds the controllers the tests work with, plus shortcuts for passing time,
// landing and killing bots. The pointers are looked up once and may be null, so a test asserts the
// ones it uses first.
struct BattleRoyaleRun {
    // EXPECT is used because googletest's ASSERT macros return from the function, which a
    // constructor does not allow. The frame before the lookups lets the scene's objects start.
    BattleRoyaleRun() {
        EXPECT_TRUE(engine::Scenes::load("BattleRoyale"));
        world.frame();
        director = EnemyWaveController::Instance.get();
        book = BRManagerController::instance.get();
        zone = BRZoneManager::Instance.get();
        player = FPSPlayer::instance.get();
    }
    // Runs for a span counted from the present moment, so successive calls add up.
    void seconds(double s) { world.runUntil(engine::unscaledTime() + s); }
    // The drop-in cut short: the jump at once, the diver put just above the ground at `spot`, and
    // frames until the landing has handed over to the first-person player.
    void land(engine::Vector3 spot) {
        // The diver's object is built switched off, hence the argument true in the searches.
        auto* ride = engine::findFirstOfType<LandingController>(true);
        auto* diver = engine::findFirstOfType<PlayerLanding>(true);
        // A failed ASSERT returns from land() alone; the calling test carries on and meets the
        // consequences in its own checks.
        ASSERT_TRUE(ride && diver);
        ride->ReleasePlayer();
        world.frame();
        // The diver is moved only after the release and one more frame, when the jump is already
        // under way. Ground height is taken from the spot, so y = 0 puts the diver 2.5 above it.
        diver->transform().setPosition(spot + engine::Vector3{0, 2.5f, 0});
        // Stops at the first frame with the ground detected and gives up after 120 frames.
        for (int i = 0; i < 120 && !diver->LowerGroundDetected; ++i) world.frame();
        ASSERT_TRUE(diver->LowerGroundDetected);
    }
    // The live bots the director has made.
    std::vector<AIDamageComponent*> liveBots() const {
        // Entries whose object is gone are skipped, and so are bots with no hit points left, which
        // may still be in the director's list.
        std::vector<AIDamageComponent*> bots;
        for (const auto& bot : director->AllEnemies)
            if (bot)
                if (auto* health = bot->find<AIDamageComponent>(); health && health->hitPoints > 0) bots.push_back(health);
        return bots;
    }
    // Kills a bot outright, as a hit from `attacker` (none: the zone).
    static void kill(AIDamageComponent& bot, engine::Transform* attacker, bool byPlayer) {
        // The damage exceeds the remaining hit points by 10, so a single call is enough whatever
        // the bot's health: 100 points take a hit of 110.
        bot.ApplyDamage(static_cast<float>(bot.hitPoints) + 10.0f, {}, bot.transform().position(),
                        attacker ? engine::Ref<engine::Transform>(attacker) : engine::Ref<engine::Transform>(), byPlayer,
                        false, {}, 0.0f, HitBodyType::Body, false, 0);
    }

    // Declared ahead of the log and the pointers, so the world is built first and destroyed last.
    // Both it and the log exist before the constructor's body loads the scene.
    engine::test::World world;
    engine::LogCapture log;
    EnemyWaveController* director = nullptr;
    BRManagerController* book = nullptr;
    BRZoneManager* zone = nullptr;
    FPSPlayer* player = nullptr;
};

}  // namespace

TEST(BattleRoyaleScene, ThePlayerDropsInAndTheZoneStartsWhenTheLandingClosesTheDropPanel) {
    BattleRoyaleRun run;
    ASSERT_TRUE(run.director && run.book && run.zone && run.player);
    EnableAdOfferPanel* carrier = engine::findFirstOfType<EnableAdOfferPanel>(true);
    ASSERT_TRUE(carrier && carrier->adOfferPanel);
    // The component's own object is the drop panel, so the test watches this object go off and the
    // offer come on.
    engine::SceneObject* drop = &carrier->object();
    engine::SceneObject* offer = carrier->adOfferPanel.get();
    auto* diver = engine::findFirstOfType<PlayerLanding>(true);
    ASSERT_TRUE(diver);
    run.seconds(12.0);  // the ride's 10 s, then the fall
    ASSERT_TRUE(GameManagerController::instance && GameManagerController::instance->isBR);
    EXPECT_TRUE(diver->object().activeSelf());
    EXPECT_FALSE(diver->LowerGroundDetected);
    EXPECT_TRUE(run.player->invulnerable);  // waiting, unseen, for the landing
    EXPECT_TRUE(drop->activeSelf());
    EXPECT_EQ(run.zone->currentState, ZoneState::Idle);
    EXPECT_FALSE(offer->activeSelf());
    run.land({30, 0, -10});
    run.seconds(1.0);
    EXPECT_FALSE(drop->activeSelf());
    EXPECT_NE(run.zone->currentState, ZoneState::Idle);
    EXPECT_FLOAT_EQ(run.zone->currentRadius, 150.0f);
    EXPECT_TRUE(offer->activeSelf());
    EXPECT_FALSE(run.player->invulnerable);
    // The player stands on the ground at the landing spot, inside the zone.
    const engine::Vector3 at = run.player->transform().position();
    EXPECT_NEAR(at.x, 30.0f, 0.5f);
    EXPECT_NEAR(at.z, -10.0f, 0.5f);
    // The player's origin lies about 1 above the ground, which is why a height of 1 means
    // standing.
    EXPECT_NEAR(at.y, 1.0f, 0.3f);
    EXPECT_TRUE(run.zone->IsInsideZone(at));
    // The first wave is out and each bot plays under a name of its own.
    const std::vector<AIDamageComponent*> bots = run.liveBots();
    // With fewer than two bots the comparison of names would have nothing to compare.
    ASSERT_GE(bots.size(), 2u);
    for (size_t i = 0; i < bots.size(); ++i) {
        EXPECT_NE(bots[i]->object().name(), "BRBot");
        // Comparing each bot with those before it covers every pair once.
        for (size_t j = 0; j < i; ++j) EXPECT_NE(bots[i]->object().name(), bots[j]->object().name());
    }
}

TEST(BattleRoyaleScene, KillsByThePlayerTheZoneAndAnotherBotGoToTheBookAndTheFeed) {
    BattleRoyaleRun run;
    ASSERT_TRUE(run.director && run.book && run.player);
    // The bots are out without a landing, so this test does not need land().
    run.seconds(5.0);
    std::vector<AIDamageComponent*> bots = run.liveBots();
    ASSERT_GE(bots.size(), 4u);
    // The names are copied before the kills, so the later lookups do not depend on the bots'
    // objects.
    const std::string a = bots[0]->object().name(), b = bots[1]->object().name(), c = bots[2]->object().name(),
                      d = bots[3]->object().name();
    // The order matters: the first bot is already dead when it is named as the killer of the
    // fourth, and the book must still credit it.
    BattleRoyaleRun::kill(*bots[0], &run.player->transform(), true);
    BattleRoyaleRun::kill(*bots[1], nullptr, false);
    BattleRoyaleRun::kill(*bots[2], nullptr, false);
    BattleRoyaleRun::kill(*bots[3], &bots[0]->transform(), false);  // a dying bot's last shot
    run.world.frame();

    const PlayerBlockFFA* you = run.book->FindRecord("you");
    const PlayerBlockFFA* zone = run.book->FindRecord("Zone");
    ASSERT_TRUE(you && zone);
    EXPECT_EQ(you->totalKills, 1);
    EXPECT_EQ(you->totalDeaths, 0);
    EXPECT_EQ(zone->totalKills, 2);
    // The first bot is left out because it has a kill as well as a death; its row is checked
    // separately below.
    for (const std::string& killed : {b, c, d}) {
        const PlayerBlockFFA* row = run.book->FindRecord(killed);
        ASSERT_TRUE(row) << killed;
        EXPECT_EQ(row->totalDeaths, 1);
        EXPECT_EQ(row->totalKills, 0);
    }
    const PlayerBlockFFA* shooter = run.book->FindRecord(a);
    ASSERT_TRUE(shooter);
    EXPECT_EQ(shooter->totalKills, 1);
    EXPECT_EQ(shooter->totalDeaths, 1);
    // Six rows are the four bots plus "you" and "Zone". The feed has one entry per death, so four.
    EXPECT_EQ(run.book->PlayerRecords.size(), 6u);
    ASSERT_TRUE(PlayerKillsResponder::instance);
    EXPECT_EQ(PlayerKillsResponder::instance->responders.size(), 4u);
    // The director counts every bot's death, whoever caused it.
    EXPECT_EQ(run.director->EnemiesDied, 4);
}

TEST(BattleRoyaleScene, ThePlayersDeathShowsTheRevivePanelTwoSecondsLaterWithoutARespawn) {
    BattleRoyaleRun run;
    ASSERT_TRUE(run.player);
    ASSERT_TRUE(run.book && run.book->RevivePanel);
    engine::SceneObject* panel = run.book->RevivePanel.get();
    // The landing has to come first: the player is invulnerable until the hand-over, and the
    // damage below would not kill.
    run.land({0, 0, -20});
    run.seconds(3.0);
    run.player->ApplyDamage(run.player->hitPoints + 50.0f, {}, false);
    ASSERT_TRUE(run.player->IsDead());
    EXPECT_EQ(engine::test::linesWith(run.log, engine::LogLevel::Error, "Showing Revive Panel"), 1);
    // 1.8 s and then 0.4 s more put the checks at 1.8 s and 2.2 s, either side of the two-second
    // delay.
    run.seconds(1.8);
    EXPECT_FALSE(panel->activeSelf());
    run.seconds(0.4);
    EXPECT_TRUE(panel->activeSelf());
    run.seconds(8.0);
    EXPECT_TRUE(run.player->IsDead());  // no respawn in the battle royale
    // Counted after the whole wait, so a death reported a second time in those seconds would show.
    EXPECT_EQ(engine::test::linesExactly(run.log, "Battleroyale_UserDied"), 1);
}
