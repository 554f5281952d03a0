/*
 * Turns each counter call into one access of the preference store, so a getter sees an adder's
 * change at once. The history takes a longer path: LoadPlayerData parses the stored text into
 * PlayerMatchesRecord, AddPlayerStatsBlock appends to that list, and SavePlayerStatsList turns it
 * back into text. Load before the first append: an append to a list that was not loaded overwrites
 * the stored history with the new record alone.
 */
#include "frontend/profile/PlayerStatsProfileInfo.h"

#include <string>

#include "engine/core/log.h"
#include "engine/data/prefs.h"
#include "engine/data/stored_json.h"

namespace {

using Key = PlayerStatsProfileInfo::PLAYER_STAT_KEYS;

// The stored history may hold every match a player can reach (about 150,000 at this size).
constexpr std::size_t historyTextLimit = 16u << 20;

const std::string& keyOf(Key key) {
    // The order must follow the numbers of the enum, because the value is used as the index:
    // TOTALKILLS is 6 and so stands seventh. The table is built once, which keeps the returned
    // references valid.
    static const std::string names[] = {
        engine::enumName(Key::MVP),        engine::enumName(Key::VICTORIES),   engine::enumName(Key::LOSSES),
        engine::enumName(Key::TOTALDAMAGE), engine::enumName(Key::HEADSHOTS),  engine::enumName(Key::WINRATE),
        engine::enumName(Key::TOTALKILLS), engine::enumName(Key::TOTALDEATHS), engine::enumName(Key::XP),
        engine::enumName(Key::ALL_PLAYED_MATCHES),
    };
    return names[static_cast<int>(key)];
}

int stored(Key key) { return engine::Prefs::getInt(keyOf(key), 0); }

std::string damagedKey() { return std::string(PlayerStatsProfileInfo::PlayerMatchesRecordKey) + ".damaged"; }

}  // namespace

void PlayerStatsProfileInfo::AddPlayerKills(int killsToAdd) { ChangePrefValue(keyOf(Key::TOTALKILLS), killsToAdd); }
void PlayerStatsProfileInfo::AddPlayerDeaths(int deathsToAdd) { ChangePrefValue(keyOf(Key::TOTALDEATHS), deathsToAdd); }
void PlayerStatsProfileInfo::AddPlayerXp(int value) { ChangePrefValue(keyOf(Key::XP), value); }
void PlayerStatsProfileInfo::AddPlayerVictory() { ChangePrefValue(keyOf(Key::VICTORIES), 1); }
void PlayerStatsProfileInfo::AddPlayerLosses() { ChangePrefValue(keyOf(Key::LOSSES), 1); }
void PlayerStatsProfileInfo::AddTotalPlayedMatches() { ChangePrefValue(keyOf(Key::ALL_PLAYED_MATCHES), 1); }
void PlayerStatsProfileInfo::AddPlayerMVP() { ChangePrefValue(keyOf(Key::MVP), 1); }

int PlayerStatsProfileInfo::GetPlayerKills() const { return stored(Key::TOTALKILLS); }
int PlayerStatsProfileInfo::GetPlayerDeaths() const { return stored(Key::TOTALDEATHS); }
int PlayerStatsProfileInfo::GetPlayerVictories() const { return stored(Key::VICTORIES); }
int PlayerStatsProfileInfo::GetPlayerLosses() const { return stored(Key::LOSSES); }
int PlayerStatsProfileInfo::GetPlayerMVP() const { return stored(Key::MVP); }
int PlayerStatsProfileInfo::GetPlayerXp() const { return stored(Key::XP); }
int PlayerStatsProfileInfo::GetPlayedMatches() const { return stored(Key::ALL_PLAYED_MATCHES); }

float PlayerStatsProfileInfo::GetPlayerKD() const {
    const double kills = GetPlayerKills();
    const double deaths = GetPlayerDeaths();
    // The division is done in double, which holds every 32-bit count exactly; only the result is
    // rounded to float. 7 kills and 2 deaths give 3.5.
    return static_cast<float>(deaths == 0.0 ? kills : kills / deaths);
}

void PlayerStatsProfileInfo::LoadPlayerData() {
    // Cleared first, so that each early return below leaves an empty list.
    PlayerMatchesRecord.clear();
    const std::string key = PlayerMatchesRecordKey;
    if (!engine::Prefs::hasKey(key)) return;
    const std::string text = engine::Prefs::getString(key);
    const engine::StoredDocument doc = engine::StoredDocument::parse(text, {historyTextLimit, 256});
    const engine::StoredValue list = doc.root().member("list");
    // Records are gathered aside and moved in only after the document has been judged as a whole.
    std::vector<PlayerStatsBlock> read;
    if (list.expectArray()) {
        read.reserve(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            // A bad entry or member stays inside the history: it is dropped or read as 0.
            const engine::StoredValue entry = list.element(i).lenient();
            if (!entry.expectObject()) continue;
            // A fresh block starts with 0 and false, so nothing carries over from the entry
            // before.
            PlayerStatsBlock block;
            engine::readStoredRecord(entry, block);
            read.push_back(block);
        }
    }
    // Judged after the loop, since reading the entries adds to the findings.
    const engine::StoredFindings& found = doc.findings();
    if (found.bad()) {
        engine::logError("[PlayerStatsProfileInfo] " + key + ": " + found.problem() +
                         "; the history starts empty and the text is kept in " + damagedKey());
        // The copy is made before the key is deleted, and one save stores both changes.
        engine::Prefs::setString(damagedKey(), text);
        engine::Prefs::deleteKey(key);
        engine::Prefs::save();
        return;
    }
    PlayerMatchesRecord = std::move(read);
    // One path is named and the others are counted: 6 findings print "(and 5 more)".
    if (found.reset > 0) {
        engine::logWarning("[PlayerStatsProfileInfo] " + key + ": " + found.firstReset +
                           (found.reset > 1 ? " (and " + std::to_string(found.reset - 1) + " more)" : "") +
                           "; bad entries are left out and bad values read as 0, the original text is kept in " +
                           damagedKey());
        // The key keeps its original text here, so a load repeated before the next append warns
        // again.
        engine::Prefs::setString(damagedKey(), text);
        engine::Prefs::save();
    }
}

void PlayerStatsProfileInfo::AddPlayerStatsBlock(const PlayerStatsBlock& newPlayerBlock) {
    PlayerMatchesRecord.push_back(newPlayerBlock);
    SavePlayerStatsList();
}

void PlayerStatsProfileInfo::SavePlayerStatsList() {
    engine::Prefs::setString(PlayerMatchesRecordKey, engine::toJson(PlayerStatsListWrapper{PlayerMatchesRecord}));
    engine::Prefs::save();
}
