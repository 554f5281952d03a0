#pragma once
#include "engine/data/assets.h"

// The player's money and consumable stock, kept in the preference store: the asset holds no
// balance of its own, so every scene and all code reading the same keys sees one value at once.
// No operation saves the store; the values reach storage with its next save.
//
// Debits never look at the balance: buying code checks it first. Every add and debit stops at the
// ends of the 32-bit range instead of wrapping.
struct PlayerWallet {
    // Designer data. The switches and mirrors belong to the designers' editing tool; the game
    // never acts on them.
    bool addInWallet = false;
    bool refreshWallet = false;
    int demoCoins = 0;
    int demodiamonds = 0;
    int playerDiamonds = 0;
    int playerCoins = 0;
    int headShotReward = 30;   // coins per head shot in the mission win reward
    int killReward = 20;       // coins per kill in the mission win reward
    int medics = 0;

    // Balances: the stored "Coins" and "Diamonds", 0 when absent (reading creates no key).
    int GetCoins() const;
    int GetDiamonds() const;
    // "Coins" += amount (a negative amount lowers it), with the line
    // "Current Gold == <balance>  Added Gold==<amount>".
    void AddCoins(int toAddAmount);
    void AddCash(int toAddAmount);           // "Diamonds" += amount
    void BuyItemFromCoins(int itemPrice);    // "Coins" -= price
    void BuyItemFromDiamonds(int itemPrice); // "Diamonds" -= price

    // Consumable counters "medics", "grenades", "gunnerstreak", "launcherstreak": a read stores 2
    // under a key that holds no whole number yet; an add starts from 0 there.
    int GetMedics() const;
    int GetGrenades() const;
    int GetGunnerStreak() const;
    int GetLauncherStreak() const;
    void AddMedics(int amount);
    void AddGrenades(int amount);
    void AddGunnerStreak(int amount);
    void AddLauncherStreak(int amount);
};
JSON_RECORD(PlayerWallet, addInWallet, refreshWallet, demoCoins, demodiamonds, playerDiamonds, playerCoins,
            headShotReward, killReward, medics);
ENGINE_ASSET(PlayerWallet, "PlayerWallet");
