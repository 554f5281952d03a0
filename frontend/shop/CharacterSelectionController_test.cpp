/*
 * Drives the character screen, its skin buttons and the separate body component against small
 * asset files written for each test. A rig wires the controller to three skins and stays closed
 * until open(), so a test can set prefs, ownership or the screen chain first. Taps go through the
 * button's own click event and so cover the whole path from button to controller and back. Results
 * are read from the prefs, from active flags and from texts.
 */
#include "frontend/shop/CharacterSelectionController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/enum_names.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/data/prefs.h"
#include "engine/testing/temp_content.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "frontend/menu/MenueScreen.h"
#include "frontend/menu/MenueScreensController.h"
#include "frontend/profile/PlayerWallet.h"
#include "frontend/profile/RanksProfiles.h"
#include "frontend/shop/Character3dGM.h"
#include "frontend/shop/CharacterSelectionBtn.h"
#include "frontend/shop/GetFreeGun.h"
#include "frontend/shop/SkinsAssetFile.h"
#include "modes/botmatch/testing/bot_match_content.h"

namespace skins_screen_test {

using engine::Prefs;
using T = MenueScreenType;

// A default skin, one for anybody (two videos) and one behind rank index 4.
class SkinsScreen : public engine::test::TempContentRoot {
protected:
    void SetUp() override {
        // The base set-up comes first, since the files below are written under its content root.
        TempContentRoot::SetUp();
        // The file name is the asset's name and begins its stored keys, as in "BasicCharacter
        // Selection-Equipped". The display name is separate: Basic shows as "Rookie", Gated as
        // "Ghost".
        write("data/SkinsAssetFile/Basic.json", skinJson("Rookie", true, 0, 0));
        write("data/SkinsAssetFile/Elite.json", skinJson("Elite", false, 0, 2));
        write("data/SkinsAssetFile/Gated.json", skinJson("Ghost", false, 4, 3));
        write("data/RanksProfiles/RanksProfiles.json", "{\"RankXpModels\": [], \"CurrenRank\": 0}");
        // Empty on purpose: tests give coins through the "Coins" pref, and the rank through
        // "PLAYER_RANK".
        write("data/PlayerWallet/PlayerWallet.json", "{}");
    }
    // Every skin has armour 50 and critical 25, which fill their bars to 0.5 and 0.25; the other
    // stats are left out.
    static std::string skinJson(const char* name, bool isDefault, int rank, int videos) {
        return std::string("{\"Name\": \"") + name + "\", \"IsDefault\": " + (isDefault ? "true" : "false") +
               ", \"MinRequiredRank\": " + std::to_string(rank) + ", \"watchVideos\": " + std::to_string(videos) +
               ", \"PlayerArmour\": 50, \"Critical\": 25}";
    }
};

engine::AssetRef<SkinsAssetFile> skin(const char* name) { return engine::AssetRef<SkinsAssetFile>::load(name); }

// Starts inactive, so a part found active later was shown by the controller.
engine::Ref<engine::SceneObject> hiddenPart(const char* name, engine::SceneObject& parent) {
    engine::Ref<engine::SceneObject> o = engine::SceneObject::create(name, parent);
    o->add<engine::UiRect>();
    o->setActive(false);
    return o;
}

struct ScreenRig {
    ScreenRig() {
        o = engine::SceneObject::create("CharacterScreen");
        o->add<engine::UiRect>();
        // Inactive before the controller is added, so onEnable first runs in open() with
        // everything wired.
        o->setActive(false);
        auto& c = o->add<CharacterSelectionController>();
        screen = c;
        c.PlayerWallet = engine::AssetRef<PlayerWallet>::load("PlayerWallet");
        c.RankProfile = engine::AssetRef<RanksProfiles>::load("RanksProfiles");
        c.notEnoughCoins = hiddenPart("NotEnoughCoins", *o);
        c.BuyWeaponButton = hiddenPart("Buy", *o);
        c.EquipButton = hiddenPart("Equip", *o);
        c.EquipButton->add<engine::UiGroup>();
        c.ContinueButton = hiddenPart("Continue", *o);
        c.VideoAddButton = hiddenPart("Video", *o);
        c.VideoAddButton->add<GetFreeGun>().UID = "CVIDEO";
        c.EquipTxt = engine::SceneObject::create("EquipTxt", *o)->add<engine::Text>();
        c.EquipTxt->object().add<engine::UiGroup>();
        c.PriceTxt = engine::SceneObject::create("Price", *o)->add<engine::Text>();
        c.RankMsg = hiddenPart("RankMsg", *o)->add<engine::Text>();
        // Only two of the five bars exist; the unset ones are skipped when the bars are filled.
        engine::Ref<engine::SceneObject> bars = engine::SceneObject::create("Stats", *o);
        auto& stats = bars->add<CharacterUpdateDetails>();
        stats.UpdateArmourBg = engine::SceneObject::create("Armour", *bars)->add<engine::Image>();
        stats.Critical = engine::SceneObject::create("Critical", *bars)->add<engine::Image>();
        // Prices rise with the index: Basic 0, Elite 500, Gated 1000.
        int price = 0;
        for (const char* name : {"Basic", "Elite", "Gated"}) {
            engine::Ref<engine::SceneObject> b = engine::SceneObject::create(name, *o);
            b->add<engine::UiRect>();
            b->add<engine::Image>();
            b->add<engine::Button>();
            auto& button = b->add<CharacterSelectionBtn>();
            button.AssetFile = skin(name);
            // Stands for the scene's work: the button draws its own copy of the name and does not
            // read the asset's.
            button.Name = skin(name)->Name;
            button.Price = price;
            price += 500;
            button.LockPng = engine::SceneObject::create("Badge", *b)->add<engine::Image>();
            button.ColorNameTxt = engine::SceneObject::create("Name", *b)->add<engine::Text>();
            // All three buttons share one set of bars, so the bars show the skin selected last.
            button.CharacterUpdateComponent = stats;
            c.CharacterSelectionBtns.push_back(button);
            // Models sit outside the screen object, each tied to its button by reference rather
            // than by index.
            engine::Ref<engine::SceneObject> model = engine::SceneObject::create(std::string("Model") + name);
            model->add<Character3DSelection>().CharacterSelectionBtn = button;
            c.Character3DSelection.push_back(*model->find<Character3DSelection>());
        }
        // Basic, the one skin marked as default in its file.
        c.DefaultCharacterSkin = c.CharacterSelectionBtns[0];
    }
    CharacterSelectionController* operator->() const { return screen.get(); }
    void open() const { o->setActive(true); }
    // A tap on a skin button, as a finger's click raises it.
    void tap(size_t i) const { screen->CharacterSelectionBtns[i]->object().find<engine::Button>()->onClick.raise(); }
    // Reads the object's own active flag; a missing part counts as hidden.
    static bool shown(const engine::Ref<engine::SceneObject>& x) { return x && x->activeSelf(); }
    bool modelShown(size_t i) const { return screen->Character3DSelection[i]->object().activeSelf(); }

