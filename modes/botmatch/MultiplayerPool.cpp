#include "modes/botmatch/MultiplayerPool.h"
