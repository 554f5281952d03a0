#pragma once
// The end-of-match XP panel every result screen shares (the mission win panel, the bot-match
// result scene, the battle-royale end panel). When it starts it hides its rows, works out the XP
// of the match (kills, most valuable player, accuracy, weapon experience, match play; head shots
// are shown only), reveals the rows one by one, stores the XP, and fills the bar towards the next
// rank over 3 s. Then it offers its continue button, or, when the bar reaches the next rank's
// target, hands the figures to the rank-up panel and gives way to it.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/data/assets.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
struct MenueSelectionStats;
struct MultiplayerPlayersLobby;
struct PlayerStatsProfileInfo;
class RankShiftcontroller;

class GeneralMultiplayerStats : public engine::Behaviour {
    ENGINE_COMPONENT(GeneralMultiplayerStats, engine::Behaviour)

public:
    // Result screens call it before the panel starts: the MVP row pays.
    void PlayerIsMVP();
    // The continue button: the screen's reward panel (when set), and this panel closes.
    void CloseAndSHowRewardPanel();

    // Scene data
    engine::AssetRef<MenueSelectionStats> MenueStatsProfile;   // selectedLevel.xpGain: the match-play XP
    engine::AssetRef<MultiplayerPlayersLobby> Lobby;           // the match's kills and head shots
    engine::AssetRef<PlayerStatsProfileInfo> PlayerStatsInfo;  // XP amounts, stored XP, rank table
    engine::Ref<RankShiftcontroller> RanksDisplayController;   // the rank-up panel
    engine::Ref<engine::Text> KillsTxt, MVP, HeadShotsTxt, AccuracyTxt, WeaponExperienceTxt, MatchPlay;
    engine::Ref<engine::Text> CurrentRankTxt, NextRankTxt, CurrentRankNameTxt, CurrentTotalXp;
    engine::Ref<engine::SceneObject> RewardPanel;              // optional
    engine::Ref<engine::SceneObject> ContinueButton;
    engine::Ref<engine::Image> CurrentRankMainDisplayPng;
    engine::Ref<engine::Image> XpFillBar;
    std::vector<engine::Ref<engine::SceneObject>> AllStatsElements;   // the rows, revealed in order
    bool IsPlayerMVP = false;

    // The XP of the match's rows, as last worked out (E is `earnedXp`).
    int killsXp = 0, headShotsXp = 0, mvpXp = 0, accuracyXp = 0, weaponXp = 0, matchPlayXp = 0;
    long long earnedXp = 0;

    // Designer constants of the sequence, in scaled seconds and XP.
    static constexpr float rowRevealSeconds = 0.3f;
    static constexpr float barSeconds = 3.0f;
    static constexpr float targetHoldSeconds = 1.0f;
    static constexpr int accuracyMin = 40, accuracyMax = 64;   // both ends drawn
    static constexpr int weaponMin = 30, weaponMax = 69;

protected:
    void onStart() override;

private:
    engine::Routine PopulateStats();
    // The rows' figures and texts; returns E.
    long long FillRows(int rank);
    // CurrentTotalXp := whole part of `xp` + "/" + target, written into the label's own text.
    void WriteXpText(double xp, int target);
};
