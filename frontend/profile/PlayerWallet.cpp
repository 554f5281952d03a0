/*
 * Translates each wallet call into a read or a clamped add on one key of the preference store.
 * Purchases are adds of a negated price, so they share the limits of the adds. Coins and diamonds
 * read as 0 without leaving a trace, while the consumable counters write their starting stock on
 * the first read, even though those getters are const.
 */
#include "frontend/profile/PlayerWallet.h"

#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/data/prefs.h"
#include "frontend/profile/Currency.h"
#include "frontend/profile/StoredInt.h"

namespace {

const std::string& balanceKey(Currency currency) {
    static const std::string coins = engine::enumName(Currency::Coins);
    static const std::string diamonds = engine::enumName(Currency::Diamonds);
    // Every value other than Coins ends up at the diamonds key, so a third currency would need its
    // own branch here.
    return currency == Currency::Coins ? coins : diamonds;
}

constexpr int firstStock = 2;   // what a counter holds the first time the wallet reads it

int readStock(const char* key) {
    if (const std::optional<int> stored = StoredInt(key)) return *stored;
    // Stored and not just returned, so that a later add builds on it: a read and then an add of 3
    // gives 5, while an add of 3 with no read before it gives 3.
    engine::Prefs::setInt(key, firstStock);
    return firstStock;
}

// Widened before the sign changes, because the negated lowest int does not fit an int.
long long debit(int itemPrice) { return -static_cast<long long>(itemPrice); }

}  // namespace

int PlayerWallet::GetCoins() const { return engine::Prefs::getInt(balanceKey(Currency::Coins), 0); }
int PlayerWallet::GetDiamonds() const { return engine::Prefs::getInt(balanceKey(Currency::Diamonds), 0); }

void PlayerWallet::AddCoins(int toAddAmount) {
    const int balance = AddToStoredInt(balanceKey(Currency::Coins), toAddAmount);
    // Prints the balance after the add, with any clamping applied, but the amount as it was asked
    // for.
    engine::logInfo("Current Gold == " + std::to_string(balance) + "  Added Gold==" + std::to_string(toAddAmount));
}

void PlayerWallet::AddCash(int toAddAmount) { AddToStoredInt(balanceKey(Currency::Diamonds), toAddAmount); }
void PlayerWallet::BuyItemFromCoins(int itemPrice) { AddToStoredInt(balanceKey(Currency::Coins), debit(itemPrice)); }
void PlayerWallet::BuyItemFromDiamonds(int itemPrice) {
    AddToStoredInt(balanceKey(Currency::Diamonds), debit(itemPrice));
}

int PlayerWallet::GetMedics() const { return readStock("medics"); }
int PlayerWallet::GetGrenades() const { return readStock("grenades"); }
int PlayerWallet::GetGunnerStreak() const { return readStock("gunnerstreak"); }
int PlayerWallet::GetLauncherStreak() const { return readStock("launcherstreak"); }
void PlayerWallet::AddMedics(int amount) { AddToStoredInt("medics", amount); }
void PlayerWallet::AddGrenades(int amount) { AddToStoredInt("grenades", amount); }
void PlayerWallet::AddGunnerStreak(int amount) { AddToStoredInt("gunnerstreak", amount); }
void PlayerWallet::AddLauncherStreak(int amount) { AddToStoredInt("launcherstreak", amount); }