    engine::Ref<engine::SceneObject> o;
    engine::Ref<CharacterSelectionController> screen;
};

// The screens are added before the router is activated, so it starts with its full list.
MenueScreensController& skinsRouter() {
    engine::Ref<engine::SceneObject> o = engine::SceneObject::create("Router");
    o->setActive(false);
    MenueScreensController& router = o->add<MenueScreensController>();
    for (T type : {T::MainGearScreen, T::CharacterSelection, T::MultiplayerMatchMakingScreen}) {
        engine::Ref<engine::SceneObject> s = hiddenPart(engine::enumName(type).c_str(), *o);
        MenueScreen& screen = s->add<MenueScreen>();
        screen.screenType = type;
        router.availableScreens.push_back(screen);
    }
    o->setActive(true);
    return router;
}


TEST_F(SkinsScreen, AFirstLaunchEquipsTheDefaultSkinAndSelectsIt) {
    engine::test::World world;
    ScreenRig screen;
    engine::LogCapture log;
    screen.open();
    EXPECT_EQ(Prefs::getInt("BasicCharacter Selection-Equipped"), 1);
    EXPECT_EQ(screen->CurrentSelectedCharacter, screen->CharacterSelectionBtns[0]);
    EXPECT_TRUE(screen.modelShown(0));
    EXPECT_FALSE(screen.modelShown(1) || screen.modelShown(2));
    // The default was equipped before it was selected, so the first draw already reads "EQUIPPED",
    // faded to half.
    EXPECT_EQ(screen->EquipTxt->text, "EQUIPPED");
    EXPECT_FLOAT_EQ(screen->EquipTxt->object().find<engine::UiGroup>()->alpha(), 0.5f);
    EXPECT_FALSE(ScreenRig::shown(screen->EquipButton) || ScreenRig::shown(screen->BuyWeaponButton));
    EXPECT_FALSE(ScreenRig::shown(screen->ContinueButton)) << "no chain";
    EXPECT_TRUE(log.contains("Update UI"));
    // Armour 50 out of 100.
    EXPECT_FLOAT_EQ(screen->CharacterSelectionBtns[0]->CharacterUpdateComponent->UpdateArmourBg->fillAmount(), 0.5f);
}

TEST_F(SkinsScreen, TheStoredEquippedSkinIsSelectedWhenTheScreenOpens) {
    engine::test::World world;
    skin("Elite")->SetUnLocked();
    skin("Elite")->SetEquipped(true);
    ScreenRig screen;
    screen.open();
    EXPECT_EQ(screen->CurrentSelectedCharacter, screen->CharacterSelectionBtns[1]);
    // Finding a stored skin ends the search, so the default is never equipped.
    EXPECT_EQ(Prefs::getInt("BasicCharacter Selection-Equipped"), 0);
    EXPECT_TRUE(screen.modelShown(1));
}

TEST_F(SkinsScreen, TheOffersFollowOwnershipAndTheRankGate) {
    struct Row {
        size_t skin;
        int rank;
        bool owned;
        bool buy, video, equip, rankMessage;
    };
    // Columns: skin index, stored rank, owned, then the expected buy, video, equip and rank
    // message. Gated needs rank 4, so rank 3 brings the message and rank 4 the offers.
    const Row rows[] = {
        {1, 0, false, true, true, false, false},
        {1, 0, true, false, false, true, false},
        {2, 3, false, false, false, false, true},
        {2, 4, false, true, true, false, false},
        {2, 0, true, false, false, false, false},   // owned but below the gate: no equip, no message
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.skin) + " at rank " + std::to_string(r.rank));
        engine::test::World world;
        Prefs::setInt("PLAYER_RANK", r.rank);
        ScreenRig screen;
        // Set before the screen opens, so that each row starts as a returning player would.
        if (r.owned) screen->CharacterSelectionBtns[r.skin]->AssetFile->SetUnLocked();
        screen.open();
        // Opening selects and equips Basic; the tap then moves the selection to a skin that is not
        // worn, which is why the text below is "EQUIP" in each row.
        screen.tap(r.skin);
        EXPECT_EQ(screen->CurrentSelectedCharacter, screen->CharacterSelectionBtns[r.skin]);
        EXPECT_TRUE(screen.modelShown(r.skin));
        EXPECT_EQ(ScreenRig::shown(screen->BuyWeaponButton), r.buy);
        EXPECT_EQ(ScreenRig::shown(screen->VideoAddButton), r.video);
        EXPECT_EQ(ScreenRig::shown(screen->EquipButton), r.equip);
        EXPECT_EQ(screen->RankMsg->object().activeSelf(), r.rankMessage);
        EXPECT_EQ(screen->EquipTxt->text, "EQUIP");
        if (r.rankMessage) {
            EXPECT_EQ(screen->RankMsg->text, "minimum <color=yellow>Rank 5</color> Required To Unlock this Character");
        }
        // Index 1 costs 500, index 2 costs 1000.
        EXPECT_EQ(screen->PriceTxt->text, std::to_string(500 * r.skin));
    }
}

