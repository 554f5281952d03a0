#include "frontend/menu/MainMenueController.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/data/prefs.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"

namespace {

using engine::Prefs;

// A menu hub with its six top-bar texts, each showing "-" until written.
struct TopBar {
    engine::test::World world;
    engine::Ref<MainMenueController> menu;
    std::array<engine::Ref<engine::Text>, 6> texts;   // coins, cash, medics, grenades, launcher, gunner

    TopBar() {
        menu = world.spawn<MainMenueController>("MainMenue");
        menu->playerWallet = engine::AssetRef<PlayerWallet>::load("PlayerWallet");
        for (size_t i = 0; i < texts.size(); ++i) {
            texts[i] = world.spawnObject("TopBarText")->add<engine::Text>();
            texts[i]->text = "-";
        }
        menu->coinsTxt = texts[0];
        menu->cashTxt = texts[1];
        menu->medicsTxt = texts[2];
        menu->grenadesTxt = texts[3];
        menu->laucherStreaksTxt = texts[4];
        menu->gunnerStreaksTxt = texts[5];
    }
    std::array<std::string, 6> shown() const {
        std::array<std::string, 6> out;
        for (size_t i = 0; i < texts.size(); ++i) out[i] = texts[i]->text;
        return out;
    }
};

using Shown = std::array<std::string, 6>;

}  // namespace

TEST(MainMenueController, IsTheInstanceOnceAwake) {
    TopBar bar;
    EXPECT_EQ(MainMenueController::instance, bar.menu);
}

TEST(MainMenueController, TopBarShowsTheWallet) {
    {
        SCOPED_TRACE("fresh install");
        TopBar bar;
        bar.menu->UpdateGameEconomy();
        EXPECT_EQ(bar.shown(), (Shown{"0", "0", "2", "2", "2", "2"}));
        for (const char* key : {"medics", "grenades", "gunnerstreak", "launcherstreak"})
            EXPECT_EQ(Prefs::getInt(key, -1), 2) << key;
        EXPECT_FALSE(Prefs::hasKey("Coins"));
        EXPECT_FALSE(Prefs::hasKey("Diamonds"));
    }
    {
        SCOPED_TRACE("stored values, a counter below zero");
        TopBar bar;
        Prefs::setInt("Coins", 1250);
        Prefs::setInt("Diamonds", 7);
        Prefs::setInt("medics", -1);
        Prefs::setInt("grenades", 3);
        Prefs::setInt("launcherstreak", 4);
        Prefs::setInt("gunnerstreak", 5);
        bar.menu->UpdateGameEconomy();
        EXPECT_EQ(bar.shown(), (Shown{"1250", "7", "-1", "3", "4", "5"}));
    }
    {
        SCOPED_TRACE("an unset text is skipped");
        TopBar bar;
        bar.menu->grenadesTxt = {};
        Prefs::setInt("Coins", 9);
        bar.menu->UpdateGameEconomy();
        EXPECT_EQ(bar.shown(), (Shown{"9", "0", "2", "-", "2", "2"}));
    }
}

TEST(MainMenueController, WithoutAWalletLogsOnceAndLeavesTheTexts) {
    TopBar bar;
    bar.menu->playerWallet = {};
    Prefs::setInt("Coins", 9);
    engine::LogCapture log;
    bar.menu->UpdateGameEconomy();
    EXPECT_EQ(log.count(engine::LogLevel::Error), 1);
    EXPECT_EQ(bar.shown(), (Shown{"-", "-", "-", "-", "-", "-"}));
    EXPECT_FALSE(Prefs::hasKey("medics"));
}
