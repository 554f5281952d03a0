#pragma once
#include "engine/data/assets.h"

// The player's money, kept in the preference store: the asset holds no balance of its own, so
// every scene and all code reading the same key sees one value.
struct PlayerWallet {
    // The stored "Coins", 0 when absent (reading creates no key).
    int GetCoins() const;
    // "Coins" += amount, without bounds (a negative amount lowers it).
    void AddCoins(int toAddAmount);
};
JSON_RECORD(PlayerWallet);
ENGINE_ASSET(PlayerWallet, "PlayerWallet");