TEST_F(SkinsScreen, TheVideoCounterFollowsTheSelectedSkin) {
    engine::test::World world;
    // One video already watched, stored under the asset name followed by the counter's UID.
    Prefs::setInt("EliteCVIDEO", 1);
    ScreenRig screen;
    screen.open();
    screen.tap(1);
    const GetFreeGun& counter = *screen->VideoAddButton->find<GetFreeGun>();
    EXPECT_EQ(counter.CharacterSkinFile.name(), "Elite");
    // The target of 2 comes from Elite's file, the 1 from the pref; both arrive because selecting
    // hands the asset to the counter and refreshes it.
    EXPECT_EQ(counter.adsCount, 2);
    EXPECT_EQ(counter.currentWatchedAdsCount, 1);
}

TEST_F(SkinsScreen, BuyingChargesThePriceOrShowsThePanelAndChangesNothing) {
    // One coin short, the exact price, and more than enough: 499 stays 499, 500 becomes 0 and 800
    // becomes 300.
    for (int coins : {499, 500, 800}) {
        SCOPED_TRACE(coins);
        // A new world for each amount keeps the unlock made with 500 coins out of the run with
        // 800.
        engine::test::World world;
        Prefs::setInt("Coins", coins);
        ScreenRig screen;
        screen.open();
        screen.tap(1);
        screen->BuySkin();
        const bool bought = coins >= 500;
        EXPECT_EQ(Prefs::getInt("Coins"), bought ? coins - 500 : coins);
        EXPECT_EQ(skin("Elite")->IsUnlocked(), bought);
        // The count of unlocked skins moves with the purchase and stays 0 when it is refused.
        EXPECT_EQ(Prefs::getInt("skins_unlocked"), bought ? 1 : 0);
        EXPECT_EQ(ScreenRig::shown(screen->notEnoughCoins), !bought);
        EXPECT_EQ(ScreenRig::shown(screen->EquipButton), bought);
        EXPECT_EQ(ScreenRig::shown(screen->BuyWeaponButton), !bought);
        EXPECT_EQ(Prefs::getInt("BasicCharacter Selection-Equipped"), 1) << "buying equips nothing";
    }
}

