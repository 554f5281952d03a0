#pragma once
// The hub of the main menu scene. It keeps the top bar up to date: every menu code that changes
// the wallet refreshes the bar through `UpdateGameEconomy` on `instance`.
#include "engine/core/component.h"
#include "engine/core/instance.h"
#include "engine/data/assets.h"
#include "frontend/profile/PlayerWallet.h"

namespace engine {
class Text;
}  // namespace engine

class MainMenueController : public engine::Behaviour {
    ENGINE_COMPONENT(MainMenueController, engine::Behaviour)

public:
    static inline engine::Instance<MainMenueController> instance;  // the last one that woke

    engine::AssetRef<PlayerWallet> playerWallet;

    // Top bar; any of them may be left unset.
    engine::Ref<engine::Text> coinsTxt;
    engine::Ref<engine::Text> cashTxt;
    engine::Ref<engine::Text> medicsTxt;
    engine::Ref<engine::Text> grenadesTxt;
    engine::Ref<engine::Text> laucherStreaksTxt;
    engine::Ref<engine::Text> gunnerStreaksTxt;

    // Writes the balances and the four consumable counters, read through the wallet, as whole
    // numbers. The counters' first read stores their starting stock.
    void UpdateGameEconomy();
};
