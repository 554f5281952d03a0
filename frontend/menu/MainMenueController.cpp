#include "frontend/menu/MainMenueController.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/ui/graphics.h"

ENGINE_METHODS(MainMenueController, UpdateGameEconomy)
ENGINE_FIELDS(MainMenueController, coinsTxt, cashTxt, medicsTxt, grenadesTxt, laucherStreaksTxt, gunnerStreaksTxt)

void MainMenueController::UpdateGameEconomy() {
    const PlayerWallet* wallet = playerWallet.get();
    if (!wallet) {
        engine::logError("MainMenueController has no wallet; the top bar is not updated");
        return;
    }
    auto show = [](const engine::Ref<engine::Text>& label, int value) {
        if (engine::Text* text = label.get()) text->text = std::to_string(value);
    };
    show(cashTxt, wallet->GetDiamonds());
    show(coinsTxt, wallet->GetCoins());
    show(medicsTxt, wallet->GetMedics());
    show(grenadesTxt, wallet->GetGrenades());
    show(laucherStreaksTxt, wallet->GetLauncherStreak());
    show(gunnerStreaksTxt, wallet->GetGunnerStreak());
}
