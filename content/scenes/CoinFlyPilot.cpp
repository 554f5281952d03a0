// A developer's run of the coin-fly on the player scene's HUD: two rewards fly to the gold
// counter, the wallet is credited coin by coin, and the consumable counters are read through the
// wallet at the end.
#include <string>

#include "engine/core/app.h"
#include "engine/core/autopilot.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/data/prefs.h"
#include "engine/math/vector3.h"
#include "engine/render/screen.h"
#include "engine/ui/graphics.h"
#include "frontend/profile/PlayerWallet.h"
#include "services/util/CoinsManager.h"

namespace {

void coinFlyPilotSay(const std::string& text) { engine::logInfo("[CoinFly] " + text); }

class CoinFlyPilot : public engine::Autopilot {
public:
    void frameStart() override {
        CoinsManager* coins = CoinsManager::instance.get();
        if (!coins) return;
        if (!wallet) wallet = coins->playerWallet;
        const float now = engine::unscaledTime();
        const engine::Vector3 centre{engine::Screen::width() * 0.5f, engine::Screen::height() * 0.5f, 0.0f};
        if (step == 0 && now >= 1.0f) {
            coins->AddCoins(centre, 5, 50);
            ++step;
        } else if (step == 1 && now >= 3.0f) {
            coins->AddCoins(centre, 8, 103);
            ++step;
        } else if (step == 2 && now >= 5.0f) {
            ++step;
            reportCounters();
            engine::App::quit();
        }
    }

    // Coins that landed during the frame: the counter and the wallet agree once they are in.
    void frameEnd() override {
        CoinsManager* coins = CoinsManager::instance.get();
        if (!coins || !wallet || coins->Coins() == landed) return;
        landed = coins->Coins();
        const engine::Text* counter = coins->currentGoldTxt.get();
        coinFlyPilotSay("counter " + (counter ? counter->text : std::string("(none)")) + " wallet " +
            std::to_string(wallet->GetCoins()));
    }

private:
    void reportCounters() {
        if (!wallet) return;
        struct Counter { const char* key; int (PlayerWallet::*get)() const; };
        for (const Counter& c : {Counter{"medics", &PlayerWallet::GetMedics},
                                 Counter{"grenades", &PlayerWallet::GetGrenades},
                                 Counter{"gunnerstreak", &PlayerWallet::GetGunnerStreak},
                                 Counter{"launcherstreak", &PlayerWallet::GetLauncherStreak}}) {
            const int read = (wallet.get()->*c.get)();
            coinFlyPilotSay(std::string(c.key) + " " + std::to_string(read) + " stored " +
                std::to_string(engine::Prefs::getInt(c.key, 0)));
        }
    }

    engine::AssetRef<PlayerWallet> wallet;   // the one the coin-fly credits
    int step = 0;
    int landed = 0;
};

}  // namespace

ENGINE_AUTOPILOT(CoinFly, CoinFlyPilot,
                 "PlayerCoreTest: flies two rewards into the wallet and reads the counters")