TEST_F(SkinsScreen, VideosUnlockTheSkinWithoutCoins) {
    engine::test::World world;
    Prefs::setInt("Coins", 1000);
    ScreenRig screen;
    screen.open();
    screen.tap(1);
    screen->BuySkinWithAdd();
    EXPECT_TRUE(skin("Elite")->IsUnlocked());
    // The purse would cover the price of 500, so an unchanged 1000 shows that this path takes
    // nothing.
    EXPECT_EQ(Prefs::getInt("Coins"), 1000);
    EXPECT_TRUE(ScreenRig::shown(screen->EquipButton));
}

TEST_F(SkinsScreen, EquippingClearsEveryOtherSkinAndRedrawsTheBadges) {
    engine::test::World world;
    skin("Elite")->SetUnLocked();
    skin("Gated")->SetEquipped(true);   // a stale flag from outside
    ScreenRig screen;
    // Opening finds Gated's flag and selects that skin, so the default is not equipped here; the
    // tap then moves to Elite.
    screen.open();
    screen.tap(1);
    screen->EquipCharacter();
    EXPECT_EQ(Prefs::getInt("EliteCharacter Selection-Equipped"), 1);
    EXPECT_EQ(Prefs::getInt("BasicCharacter Selection-Equipped"), 0);
    // Cleared because equipping writes the flag of each listed skin, not just that of the one worn
    // before.
    EXPECT_EQ(Prefs::getInt("GatedCharacter Selection-Equipped"), 0);
    EXPECT_EQ(screen->EquipTxt->text, "EQUIPPED");
    EXPECT_TRUE(screen->CharacterSelectionBtns[1]->LockPng->object().activeSelf()) << "the equipped mark";
    EXPECT_FALSE(screen->CharacterSelectionBtns[0]->LockPng->object().activeSelf()) << "owned, not worn";
    // With its flag cleared Gated is still not owned, so its badge stays visible.
    EXPECT_TRUE(screen->CharacterSelectionBtns[2]->LockPng->object().activeSelf()) << "the lock";
}

