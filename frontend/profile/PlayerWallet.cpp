#include "frontend/profile/PlayerWallet.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/core/log.h"
#include "engine/data/prefs.h"

namespace {
// The name of the Coins currency value: stored data, kept letter for letter.
constexpr const char* coinsKey = "Coins";
}  // namespace

int PlayerWallet::GetCoins() const { return engine::Prefs::getInt(coinsKey, 0); }

void PlayerWallet::AddCoins(int toAddAmount) {
    // No bounds, but no overflow either: a balance that would leave the stored range stops at its end.
    const long long sum = static_cast<long long>(engine::Prefs::getInt(coinsKey, 0)) + toAddAmount;
    const int balance = static_cast<int>(std::clamp<long long>(sum, INT32_MIN, INT32_MAX));
    engine::Prefs::setInt(coinsKey, balance);
    LOG_INFO("Current Gold == " + std::to_string(balance) + "  Added Gold==" + std::to_string(toAddAmount));
}
