#pragma once
// The enumerations whose value names are scene names and the prefixes of stored progress keys.
// Values and spellings are stored data and part of the scene list: never renumber or rename.
#include "engine/core/enum_names.h"

namespace Enums {

// The environment scene of a level, loaded as the only scene.
enum class EnvironmenName {
    MiddleEast = 0,
    ShipmentPort = 1,
    JungleRust = 2,
    Subway = 3,
    IndustrialTown = 4,
    SeaPortEvening = 5,
    ZombieTown = 6,
    ConstructionSite = 7,
    Venice = 8,
    DawnBreaker = 9,
    OperationJalalbad = 10,
    TheDome = 11,
    BattleRoyale = 12,
    Ep3JungleRust = 13,
    Ep4Venice = 14,
    Ep4ShipmentPort = 15,
};
ENUM_NAMES(EnvironmenName, MiddleEast, ShipmentPort, JungleRust, Subway, IndustrialTown, SeaPortEvening,
           ZombieTown, ConstructionSite, Venice, DawnBreaker, OperationJalalbad, TheDome, BattleRoyale,
           Ep3JungleRust, Ep4Venice, Ep4ShipmentPort)

// The mode scene added to the environment scene, and the prefix of progress keys.
enum class ModesTypes {
    CampaignMode = 0,
    SniperMode = 1,
    MultiplayerMode = 2,
    CoverMissionMode = 3,
    Episode1 = 4,
    Episode2 = 5,
    Episode3 = 6,
    ZombieMode = 7,
    Episode4 = 8,
};
ENUM_NAMES(ModesTypes, CampaignMode, SniperMode, MultiplayerMode, CoverMissionMode, Episode1, Episode2,
           Episode3, ZombieMode, Episode4)

// The controller (touch-control) scene added after the mode scene.
enum class ControllerScene {
    ZombieSurvival = 0,
    ZombieTDM = 1,
    ControllerSceneMiddleEast = 2,
    MultiplayerTDM = 3,
    MultiplayerFreeForAll = 4,
    MultiplayerHeadHunt = 5,
};
ENUM_NAMES(ControllerScene, ZombieSurvival, ZombieTDM, ControllerSceneMiddleEast, MultiplayerTDM,
           MultiplayerFreeForAll, MultiplayerHeadHunt)

// The gun kind a cover or sniper level imposes (`LevelDataFile.weaponType` holds it as a plain int).
enum class WeaponTypeCast {
    Sniper = 0,
    MachineGun = 1,
    Rifle = 2,
    RocketLauncher = 3,
};
ENUM_NAMES(WeaponTypeCast, Sniper, MachineGun, Rifle, RocketLauncher)

}  // namespace Enums
