#pragma once
// The one entry through which the game adds to an achievement counter. Each addition is saved at
// once and, when the achievement manager exists, checked against the star targets, so every star
// it completes queues its pop-up. The constants are the stored counter keys.
#include <string_view>

class AchievementTracker {
public:
    static constexpr const char* ZOMBIE_KILLS = "kill_zombie";
    static constexpr const char* ZOMBIE_HEADSHOT_KILLS = "headshot_zombie";
    static constexpr const char* ENEMY_KILLS = "kill_enemy";
    static constexpr const char* ENEMY_HEADSHOT_KILLS = "headshot_enemy";
    static constexpr const char* ZOMBIE_BOSS_KILLED = "zombieboss_defeated";
    static constexpr const char* TDM_KILLS = "tdm_Kills";
    static constexpr const char* FFA_KILLS = "ffa_Kills";
    static constexpr const char* BR_KILLS = "br_Kills";
    static constexpr const char* BR_WINS = "br_wins";
    static constexpr const char* TDM_WINS = "tdm_wins";
    static constexpr const char* MISSIONS = "mission_Completed";
    static constexpr const char* CAR_DRIVEN_BR = "car_Distance";
    static constexpr const char* GUNS_UNLOCKED = "guns_Unlocked";
    static constexpr const char* SKINS_UNLOCKED = "skins_unlocked";
    static constexpr const char* PLAYER_RANK = "PLAYER_RANK";
    static constexpr const char* EPISODES = "ACH_EPISODES";
    static constexpr const char* VICTORIES = "ACH_VICTORIES";
    static constexpr const char* MVP = "ACH_MVP";
    static constexpr const char* STREAKS = "ACH_STREAKS";
    static constexpr const char* GRENADE_KILLS = "ACH_GRENADE_KILLS";
    static constexpr const char* TOTAL_KILLS = "ACH_TOTAL_KILLS";
    static constexpr const char* HEADSHOTS = "ACH_HEADSHOTS";

    static int tempCount;   // the last metre count, truncated

    // counter := stored (0 when absent) + amount, saturated at the ends of the 32-bit range;
    // saved at once, logged, then checked for stars when the manager exists.
    static void Increment(std::string_view trackingKey, int amount);
    static int GetProgress(std::string_view trackingKey);   // the stored value, 0 when absent

    static void TrackZombieKill(int count) { Increment(ZOMBIE_KILLS, count); }
    static void TrackZombieHeadShotKill(int count) { Increment(ZOMBIE_HEADSHOT_KILLS, count); }
    static void TrackEenemyKill(int count) { Increment(ENEMY_KILLS, count); }
    static void TrackEnemyHeadshot(int count) { Increment(ENEMY_HEADSHOT_KILLS, count); }
    static void TrackZombieBossKill(int count) { Increment(ZOMBIE_BOSS_KILLED, count); }
    static void TrackTDMKill(int count) { Increment(TDM_KILLS, count); }
    static void TrackFFAKill(int count) { Increment(FFA_KILLS, count); }
    static void TrackBRKill(int count) { Increment(BR_KILLS, count); }
    static void TrackBRWINS(int count) { Increment(BR_WINS, count); }
    static void TrackTDMWins(int count) { Increment(TDM_WINS, count); }
    static void TrackMissionComplete() { Increment(MISSIONS, 1); }
    // Metres driven, truncated towards zero into `tempCount`; a count that is not finite adds
    // nothing, one past the 32-bit range adds the range's end.
    static void TrackCarMeters(float count);
    static void TrackGunsUnlocked(int count) { Increment(GUNS_UNLOCKED, count); }
    static void TrckSkinsUncloked(int count) { Increment(SKINS_UNLOCKED, count); }
    static void TrackPlayerRank(int count) { Increment(PLAYER_RANK, count); }
    static void TrackEpisodeComplete() { Increment(EPISODES, 1); }
    static void TrackVictory() { Increment(VICTORIES, 1); }
    static void TrackMVP() { Increment(MVP, 1); }
    static void TrackStreak() { Increment(STREAKS, 1); }
    // Grenade kills are not counted.
    static void TrackGrenadeKill(int /*count*/) {}
};
