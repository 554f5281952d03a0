// The free-for-all on the zombie town and the head hunt on the Middle East as the menu starts them:
// the level chosen, the lobby's names drawn, the environment loaded alone, then "MultiplayerMode"
// and the mode's controller scene. The player's kills are real hits on the bots; his gun stays
// quiet, so that only the test's hits count for him.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/enum_names.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_agent.h"
#include "engine/render/renderer.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "frontend/profile/PlayerStatsProfileInfo.h"
#include "frontend/selection/LevelDataFile.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "hud/results/FFAVictoryStats.h"
#include "hud/results/TDMWinResults.h"
#include "modes/botmatch/CollectableTocken.h"
#include "modes/botmatch/MultiplayerFreeForAll.h"
#include "modes/botmatch/MultiplayerMap.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"
#include "modes/botmatch/MultiplayerPool.h"
#include "modes/botmatch/MultiplayerPoolIdentifier.h"
#include "modes/botmatch/MultiplayerPoolManager.h"
#include "player/AutoAssistController.h"
#include "player/FPSPlayer.h"

namespace bot_match_modes_test {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

const std::vector<std::string> modesTeamA{"Hawk", "Lynx", "Mako", "Orca", "Puma"};
const std::vector<std::string> modesTeamB{"Cobra", "Dingo", "Eagle", "Fox", "Gecko"};

// The player's gun holds its fire while a run lasts.
struct QuietGun {
    bool was = AutoAssistController::canAutoShoot;
    QuietGun() { AutoAssistController::canAutoShoot = false; }
    ~QuietGun() { AutoAssistController::canAutoShoot = was; }
};

// A match of `level` from the lobby's hand-over until the countdown released the bots (or 90 s).
// `winnerLeftSet` leaves the record's winner flag as a won match before it left it: a restart from
// the pause panel or the result scene reloads the environment without the lobby.
struct ModeRun {
    QuietGun quiet;
    engine::test::World world;
    MultiplayerPoolManager* director = nullptr;
    MultiplayerMap* map = nullptr;
    MultiplayerPlayersLobby& lobby = *MultiplayerPlayersLobby::Shared();
    bool released = false;

    explicit ModeRun(const char* level, bool winnerLeftSet = false) {
        MenueSelectionStats::Shared()->selectedLevel = engine::AssetRef<LevelDataFile>::load(level);
        lobby.ClearLobby();
        for (const std::string& n : modesTeamA) lobby.AddTeamAPlayer(n);
        for (const std::string& n : modesTeamB) lobby.AddTeamBPlayer(n);
        lobby.isMyTeamWinner = winnerLeftSet;
        engine::Scenes::load(engine::enumName(MenueSelectionStats::Shared()->selectedLevel->environment));
        runUntil([this] {
            if (!director && MultiplayerPoolManager::instance) {
                director = MultiplayerPoolManager::instance.get();
                director->onMultiplayerSequenceEnd.add([this] { released = true; });
            }
            return released;
        }, 90.0);
        map = MultiplayerMap::instance.get();
    }

    bool runUntil(const std::function<bool()>& done, double seconds) {
        const double giveUp = engine::unscaledTime() + seconds;
        while (engine::unscaledTime() < giveUp) {
            if (done()) return true;
            world.frame();
        }
        return done();
    }
    void seconds(double s) { world.runUntil(engine::unscaledTime() + s); }

    // A shot of the player's that kills `bot` (a body hit unless `part` says otherwise).
    void playerKills(SceneObject& bot, HitBodyType part = HitBodyType::Body) {
        AIDamageComponent* health = bot.find<AIDamageComponent>();
        ASSERT_TRUE(health) << bot.name();
        const Ref<engine::Transform> shooter = FPSPlayer::instance->transform();
        health->lastBodyHit = part;
        health->ApplyDamage(100000.0f, Vector3{0, 0, 1}, shooter->position(), shooter, true, false, nullptr, 0.0f, part,
                            false, 0);
    }

