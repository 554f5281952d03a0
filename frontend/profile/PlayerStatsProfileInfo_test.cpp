/*
 * Runs the counters and the match history against the preference store of a test world and checks
 * three things: the stored values, the log lines and whether changes are still waiting to be
 * saved. The counter tests seed keys directly and then call the adders or getters. The history
 * tests write a text under the history key, load it, and compare the list by turning it back into
 * text. Each world is expected to start with an empty store, so tests that loop over cases build a
 * new one for every case.
 */
#include "frontend/profile/PlayerStatsProfileInfo.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/data/content.h"
#include "engine/data/prefs.h"
#include "engine/testing/world.h"

namespace {

using engine::Prefs;

// Spelled out instead of taken from the class, so a changed key, which would orphan stored
// histories, fails here.
const std::string kHistoryKey = "PlayerMatchesRecordKey";
const std::string kDamagedKey = "PlayerMatchesRecordKey.damaged";

// A file that cannot be read gives a text naming it, so the name can show up in a failed
// comparison.
std::string fixture(const std::string& name) {
    return engine::Content::readFile("testdata/history/" + name).value_or("(missing fixture " + name + ")");
}

// Uses the same wrapper as the save, so the result can be compared with the stored text byte for
// byte.
std::string textOf(const std::vector<PlayerStatsBlock>& list) {
    return engine::toJson(PlayerStatsProfileInfo::PlayerStatsListWrapper{list});
}

// Counts lines whose whole text is equal; a line that merely contains the text adds nothing.
int lines(const engine::LogCapture& log, const std::string& text) {
    int n = 0;
    for (const engine::LogLine& l : log.lines()) n += l.text == text;
    return n;
}

}  // namespace

