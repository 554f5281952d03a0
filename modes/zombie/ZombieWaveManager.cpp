#include "modes/zombie/ZombieWaveManager.h"

#include "engine/core/methods.h"

ENGINE_FIELDS(ZombieWaveManager, currentWave)