TEST_F(SkinsScreen, TheChainOpensTheNextScreenOnceThenContinueGoesBack) {
    engine::test::World world;
    MenueScreensController& router = skinsRouter();
    world.runFrames(2);
    // The character screen is opened first, so the router has a screen to return to at the end.
    router.OpenNewScreen(T::CharacterSelection);
    world.runFrames(2);
    skin("Elite")->SetUnLocked();
    ScreenRig screen;
    // Set before opening, because the continue button is drawn from this flag during the first
    // selection.
    screen->doOpenScreenOnEquip = true;
    screen->specialScreenToOpen = *router.GetScreen(T::MultiplayerMatchMakingScreen);
    screen.open();
    EXPECT_TRUE(ScreenRig::shown(screen->ContinueButton)) << "the worn skin can go on";
    screen.tap(1);
    // Equipping uses up the chain: it opens the match-making screen and clears the flag.
    screen->EquipCharacter();
    world.runFrames(2);
    EXPECT_EQ(bot_match_test::shownScreen(router), T::MultiplayerMatchMakingScreen);
    EXPECT_FALSE(screen->doOpenScreenOnEquip);
    // With the flag cleared the same call now takes the other branch and asks the router for the
    // last screen.
    screen->ContinueToNextScreen();
    world.runFrames(2);
    EXPECT_EQ(bot_match_test::shownScreen(router), T::CharacterSelection) << "back";
}

TEST_F(SkinsScreen, RenamingTheAssetForgetsItsOwnership) {
    engine::test::World world;
    skin("Elite")->SetUnLocked();
    // Same content and display name under a new file name: ownership is stored by asset name, so
    // the copy starts locked.
    write("data/SkinsAssetFile/EliteRenamed.json", skinJson("Elite", false, 0, 2));
    EXPECT_TRUE(skin("Elite")->IsUnlocked());
    EXPECT_FALSE(skin("EliteRenamed")->IsUnlocked());
}

TEST_F(SkinsScreen, TheBodyIsTheEquippedSkinsAndADefaultOnAFirstLaunch) {
    for (bool equippedBefore : {false, true}) {
        SCOPED_TRACE(equippedBefore);
        engine::test::World world;
        // Equipped without being unlocked: the body component looks at the equip flag alone.
        if (equippedBefore) skin("Elite")->SetEquipped(true);
        engine::Ref<engine::SceneObject> o = engine::SceneObject::create("Body");
        // Kept inactive until the skins and the default are set, because the choice is made on
        // enable.
        o->setActive(false);
        auto& bodies = o->add<Character3dGM>();
        bodies.DefaultSkin = skin("Basic");
        for (const char* name : {"Basic", "Elite"})
            bodies.AllCharacterSkins.push_back({skin(name), engine::SceneObject::create(name, *o)});
        o->setActive(true);
        EXPECT_EQ(bodies.AllCharacterSkins[0].SkinObject->activeSelf(), !equippedBefore);
        EXPECT_EQ(bodies.AllCharacterSkins[1].SkinObject->activeSelf(), equippedBefore);
        // On a first launch the default is really equipped, not just shown; with Elite worn it is
        // left alone.
        EXPECT_EQ(skin("Basic")->IsEquipped(), !equippedBefore);
    }
}

}  // namespace skins_screen_test