    // The live bots of `pool`.
    std::vector<SceneObject*> liveBots(const MultiplayerPool& pool) const {
        std::vector<SceneObject*> out;
        for (const Ref<SceneObject>& bot : pool.activatedNPCs) {
            const AIDamageComponent* health = bot ? bot->find<AIDamageComponent>() : nullptr;
            if (health && health->hitPoints > 0 && bot->activeInHierarchy()) out.push_back(bot.get());
        }
        return out;
    }
};

PlayerBlockFFA* rowNamed(const MultiplayerPool& pool, const std::string& name) {
    for (const auto& row : *pool.playerBlocksFFA)
        if (row && row->playerName == name) return row.get();
    return nullptr;
}

int placeOf(const MultiplayerPool& pool, const std::string& name) {
    const PlayerBlockList& rows = *pool.playerBlocksFFA;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i] && rows[i]->playerName == name) return static_cast<int>(i) + 1;
    return 0;
}

std::string labelText(const Ref<engine::Text>& label) { return label ? label->text : std::string("(none)"); }

TDMWinResults* resultIn(const char* scene) {
    return engine::Scenes::byName(scene) ? engine::findFirstOfType<TDMWinResults>() : nullptr;
}

// ------------------------------------------------------------------------------- free-for-all

TEST(BotMatchModeScenes, FreeForAllPutsEveryParticipantInOnePoolOfSidesOfTheirOwn) {
    ModeRun run("FFAZombieTown");
    ASSERT_TRUE(run.released);
    ASSERT_TRUE(run.map);
    EXPECT_EQ(run.map->object().name(), "MultiplayerMap- ZombieTown");
    EXPECT_NE(dynamic_cast<MultiplayerFreeForAll*>(run.director), nullptr);
    EXPECT_FALSE(run.map->NpcPool);
    ASSERT_TRUE(run.map->companionPool);
    MultiplayerPool& pool = *run.map->companionPool;
    EXPECT_EQ(pool.multiplayerMode, MultiplayerModeType::FreeForAll);
    EXPECT_EQ(pool.crossPool.get(), &pool) << "kill credits go to its own rows";
    EXPECT_EQ(run.lobby.TDMPlayerBlockTeamA.get(), pool.playerBlocksFFA.get()) << "the result reads this list";
    EXPECT_EQ(labelText(run.director->TargetKillsTxt), "TARGTET : <color=yellow>10</color>");
    // The place shown is the player's row's: the last, as the rows stand before the first death.
    EXPECT_EQ(labelText(run.director->playerRankTxt), "8");
    EXPECT_EQ(labelText(run.director->playerkillsTxt), "0");

    // Eight rows: the lobby's first four names, three of the map's own and "you".
    ASSERT_EQ(pool.playerBlocksFFA->size(), 8u);
    for (const char* name : {"Hawk", "Lynx", "Mako", "Orca", "Outrider", "Longshot", "Drifter", "you"})
        EXPECT_TRUE(rowNamed(pool, name)) << name;
    // The player starts on the south street facing the square, the bots round the ring.
    EXPECT_LT((FPSPlayer::instance->transform().position() - Vector3{0, 1, -20}).magnitude(), 1.0f);
    ASSERT_EQ(pool.activatedNPCs.size(), 7u);
    std::vector<int> sides;
    for (const Ref<SceneObject>& bot : pool.activatedNPCs) {
        ASSERT_TRUE(bot);
        const AIMotorController& motor = *bot->find<AIMotorController>();
        EXPECT_GE(motor.factionNum, 520) << bot->name();
        EXPECT_LE(motor.factionNum, 6008) << bot->name();
        sides.push_back(motor.factionNum);
        EXPECT_FALSE(bot->find<MultiplayerPoolIdentifier>()->isCompanion) << "nobody fights with the player";
        EXPECT_TRUE(rowNamed(pool, bot->name()) && rowNamed(pool, bot->name())->refNPC == bot) << bot->name();
        const engine::Renderer* look = bot->findInChildren<engine::Renderer>();
        EXPECT_TRUE(look && look->material()) << bot->name() << " is visible";
    }
    std::sort(sides.begin(), sides.end());
    EXPECT_EQ(std::unique(sides.begin(), sides.end()), sides.end()) << "a side each";

    // The standings panel is the director's end panel and reads the map's pool.
    ASSERT_TRUE(run.director->victoryPanel);
    const FFAVictoryStats* standings = run.director->victoryPanel->find<FFAVictoryStats>();
    ASSERT_TRUE(standings);
    ASSERT_EQ(standings->AllPlayerPools.size(), 1u);
    EXPECT_EQ(standings->AllPlayerPools[0].get(), &pool);
    EXPECT_FALSE(run.director->victoryPanel->activeSelf());

    // Released, the bots take to the town's streets on its navigation mesh (those that meet a
    // rival at once stand and fight).
    std::vector<Vector3> from;
    for (const Ref<SceneObject>& bot : pool.activatedNPCs) from.push_back(bot->transform().position());
    run.seconds(5.0);
    int walked = 0;
    for (size_t i = 0; i < pool.activatedNPCs.size() && i < from.size(); ++i) {
        const Ref<SceneObject>& bot = pool.activatedNPCs[i];
        if (!bot || bot->find<AIDamageComponent>()->hitPoints <= 0) continue;
        const engine::NavAgent* agent = bot->find<engine::NavAgent>();
        EXPECT_TRUE(agent && agent->onMesh()) << bot->name();
        EXPECT_TRUE(bot->find<AIMotorController>()->waypointGroup) << bot->name();
        if ((bot->transform().position() - from[i]).magnitude() > 2.0f) ++walked;
    }
    EXPECT_GE(walked, 4);
}