TEST(PlayerStatsProfileInfo, EachAdderAddsToItsKeySavesAndSaysSo) {
    struct Case {
        const char* key;
        std::function<void(PlayerStatsProfileInfo&)> add;
        int added;
    };
    // The last column is the expected growth. The adders without an argument must add exactly 1.
    const Case cases[] = {
        {"TOTALKILLS", [](PlayerStatsProfileInfo& p) { p.AddPlayerKills(4); }, 4},
        {"TOTALDEATHS", [](PlayerStatsProfileInfo& p) { p.AddPlayerDeaths(3); }, 3},
        {"XP", [](PlayerStatsProfileInfo& p) { p.AddPlayerXp(250); }, 250},
        {"VICTORIES", [](PlayerStatsProfileInfo& p) { p.AddPlayerVictory(); }, 1},
        {"LOSSES", [](PlayerStatsProfileInfo& p) { p.AddPlayerLosses(); }, 1},
        {"ALL_PLAYED_MATCHES", [](PlayerStatsProfileInfo& p) { p.AddTotalPlayedMatches(); }, 1},
        {"MVP", [](PlayerStatsProfileInfo& p) { p.AddPlayerMVP(); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // A new world for each case: a key left over from the case before would break the check
        // that no other counter exists.
        engine::test::World world;
        PlayerStatsProfileInfo profile;
        // Starting at 10 tells an add from an overwrite: 4 kills must give 14, not 4. The log
        // capture begins after this write, so it holds the adder's lines only.
        Prefs::setInt(c.key, 10);
        engine::LogCapture log;
        c.add(profile);
        EXPECT_EQ(Prefs::getInt(c.key), 10 + c.added);
        EXPECT_EQ(Prefs::pendingChanges(), 0) << "saved at once";
        EXPECT_EQ(lines(log, "Pref Value Added"), 1);
        // One error line in all, together with the one matching text above, means that the
        // matching line is the error.
        EXPECT_EQ(log.count(engine::LogLevel::Error), 1) << "the line is error-level";
        // No other counter moved.
        for (const char* other : {"TOTALKILLS", "TOTALDEATHS", "XP", "VICTORIES", "LOSSES", "ALL_PLAYED_MATCHES", "MVP"})
            EXPECT_EQ(Prefs::hasKey(other), std::string(other) == c.key) << other;
    }
}

TEST(PlayerStatsProfileInfo, GettersReadTheCountersAndTheLifetimeRatio) {
    engine::test::World world;
    PlayerStatsProfileInfo profile;
    // On an empty store every getter must fall back to 0, and so must their sum.
    EXPECT_EQ(profile.GetPlayerKills() + profile.GetPlayerDeaths() + profile.GetPlayerVictories() +
                  profile.GetPlayerLosses() + profile.GetPlayerMVP() + profile.GetPlayerXp() + profile.GetPlayedMatches(),
              0);
    EXPECT_EQ(profile.GetPlayerKD(), 0.0f) << "0 kills and 0 deaths";
    Prefs::setInt("TOTALKILLS", 7);
    EXPECT_EQ(profile.GetPlayerKD(), 7.0f) << "no deaths: the kills themselves";
    Prefs::setInt("TOTALDEATHS", 2);
    // 7 kills over 2 deaths, with the fraction kept.
    EXPECT_EQ(profile.GetPlayerKD(), 3.5f);
    // Both keys now exist but hold no whole number. The float must not be cut down to 2.
    Prefs::setString("VICTORIES", "many");
    Prefs::setFloat("MVP", 2.5f);
    EXPECT_EQ(profile.GetPlayerVictories(), 0) << "another type reads 0";
    EXPECT_EQ(profile.GetPlayerMVP(), 0);
    // The getters above must not have touched a key that belongs to no counter in use.
    EXPECT_FALSE(Prefs::hasKey("TOTALDAMAGE"));
}

TEST(PlayerStatsProfileInfo, CounterAddsStopAtTheEndsOfTheRange) {
    engine::test::World world;
    PlayerStatsProfileInfo profile;
    Prefs::setInt("VICTORIES", INT_MAX);
    // One more than INT_MAX does not fit, so the stored value must stay where it is instead of
    // wrapping to a negative count.
    profile.AddPlayerVictory();
    EXPECT_EQ(profile.GetPlayerVictories(), INT_MAX);
    // One above the lowest value, so adding -5 would pass the end by 4 and has to stop at INT_MIN.
    Prefs::setInt("TOTALDEATHS", INT_MIN + 1);
    profile.AddPlayerDeaths(-5);
    EXPECT_EQ(profile.GetPlayerDeaths(), INT_MIN);
}

TEST(PlayerStatsProfileInfo, TheDesignerAmountsAreAnswered) {
    engine::test::World world;
    // Loads the asset by name, because the amounts are 0 in a profile that is merely constructed.
    auto profile = engine::AssetRef<PlayerStatsProfileInfo>::load("PlayerStatsProfileInfo");
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->GetKillXp(), 10);   // the zombie report assumes these two
    EXPECT_EQ(profile->GetHeadShotXp(), 5);
    EXPECT_EQ(profile->GetMVPXp(), 25);
    EXPECT_EQ(profile->GetMultiplayerMatchPlayXp(), 50);
    EXPECT_TRUE(profile->RankProfiles);
    // The asset's own data must bring no matches; the history comes from the store alone.
    EXPECT_TRUE(profile->GetStatsRecord().empty());
}

TEST(PlayerStatsProfileInfo, TheHistoryIsStoredInItsExactTextAndReadBack) {
    engine::test::World world;
    PlayerStatsProfileInfo profile;
    profile.AddPlayerStatsBlock({0.0f, 5, 2, 1, 0, false});
    profile.AddPlayerStatsBlock({1.5f, 3, 3, 0, 1, true});
    // Checked between the appends, so the save cannot be the work of the last one alone.
    EXPECT_EQ(Prefs::pendingChanges(), 0) << "saved at each append";
    profile.AddPlayerStatsBlock({0.0f, 7, 0, 0, 0, false});   // a free-for-all: no victory, no loss
    const std::string stored = Prefs::getString(kHistoryKey);
    // Pins the member names, their order and the number format: a ratio of 0 is written as 0 and
    // one of 1.5 as 1.5. Renaming or reordering a member of the record changes this text.
    EXPECT_EQ(stored,
              R"({"list":[{"PlayerKD":0,"PlayerTotalKills":5,"PlayerTotalDeaths":2,"PlayerVictories":1,"PlayerLosses":0,"IsMVP":false},)"
              R"({"PlayerKD":1.5,"PlayerTotalKills":3,"PlayerTotalDeaths":3,"PlayerVictories":0,"PlayerLosses":1,"IsMVP":true},)"
              R"({"PlayerKD":0,"PlayerTotalKills":7,"PlayerTotalDeaths":0,"PlayerVictories":0,"PlayerLosses":0,"IsMVP":false}]})");
    EXPECT_EQ(profile.GetStatsRecord().back().PlayerVictories, 0);
    EXPECT_EQ(profile.GetStatsRecord().back().PlayerLosses, 0);

    // A second profile has an empty list of its own, so whatever it shows after the load came from
    // the store.
    PlayerStatsProfileInfo again;
    engine::LogCapture log;
    again.LoadPlayerData();
    EXPECT_EQ(textOf(again.GetStatsRecord()), stored);
    EXPECT_TRUE(log.lines().empty());

    // A load replaces the list; an append after it keeps the loaded records first.
    again.PlayerMatchesRecord.push_back({});
    // The extra record pushed by hand was never saved, so the count must return to 3 and not reach
    // 4 or 7.
    again.LoadPlayerData();
    ASSERT_EQ(again.GetStatsRecord().size(), 3u);
    again.AddPlayerStatsBlock({0.0f, 1, 1, 0, 1, false});
    ASSERT_EQ(again.GetStatsRecord().size(), 4u);
    // Oldest first: index 0 is still the match with 5 kills, and index 3 is the one just added.
    EXPECT_EQ(again.GetStatsRecord()[0].PlayerTotalKills, 5);
    EXPECT_EQ(again.GetStatsRecord()[3].PlayerTotalKills, 1);
}

TEST(PlayerStatsProfileInfo, ALongHistoryIsReadAndRewrittenWhole) {
    engine::test::World world;
    // The file has to be in the exact format of the writer, without extra spaces, because it is
    // compared with the rewritten text below.
    const std::string three00 = fixture("valid_300.json");
    Prefs::setString(kHistoryKey, three00);
    PlayerStatsProfileInfo profile;
    profile.LoadPlayerData();
    ASSERT_EQ(profile.GetStatsRecord().size(), 300u);
    EXPECT_EQ(textOf(profile.GetStatsRecord()), three00) << "read back to the byte";
    profile.AddPlayerStatsBlock({0.0f, 99, 1, 1, 0, true});
    const std::string stored = Prefs::getString(kHistoryKey);
    // The last two characters are the closing "]}". Without them the old text must be an unchanged
    // beginning of the new one, which shows that no earlier record was altered or lost.
    EXPECT_EQ(stored.substr(0, three00.size() - 2), three00.substr(0, three00.size() - 2));
    EXPECT_TRUE(stored.ends_with(
        R"(,{"PlayerKD":0,"PlayerTotalKills":99,"PlayerTotalDeaths":1,"PlayerVictories":1,"PlayerLosses":0,"IsMVP":true}]})"));
    // Read once more from the store: the 300 old records and the new one.
    PlayerStatsProfileInfo reread;
    reread.LoadPlayerData();
    EXPECT_EQ(reread.GetStatsRecord().size(), 301u);
}

// A damaged or hostile stored history: never an exception, at most one line a load, and a bad
// text never comes back once moved aside.
TEST(PlayerStatsProfileInfo, ADamagedHistoryIsSetAsideOrCleanedOnce) {
    // MovedAside: the text goes to the damaged key and the history key is deleted. Cleaned: the
    // text is copied there but also stays under the history key. Quiet: neither key changes and
    // nothing is logged.
    enum class Outcome { MovedAside, Cleaned, Quiet };
    struct Case {
        const char* name;
        std::string text;   // empty: no key at all
        Outcome outcome;
        const char* line;   // part of the one line
        size_t kept;
    };
    // The oversized text is valid JSON with a proper empty list, so its size alone can reject it:
    // the padding is already 10 bytes over the limit of 16 << 20 = 16777216. In the mixed case 6
    // findings make one line, which names the first and counts 5 more.
    const Case cases[] = {
        {"not JSON", fixture("not_json.txt"), Outcome::MovedAside, "PlayerMatchesRecordKey: not valid JSON", 0},
        {"nesting 10000 deep", fixture("nested_10000.json"), Outcome::MovedAside, "nesting deeper than 256 levels", 0},
        {"list is a number", fixture("list_number.json"), Outcome::MovedAside, "list: a list expected, a number found", 0},
        {"not an object", "[1,2]", Outcome::MovedAside, "not a JSON object", 0},
        {"over 16 MB", "{\"list\":[],\"pad\":\"" + std::string((16u << 20) + 10, ' ') + "\"}", Outcome::MovedAside,
         "larger than 16777216 bytes", 0},
        {"mixed entries", fixture("mixed_entries.json"), Outcome::Cleaned, "list[0]: an object expected, a number found (and 5 more)", 3},
        {"no list", fixture("empty_object.json"), Outcome::Quiet, "", 0},
        {"absent", "", Outcome::Quiet, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        // Seeded so that both results are visible: a damaged text must replace this copy, and a
        // quiet load must leave it alone.
        Prefs::setString(kDamagedKey, "an older copy");
        if (!c.text.empty()) Prefs::setString(kHistoryKey, c.text);
        PlayerStatsProfileInfo profile;
        profile.PlayerMatchesRecord.push_back({});   // replaced by the load
        // Starts after the seeding, so the line counts below cover the load alone.
        engine::LogCapture log;
        ASSERT_NO_THROW(profile.LoadPlayerData());
        EXPECT_EQ(profile.GetStatsRecord().size(), c.kept);
        switch (c.outcome) {
            case Outcome::MovedAside:
                ASSERT_EQ(log.lines().size(), 1u);
                EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Error);
                EXPECT_NE(log.lines()[0].text.find(c.line), std::string::npos) << log.lines()[0].text;
                EXPECT_EQ(Prefs::getString(kDamagedKey), c.text) << "one copy, the older one replaced";
                // With the key gone, the next load takes the early return for an absent history.
                EXPECT_FALSE(Prefs::hasKey(kHistoryKey));
                EXPECT_EQ(Prefs::pendingChanges(), 0) << "saved";
                break;
            case Outcome::Cleaned:
                ASSERT_EQ(log.lines().size(), 1u);
                EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Warning);
                EXPECT_NE(log.lines()[0].text.find(c.line), std::string::npos) << log.lines()[0].text;
                EXPECT_EQ(Prefs::getString(kDamagedKey), c.text);
                // The load cleans only the list in memory. The stored text stays as it was until
                // an append or a save.
                EXPECT_EQ(Prefs::getString(kHistoryKey), c.text) << "the next save writes the cleaned list";
                break;
            case Outcome::Quiet:
                EXPECT_TRUE(log.lines().empty());
                EXPECT_EQ(Prefs::getString(kDamagedKey), "an older copy") << "nothing moved";
                break;
        }
        if (c.outcome == Outcome::MovedAside) {
            // The next load is quiet and the next match starts a clean history.
            log.clear();
            profile.LoadPlayerData();
            EXPECT_TRUE(log.lines().empty());
            profile.AddPlayerStatsBlock({0.0f, 2, 1, 1, 0, false});
            // Exactly one record: nothing of the damaged text may find its way into the new
            // history.
            EXPECT_EQ(Prefs::getString(kHistoryKey), textOf({{0.0f, 2, 1, 1, 0, false}}));
        }
    }
}

