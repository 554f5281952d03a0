#pragma once
#include "engine/core/enum_names.h"

// Every screen of the main menu; the router shows one at a time by this type, and a finished
// match names the screen it wants opened on return with it.
enum class MenueScreenType : int {
    GameplayScreen = 0,
    ShopScreen = 1,
    OptionsScreen = 2,
    MainGearScreen = 3,
    WeaponSelectionScreen = 4,
    WeaponUpgradeScreen = 5,
    ItemSelectionScreen = 6,
    ChapterSelectionScreen = 7,
    UnKnown = 8,
    CharacterSelection = 9,
    LevelSelectionScreenCampaign = 10,
    MultiplayerMatchMakingScreen = 11,
    LevelSelectionScreenZombie = 12,
    ModeSelectionScreens = 13,
    Setting = 14,
    Objective = 15,
    MultiplayerModeSelection = 16,
    MultiplayerMapSelection = 17,
    ZombieSurvival = 18,
    ZombiePVP = 19,
    ZombieModeSelectionScreen = 20,
    ZombieLoadOut = 21,
    LoadingScreenZombie = 22,
    PlayerStats = 23,
    MultiplayerMatchMakingScreen_BR = 24,
};

ENUM_NAMES(MenueScreenType, GameplayScreen, ShopScreen, OptionsScreen, MainGearScreen, WeaponSelectionScreen,
           WeaponUpgradeScreen, ItemSelectionScreen, ChapterSelectionScreen, UnKnown, CharacterSelection,
           LevelSelectionScreenCampaign, MultiplayerMatchMakingScreen, LevelSelectionScreenZombie,
           ModeSelectionScreens, Setting, Objective, MultiplayerModeSelection, MultiplayerMapSelection,
           ZombieSurvival, ZombiePVP, ZombieModeSelectionScreen, ZombieLoadOut, LoadingScreenZombie, PlayerStats,
           MultiplayerMatchMakingScreen_BR)