// The player's kills move him up the table, ties at equal kills go to the row without deaths, and
// his tenth kill ends the match: the standings panel shows him first, the win is counted once,
// and "FFAWin" lists everybody by kills.
TEST(BotMatchModeScenes, FreeForAllEndsOnTheTenthKillWithThePlayerFirst) {
    ModeRun run("FFAZombieTown");
    ASSERT_TRUE(run.released && run.map && run.map->companionPool);
    MultiplayerPool& pool = *run.map->companionPool;
    auto stats = engine::AssetRef<PlayerStatsProfileInfo>::load("PlayerStatsProfileInfo");
    const int victoriesBefore = stats->GetPlayerVictories();
    const int lossesBefore = stats->GetPlayerLosses();

    // A bot with one kill and one death against the player's first kill: equal kills, and the
    // player's infinite ratio ranks him above it.
    std::vector<SceneObject*> bots = run.liveBots(pool);
    ASSERT_GE(bots.size(), 2u);
    PlayerBlockFFA& rival = *rowNamed(pool, bots[1]->name());
    const int rivalKills = rival.totalKills;
    rival.totalKills = std::max(rival.totalKills, 1);
    rival.totalDeaths += 1;
    run.playerKills(*bots[0]);
    const PlayerBlockFFA& you = *rowNamed(pool, "you");
    EXPECT_EQ(you.totalKills, 1);
    EXPECT_EQ(run.lobby.PlayerKills, 1);
    EXPECT_EQ(labelText(run.director->playerkillsTxt), "1");
    if (rivalKills == 0 && you.totalDeaths == 0) {
        EXPECT_LT(placeOf(pool, "you"), placeOf(pool, rival.playerName));
    }
    EXPECT_EQ(labelText(run.director->playerRankTxt), std::to_string(placeOf(pool, "you")));
    const PlayerBlockList& rows = *pool.playerBlocksFFA;
    for (size_t i = 1; i < rows.size(); ++i) {
        EXPECT_GE(rows[i - 1]->totalKills, rows[i]->totalKills) << "sorted by kills";
        if (rows[i - 1]->totalKills == rows[i]->totalKills) {
            EXPECT_GE(rows[i - 1]->KDRatio(), rows[i]->KDRatio()) << "then by kills per death";
        }
    }

    // Nine more kills, as the bots come back.
    engine::LogCapture log;
    ASSERT_TRUE(run.runUntil([&] {
        if (run.director->gameEnded) return true;
        for (SceneObject* bot : run.liveBots(pool)) {
            run.playerKills(*bot);
            if (run.director->gameEnded) break;
        }
        return run.director->gameEnded;
    }, 60.0));
    EXPECT_EQ(you.totalKills, 10) << "the tenth kill ended it";
    EXPECT_EQ(placeOf(pool, "you"), 1);
    EXPECT_EQ(labelText(run.director->playerRankTxt), "1");
    EXPECT_EQ(engine::timeScale(), 0.1f) << "the slow-motion finish";
    const int deathsAtEnd = you.totalDeaths;

    // The standings open once normal speed is back.
    FFAVictoryStats& standings = *run.director->victoryPanel->find<FFAVictoryStats>();
    ASSERT_TRUE(run.runUntil([&] { return run.director->victoryPanel->activeInHierarchy(); }, 6.0));
    EXPECT_TRUE(run.runUntil([&] { return labelText(standings.PlayersPlaceTxt) == "1st"; }, 1.0));
    EXPECT_EQ(labelText(standings.VictoryStatsFFAs[0].playerName), "you");
    EXPECT_EQ(labelText(standings.VictoryStatsFFAs[0].playerKills), "10");
    EXPECT_EQ(stats->GetPlayerVictories(), victoriesBefore + 1);
    EXPECT_FALSE(run.director->victoryTxt && run.director->victoryTxt->activeInHierarchy()) << "no banner";
    EXPECT_FALSE(run.lobby.isMyTeamWinner) << "a free-for-all sets no winner flag";

    // "FFAWin": every participant by kills, the player on top; no second victory.
    ASSERT_TRUE(run.runUntil([] { return resultIn("FFAWin") != nullptr; }, 12.0));
    run.seconds(0.5);
    TDMWinResults& result = *resultIn("FFAWin");
    ASSERT_FALSE(result.winnerTeamNames.empty());
    EXPECT_EQ(labelText(result.winnerTeamNames[0]), "you");
    EXPECT_EQ(labelText(result.winnerTeamKills[0]), "10");
    ASSERT_GE(result.winnerBlock.size(), 8u);
    for (size_t i = 1; i < result.winnerBlock.size(); ++i)
        EXPECT_GE(result.winnerBlock[i - 1].totalKills, result.winnerBlock[i].totalKills);
    EXPECT_EQ(stats->GetPlayerVictories(), victoriesBefore + 1) << "counted by the standings only";
    EXPECT_EQ(stats->GetPlayerLosses(), lossesBefore);
    EXPECT_EQ(run.lobby.PlayerDeaths, deathsAtEnd);
}

