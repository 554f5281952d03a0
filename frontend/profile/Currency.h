#pragma once
#include "engine/core/enum_names.h"

// The two balances of the wallet. The value names are the stored keys of the balances.
enum class Currency : int {
    Coins = 0,
    Diamonds = 1,
};
ENUM_NAMES(Currency, Coins, Diamonds)