TEST(PlayerStatsProfileInfo, BadMembersOfMixedEntriesReadAsDefaultsAndTheRestIsKept) {
    engine::test::World world;
    Prefs::setString(kHistoryKey, fixture("mixed_entries.json"));
    PlayerStatsProfileInfo profile;
    profile.LoadPlayerData();
    ASSERT_EQ(profile.GetStatsRecord().size(), 3u);
    // Three records remain, and their unreadable members show as 0 or false beside the values that
    // could be read. A bad member therefore costs neither its record nor its neighbours.
    EXPECT_EQ(textOf(profile.GetStatsRecord()),
              R"({"list":[{"PlayerKD":1.5,"PlayerTotalKills":0,"PlayerTotalDeaths":2,"PlayerVictories":1,"PlayerLosses":0,"IsMVP":false},)"
              R"({"PlayerKD":0,"PlayerTotalKills":0,"PlayerTotalDeaths":1,"PlayerVictories":0,"PlayerLosses":1,"IsMVP":true},)"
              R"({"PlayerKD":0,"PlayerTotalKills":4,"PlayerTotalDeaths":0,"PlayerVictories":0,"PlayerLosses":0,"IsMVP":false}]})");
    // The append writes the whole cleaned list, so the second profile finds 3 + 1 = 4 records and
    // has nothing left to warn about.
    profile.AddPlayerStatsBlock({});
    PlayerStatsProfileInfo reread;
    engine::LogCapture log;
    reread.LoadPlayerData();
    EXPECT_EQ(reread.GetStatsRecord().size(), 4u);
    EXPECT_TRUE(log.lines().empty()) << "the cleaned list was written";
}