// ------------------------------------------------------------------------------- head hunt

TEST(BotMatchModeScenes, HeadHuntGivesBothTeamsTheTokensTheirDeadDrop) {
    ModeRun run("HeadHuntMiddleEast");
    ASSERT_TRUE(run.released && run.map);
    ASSERT_TRUE(run.map->NpcPool && run.map->companionPool);
    MultiplayerPool& enemies = *run.map->NpcPool;
    MultiplayerPool& team = *run.map->companionPool;
    EXPECT_EQ(run.director->mode, MultiplayerModeType::HeadHunt);
    EXPECT_EQ(run.director->TotalCollectableTokens, 10);
    struct TokenSide {
        MultiplayerPool* pool;
        int released;
    };
    for (const TokenSide& side : {TokenSide{&enemies, 2}, TokenSide{&team, 1}}) {
        SCOPED_TRACE(side.pool->object().name());
        EXPECT_EQ(side.pool->multiplayerMode, MultiplayerModeType::HeadHunt);
        ASSERT_TRUE(side.pool->DropableToken);
        const CollectableTocken* token = side.pool->DropableToken->object().find<CollectableTocken>();
        ASSERT_TRUE(token);
        EXPECT_EQ(token->ReleasedFaction, side.released);
        EXPECT_FALSE(token->IgnorePlayer);
        EXPECT_TRUE(token->PickEffect);
        const engine::Renderer* look = side.pool->DropableToken->object().findInChildren<engine::Renderer>(true);
        EXPECT_TRUE(look && look->material()) << "the token is drawn";
    }
    EXPECT_EQ(labelText(run.director->CompanionTokensTxt), "0");
    EXPECT_EQ(labelText(run.director->EnemyTokensTxt), "0");
    EXPECT_EQ(run.lobby.TDMPlayerBlockTeamB.get(), enemies.playerBlocksFFA.get());
    EXPECT_EQ(run.lobby.TDMPlayerBlockTeamA.get(), team.playerBlocksFFA.get());

    // The player shoots an enemy: a token of the enemy side lies on its body a quarter second
    // later; the player takes it for his team.
    std::vector<SceneObject*> bots = run.liveBots(enemies);
    ASSERT_FALSE(bots.empty());
    const Vector3 where = bots[0]->transform().position();
    const int tokensBefore = run.director->TokensCollectedCompanions;
    run.playerKills(*bots[0]);
    CollectableTocken* dropped = nullptr;
    ASSERT_TRUE(run.runUntil([&] {
        std::vector<CollectableTocken*> tokens;
        engine::findAllOfType(tokens, false);
        for (CollectableTocken* t : tokens)
            if (t->ReleasedFaction == 2 && (t->transform().position() - (where + Vector3{0, 0.5f, 0})).magnitude() < 0.6f)
                dropped = t;
        return dropped != nullptr;
    }, 1.0));
    const int companionsNow = run.director->TokensCollectedCompanions;  // a mate may have passed one
    FPSPlayer::instance->transform().setPosition(dropped->transform().position());
    ASSERT_TRUE(run.runUntil([&] { return run.director->TokensCollectedCompanions > companionsNow; }, 1.0));
    EXPECT_GE(run.director->TokensCollectedCompanions, tokensBefore + 1);
    EXPECT_EQ(labelText(run.director->CompanionTokensTxt), std::to_string(run.director->TokensCollectedCompanions));
    EXPECT_GE(rowNamed(team, "you")->TokenCollected, 1);
    EXPECT_FALSE(dropped->object().activeSelf()) << "taken once";
}

