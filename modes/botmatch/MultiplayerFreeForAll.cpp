#include "modes/botmatch/MultiplayerFreeForAll.h"

// Its own start step runs the director's, nothing more.
void MultiplayerFreeForAll::onStart() { MultiplayerPoolManager::onStart(); }