struct HeadHuntEndCase {
    const char* name;
    int enemyTokens;     // the enemy team's count when the player's team takes its last token
    bool winnerLeftSet;  // the record still holds the flag of a won match before
    bool victory, defeat, winner;
};

// The player's team takes its tenth token: with fewer enemy tokens it wins; when the enemy team
// also holds ten (it took its last during the slow motion) the hunt is level: no banner, and the
// flag reads as the match start left it, cleared even after a won match before.
TEST(BotMatchModeScenes, HeadHuntEndsOnTheTokenTotal) {
    const HeadHuntEndCase cases[] = {
        {"won", 6, false, true, false, true},
        {"level", 10, false, false, false, false},
        {"level after a won match", 10, true, false, false, false},
    };
    for (const HeadHuntEndCase& c : cases) {
        SCOPED_TRACE(c.name);
        ModeRun run("HeadHuntMiddleEast", c.winnerLeftSet);
        ASSERT_TRUE(run.released && run.director);
        MultiplayerPoolManager& director = *run.director;
        EXPECT_FALSE(run.lobby.isMyTeamWinner) << "the match start clears the flag";
        engine::LogCapture log;
        director.TokensCollectedCompanions = 9;
        director.TokensCollectedEnemies = std::min(c.enemyTokens, 9);
        director.CompanionsCollectedToken(false);
        EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "All Tokens Collected"), 1);
        EXPECT_TRUE(director.gameEnded);
        if (c.enemyTokens == 10) director.EnemyCollectedToken(false);  // within the slow motion
        ASSERT_TRUE(run.runUntil([&] { return director.victoryPanel->activeInHierarchy(); }, 6.0));
        run.seconds(0.2);
        EXPECT_EQ(director.victoryTxt->activeSelf(), c.victory);
        EXPECT_EQ(director.defeatTxt->activeSelf(), c.defeat);
        EXPECT_EQ(run.lobby.isMyTeamWinner, c.winner);
        EXPECT_EQ(labelText(director.teamBKills), "10") << "the player's team's tokens";
        EXPECT_EQ(labelText(director.teamAKIlls), std::to_string(c.enemyTokens));

        // "HeadHuntWin" puts the winners' rows first: the player's team when it won, the other
        // side otherwise.
        ASSERT_TRUE(run.runUntil([] { return resultIn("HeadHuntWin") != nullptr; }, 12.0));
        run.seconds(0.5);
        TDMWinResults& result = *resultIn("HeadHuntWin");
        ASSERT_FALSE(result.winnerBlock.empty());
        const std::vector<std::string>& winners = c.winner ? modesTeamA : modesTeamB;
        const bool ours = std::any_of(result.winnerBlock.begin(), result.winnerBlock.end(),
                                      [](const PlayerBlockFFA& row) { return row.playerName == "you"; });
        EXPECT_EQ(ours, c.winner);
        EXPECT_TRUE(std::any_of(result.winnerBlock.begin(), result.winnerBlock.end(), [&](const PlayerBlockFFA& row) {
            return std::find(winners.begin(), winners.end(), row.playerName) != winners.end();
        }));
        EXPECT_EQ(labelText(result.winnerTeamNames[0]), result.winnerBlock[0].playerName);
    }
}

// ------------------------------------------------------------------------------- team maps

// A bot relaunched after its death is the participant's own bot again, so the kills it makes
// after its comeback are credited to its row.
TEST(BotMatchModeScenes, TeamMapsCreditARelaunchedBotsKillsToItsRow) {
    for (const char* level : {"TDMMiddleEast", "HeadHuntMiddleEast"}) {
        SCOPED_TRACE(level);
        ModeRun run(level);
        ASSERT_TRUE(run.released && run.map && run.map->NpcPool && run.map->companionPool);
        MultiplayerPool& enemies = *run.map->NpcPool;
        MultiplayerPool& team = *run.map->companionPool;
        std::vector<SceneObject*> bots = run.liveBots(enemies);
        ASSERT_FALSE(bots.empty());
        const std::string name = bots[0]->name();
        PlayerBlockFFA& row = *rowNamed(enemies, name);
        run.playerKills(*bots[0]);
        SceneObject* back = nullptr;
        ASSERT_TRUE(run.runUntil([&] {
            for (SceneObject* bot : run.liveBots(enemies))
                if (bot->name() == name) back = bot;
            return back != nullptr;
        }, 6.0)) << name << " comes back";
        EXPECT_EQ(row.refNPC.get(), back);
        std::vector<SceneObject*> mates = run.liveBots(team);
        ASSERT_FALSE(mates.empty());
        const int before = row.totalKills;
        AIDamageComponent& victim = *mates[0]->find<AIDamageComponent>();
        victim.ApplyDamage(100000.0f, Vector3{0, 0, 1}, back->transform().position(), back->transform(), false, false,
                           nullptr, 0.0f, HitBodyType::Body, false, 0);
        EXPECT_GE(row.totalKills, before + 1) << name << "'s kill after its comeback counts";
    }
}

}  // namespace bot_match_modes_test
