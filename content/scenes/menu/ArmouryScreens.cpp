// The weapon and character screens of the main menu and the main screen's showroom (see
// armoury_menu.h). The showroom models stand in the world before the menu's camera; each screen
// shows its own showroom while it is open.
#include <string>
#include <vector>

#include "content/scenes/greybox.h"
#include "content/scenes/menu/armoury_menu.h"
#include "content/scenes/menu/menu_kit.h"
#include "content/templates/ui_build.h"
#include "engine/core/enum_names.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/assets.h"
#include "engine/math/color.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "frontend/menu/MenueScreen.h"
#include "frontend/menu/MenueScreensController.h"
#include "frontend/profile/PlayerWallet.h"
#include "frontend/profile/RanksProfiles.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "frontend/selection/MultiplayerMapComponent.h"
#include "frontend/selection/MultiplayerModeComponent.h"
#include "frontend/selection/RandomMapSelector.h"
#include "frontend/shop/Character3dGM.h"
#include "frontend/shop/CharacterSelectionBtn.h"
#include "frontend/shop/CharacterSelectionController.h"
#include "frontend/shop/CustomGunsDetail.h"
#include "frontend/shop/GetFreeGun.h"
#include "frontend/shop/GunComponentUI.h"
#include "frontend/shop/GunUpdateComponentUI.h"
#include "frontend/shop/GunsSelectionController.h"
#include "frontend/shop/SkinsAssetFile.h"
#include "frontend/shop/Weapon3dGM.h"
#include "services/ads/AdsHandler.h"

// Watch has to be listed here because videoButton binds the tap to it by name.
ENGINE_METHODS(RewardedVideoButton, Watch)

void RewardedVideoButton::Watch() {
    // Passes the counter along with its VideoWatched method, so the count is left to the reward
    // and does not change on the tap itself. With no counter set, the tap does nothing.
    if (GetFreeGun* c = counter.get()) AdsHandler::ShowRewardedThenGrant("RewardedVideoButton", *c, &GetFreeGun::VideoWatched);
}

namespace armoury_menu {

namespace {

using content_ui::label;
using content_ui::widget;

// The weapon pages and which weapons they hold, in list order.
struct ArmouryGun {
    // The name the asset is loaded by. An entry whose asset doesn't load is skipped by the screen
    // and by the showroom.
    const char* asset;
    // Index into armouryPages, the category panels and the per-page button counts, so it must be 0
    // or 1. A third page needs a new caption, a higher bound in the tab loop and a larger onPage
    // array in weaponScreen.
    int page;
    engine::Vector3 size;   // the showroom model's box
};
// The order matters twice: buttons go down their page in this order, and the first entry is the
// main showroom's default weapon.
const ArmouryGun armouryGuns[] = {
    {"M1911", 1, {0.25f, 0.18f, 0.05f}},  {"AK47", 0, {0.9f, 0.22f, 0.06f}}, {"Mp5_1", 0, {0.6f, 0.2f, 0.06f}},
    {"FamasF1", 0, {0.75f, 0.24f, 0.06f}}, {"Barret_1", 0, {1.3f, 0.2f, 0.07f}},
};
const char* const armouryPages[] = {"Primary", "Sidearms"};

struct ArmourySkin {
    const char* asset;
    int price;
    engine::Color colour;
};
// The first skin here that loads becomes the default, both on the character screen and in the main
// showroom. The price is set in this table, while the name, the icon and the default flag come
// from the asset.
const ArmourySkin armourySkins[] = {
    {"DesertRanger", 0, {0.75f, 0.62f, 0.4f, 1.0f}},
    {"UrbanCommando", 1200, {0.35f, 0.38f, 0.42f, 1.0f}},
    {"NightStalker", 3000, {0.12f, 0.12f, 0.18f, 1.0f}},
};

const engine::Color armouryPanel{0.05f, 0.06f, 0.09f, 0.95f};
const engine::Color armouryGood{0.2f, 0.55f, 0.25f, 1.0f};
// The showrooms share this spot, and the menu camera looks at it. Their models would stand inside
// one another if two showrooms were active together, which is why each follows its own screen.
const engine::Vector3 showroomSpot{0.0f, 1.0f, 0.0f};

engine::Ref<engine::SceneObject> armouryPanelObject(engine::SceneObject& parent, const char* name, engine::Vector2 pos,
                                                    engine::Vector2 size, const std::string& text) {
    engine::Ref<engine::SceneObject> o = widget(parent, name, pos, size);
    o->add<engine::Image>().color = armouryPanel;
    // The text sits 30 above the middle to leave room for a button below, and is 40 narrower than
    // the panel: a width of 760 leaves 720 for the text.
    label(*o, "Text", {0.0f, 30.0f}, {size.x - 40.0f, 80.0f}, 34, text);
    return o;
}

// A hidden panel with a line and a close button.
engine::Ref<engine::SceneObject> closablePanel(engine::SceneObject& parent, const char* name, const std::string& text) {
    engine::Ref<engine::SceneObject> o = armouryPanelObject(parent, name, {0.0f, 0.0f}, {760.0f, 320.0f}, text);
    // The button switches off the panel it sits on, so closing needs no controller. A controller
    // opens the panel again through the reference returned here.
    menu_kit::menuButton(*o, "Close", {0.0f, -90.0f}, {240.0f, 90.0f}, "OK").onClick.bind(*o, "setActive", engine::Value(false));
    o->setActive(false);
    return o;
}

// A bar: its back, and the two fills the row scales (the next star's behind the current one).
engine::Ref<engine::SceneObject> barFill(engine::SceneObject& row, const char* name, engine::Vector2 pos, engine::Vector2 size,
                                         engine::Color colour) {
    engine::Ref<engine::SceneObject> fill = widget(row, name, pos, size);
    auto& image = fill->add<engine::Image>();
    image.color = colour;
    // Keeps the bar from taking taps meant for what lies under it.
    image.catchesPointer = false;
    return fill;
}

// Builds one stat line and registers it with the weapon screen. The row object takes its name from
// the enum value, while the caption is free text. The component gets the shared menu stats and its
// stat type, then the two bars and two labels it is to fill in.
void statRow(engine::SceneObject& parent, GunsSelectionController& screen, UpdateComponentType type, const char* caption,
             float y) {
    engine::Ref<engine::SceneObject> row = widget(parent, engine::enumName(type), {0.0f, y}, {640.0f, 60.0f});
    label(*row, "Caption", {-230.0f, 0.0f}, {180.0f, 50.0f}, 28, caption);
    auto& back = widget(*row, "Back", {40.0f, 0.0f}, {300.0f, 24.0f})->add<engine::Image>();
    back.color = {0.2f, 0.2f, 0.25f, 1.0f};
    back.catchesPointer = false;
    auto& stats = row->add<GunUpdateComponentUI>();
    stats.menueStats = MenueSelectionStats::Shared();
    stats.gunComponenType = type;
    // "Next" is made before "Now" at the same place and size, because later siblings are drawn on
    // top. In the other order the green bar for the next star would cover the amber one for the
    // current value.
    stats.currentMaxCapacityBar = barFill(*row, "Next", {40.0f, 0.0f}, {300.0f, 24.0f}, {0.3f, 0.8f, 0.3f, 1.0f});
    stats.currentCapacitybar = barFill(*row, "Now", {40.0f, 0.0f}, {300.0f, 24.0f}, {0.9f, 0.7f, 0.2f, 1.0f});
    stats.currentValue = label(*row, "Value", {250.0f, 0.0f}, {150.0f, 50.0f}, 26, "");
    stats.availableUpdate = label(*row, "Upgrade", {350.0f, 0.0f}, {90.0f, 50.0f}, 26, "");
    screen.updateableComponents.push_back(stats);
}

// The world objects a screen shows while it is open.
engine::Ref<engine::SceneObject> showroom(const char* name, MenueScreen& screen) {
    // Creates the root outside the screen's own objects, so opening or closing the screen doesn't
    // reach it by itself. The two bindings below carry the screen's enable and disable events over
    // to it.
    engine::Ref<engine::SceneObject> root = engine::SceneObject::create(name);
    root->transform().setPosition(showroomSpot);
    // Starts hidden, so that nothing stands before the camera until the owning screen is enabled.
    root->setActive(false);
    screen.onEnableEvents.bind(*root, "setActive", engine::Value(true));
    screen.onDisableEvents.bind(*root, "setActive", engine::Value(false));
    return root;
}

engine::Ref<engine::SceneObject> gunModel(engine::SceneObject& room, const ArmouryGun& gun) {
    engine::Ref<engine::SceneObject> model = engine::SceneObject::create(gun.asset, room);
    greybox::look(*model, "Box", gun.size, "ShowroomGun", {0.22f, 0.22f, 0.24f, 1.0f});
    // The grip moves back with the length of the weapon, by 0.3 of its X size: the AK47 at 0.9
    // gets -0.27, the M1911 at 0.25 gets -0.075. Its own size stays the same for all weapons.
    greybox::look(*model, "Box", {0.06f, 0.16f, 0.05f}, "ShowroomGrip", {0.35f, 0.25f, 0.15f, 1.0f},
                  {-gun.size.x * 0.3f, -0.15f, 0.0f});
    return model;
}

engine::Ref<engine::SceneObject> skinModel(engine::SceneObject& room, const std::string& name, engine::Color colour) {
    engine::Ref<engine::SceneObject> body = engine::SceneObject::create(name, room);
    // The material name includes the object's name, so that skins of different colours don't share
    // one material name. The head below has the same colour on every body and can use a common
    // one.
    const std::string material = "Skin" + name;
    greybox::look(*body, "Capsule", {0.5f, 0.9f, 0.5f}, material.c_str(), colour);
    greybox::look(*body, "Sphere", {0.28f, 0.28f, 0.28f}, "SkinHead", {0.85f, 0.7f, 0.55f, 1.0f}, {0.0f, 1.05f, 0.0f});
    return body;
}

// A video counter button: "<watched>/<needed>" and a tap that asks for a video.
GetFreeGun& videoButton(engine::SceneObject& parent, const std::string& name, engine::Vector2 pos, const char* uid) {
    // The button's own caption stays empty, because the text is split into three labels: a fixed
    // word and two numbers that the counter can change separately.
    engine::Button& button = menu_kit::menuButton(parent, name, pos, {300.0f, 90.0f}, "");
    engine::SceneObject& o = button.object();
    GetFreeGun& counter = o.add<GetFreeGun>();
    counter.UID = uid;
    label(o, "Caption", {-50.0f, 0.0f}, {160.0f, 80.0f}, 30, "Video");
    counter.currentWatchedAdsCountTxt = label(o, "Watched", {60.0f, 0.0f}, {50.0f, 80.0f}, 30, "0");
    counter.adsCountTxt = label(o, "Needed", {105.0f, 0.0f}, {60.0f, 80.0f}, 30, "/0");
    auto& watch = o.add<RewardedVideoButton>();
    // The tap component needs its counter before the first tap, as an empty one makes Watch() do
    // nothing.
    watch.counter = counter;
    button.onClick.bind(watch, "Watch");
    return counter;
}

void backButton(engine::SceneObject& screen, MenueScreensController& router) {
    menu_kit::menuButton(screen, "Back", {-820.0f, 380.0f}, {180.0f, 80.0f}, "Back").onClick.bind(router, "OpenLastScreen");
}

// Builds the weapon screen from the outside in: the controller and its assets first, then pages,
// details and buttons, and last the weapons. The weapon loop relies on that order, because it
// places its buttons on category panels that must already be in the list. The controller gets a
// reference to each part it has to update, and the buttons call it back by method name.
engine::Ref<GunsSelectionController> weaponScreen(engine::SceneObject& screensRoot, MenueScreensController& router) {
    MenueScreen& screen = menu_kit::screen(screensRoot, router, MenueScreenType::WeaponSelectionScreen);
    engine::SceneObject& o = screen.object();
    auto& weapons = o.add<GunsSelectionController>();
    weapons.menueStats = MenueSelectionStats::Shared();
    weapons.playerWallet = engine::AssetRef<PlayerWallet>::load("PlayerWallet");
    weapons.RankPrifileInfo = engine::AssetRef<RanksProfiles>::load("RanksProfiles");
    label(o, "Title", {0.0f, 400.0f}, {900.0f, 90.0f}, 60, "Weapons");

    // Tabs and pages on the left
    engine::Ref<engine::SceneObject> tabs = widget(o, "Tabs", {-560.0f, 290.0f}, {600.0f, 80.0f});
    weapons.categorySelectedSprite = "TabSelected";
    weapons.categoryDefaultSprite = "TabDefault";
    // The page number ties three things together: the argument sent to OpenCategoryPanel, the
    // position in categoryButtons and the position in categoryPanels. The tabs stand at x -150 and
    // 150.
    for (int page = 0; page < 2; ++page) {
        engine::Button& tab = menu_kit::menuButton(*tabs, armouryPages[page], {-150.0f + 300.0f * page, 0.0f}, {280.0f, 70.0f},
                                                   armouryPages[page]);
        tab.onClick.bind(weapons, "OpenCategoryPanel", engine::Value(page));
        weapons.categoryButtons.push_back(*tab.object().find<engine::Image>());
        engine::Ref<engine::SceneObject> panel = widget(o, armouryPages[page], {-560.0f, -40.0f}, {600.0f, 560.0f});
        panel->add<engine::Image>().color = armouryPanel;
        weapons.categoryPanels.push_back(panel);
    }

    // The weapon's name, price, rank notice, rows and stars in the middle and right
    weapons.weaponNameTxt = label(o, "WeaponName", {250.0f, 300.0f}, {600.0f, 70.0f}, 48, "");
    weapons.weaponPrice = label(o, "Price", {250.0f, 240.0f}, {400.0f, 50.0f}, 34, "");
    engine::Ref<engine::SceneObject> notice = armouryPanelObject(o, "RankNotice", {250.0f, -300.0f}, {760.0f, 90.0f}, "");
    // Takes the text that armouryPanelObject put inside the notice, so the controller can write
    // the rank message without knowing how the panel is built.
    weapons.RankTxt = *notice->findInChildren<engine::Text>(true);
    notice->setActive(false);
    engine::Ref<engine::SceneObject> rows = widget(o, "Stats", {250.0f, 80.0f}, {640.0f, 300.0f});
    statRow(*rows, weapons, UpdateComponentType::Damage, "Damage", 105.0f);
    statRow(*rows, weapons, UpdateComponentType::BulletsPerClip, "Clip", 35.0f);
    statRow(*rows, weapons, UpdateComponentType::Stability, "Stability", -35.0f);
    statRow(*rows, weapons, UpdateComponentType::Zoom, "Zoom", -105.0f);
    engine::Ref<engine::SceneObject> stars = widget(o, "Stars", {250.0f, -110.0f}, {300.0f, 70.0f});
    // Stars are added from left to right, at x -90, 0 and 90, so index 0 in GunStars is the
    // leftmost. They start hidden, and the controller holds the references to show them.
    for (int i = 0; i < 3; ++i) {
        engine::Ref<engine::SceneObject> star = widget(*stars, "Star" + std::to_string(i + 1), {-90.0f + 90.0f * i, 0.0f}, {60.0f, 60.0f});
        auto& image = star->add<engine::Image>();
        image.sprite = "StarFull";
        image.color = {1.0f, 0.85f, 0.2f, 1.0f};
        star->setActive(false);
        weapons.GunStars.push_back(star);
    }

    // Buy, equip and the two star upgrades
    engine::Button& buy = menu_kit::menuButton(o, "Buy", {50.0f, -200.0f}, {300.0f, 90.0f}, "Buy");
    buy.onClick.bind(weapons, "BuyWeapon");
    weapons.buyWeaponButton = buy.object();
    engine::Button& equip = menu_kit::menuButton(o, "Equip", {450.0f, -200.0f}, {300.0f, 90.0f}, "Equip");
    equip.object().find<engine::Image>()->color = armouryGood;
    equip.onClick.bind(weapons, "EquipWeapon");
    weapons.equipButton = equip.object();
    engine::Button& upgrade = menu_kit::menuButton(o, "UpgradeCoins", {650.0f, -110.0f}, {260.0f, 80.0f}, "");
    label(upgrade.object(), "What", {-50.0f, 0.0f}, {150.0f, 70.0f}, 28, "Star");
    weapons.starUpdatePriceTag = label(upgrade.object(), "PriceTag", {70.0f, 0.0f}, {110.0f, 70.0f}, 28, "");
    upgrade.onClick.bind(weapons, "OnUpgradeStarClicked");
    weapons.updateButton = upgrade.object();
    engine::Button& upgradeDiamonds = menu_kit::menuButton(o, "UpgradeDiamonds", {650.0f, -20.0f}, {260.0f, 80.0f}, "");
    label(upgradeDiamonds.object(), "What", {-50.0f, 0.0f}, {150.0f, 70.0f}, 28, "Star");
    weapons.starUpdateDiamondPriceTag = label(upgradeDiamonds.object(), "PriceTag", {70.0f, 0.0f}, {110.0f, 70.0f}, 28, "");
    upgradeDiamonds.onClick.bind(weapons, "OnUpgradeStarWithDiamondsClicked");
    weapons.updateButtonDiamond = upgradeDiamonds.object();

    // The weapons: a button on its page, a model in the showroom and a video button each
    engine::Ref<engine::SceneObject> room = showroom("WeaponShowroom", screen);
    // Counts the buttons placed on each page so far. The second page starts again from the top,
    // whatever the order of the table.
    int onPage[2] = {0, 0};
    for (const ArmouryGun& gun : armouryGuns) {
        auto asset = engine::AssetRef<CustomGunsDetail>::load(gun.asset);
        // Skipping before the count goes up leaves no gap in the page for an asset that didn't
        // load.
        if (!asset) continue;
        const std::string name = engine::enumName(asset->weaponName);
        engine::SceneObject& page = *weapons.categoryPanels[gun.page];
        // Each button goes 110 below the last one on its page. With all assets loaded, the four
        // primary weapons stand at y 220, 110, 0 and -110, and the one sidearm at 220 on its own
        // page.
        engine::Button& b = menu_kit::menuButton(page, name + "-Btn", {0.0f, 220.0f - 110.0f * onPage[gun.page]++},
                                                 {520.0f, 96.0f}, "");
        // The button is switched off while its component is added and filled, and on again at the
        // end. What the component does on becoming active then finds its asset, controller and
        // labels in place.
        b.object().setActive(false);
        auto& button = b.object().add<GunComponentUI>();
        button.gunFile = asset;
        button.gunSelectionController = weapons;
        button.unlockedImage = "GunButton";
        button.SelectedImage = "GunButtonSelected";
        button.doChangeColor = true;
        button.selectioColor = {0.3f, 0.45f, 0.7f, 1.0f};
        button.defaultColor = menu_kit::buttonColour;
        button.WeaponImg = widget(b.object(), "WeaponImg", {-190.0f, 0.0f}, {110.0f, 70.0f})->add<engine::Image>();
        button.WeaponImg->sprite = asset->WeaponSprite;
        button.WeaponImg->catchesPointer = false;
        button.gunNameTxt = label(b.object(), "Name", {20.0f, 0.0f}, {260.0f, 70.0f}, 32, name);
        button.LevelTxt = label(b.object(), "Level", {200.0f, 0.0f}, {120.0f, 70.0f}, 26, "");
        weapons.gunUIcomponents.push_back(button);
        b.object().setActive(true);

        engine::Ref<engine::SceneObject> model = gunModel(*room, gun);
        auto& shown = model->add<GunComponent3D>();
        shown.gunFile = asset;
        // The weapons' video buttons share one spot on the screen and start hidden. Each is
        // reached through its own model's freeRewardButton, so the choice of weapon can decide
        // which one shows.
        GetFreeGun& video = videoButton(o, name + " watchVideo-New", {250.0f, -390.0f}, "WVIDEO");
        video.customGunDetail = asset;
        video.onCountComplete.bind(weapons, "BuyWeaponFree");
        video.object().setActive(false);
        shown.freeRewardButton = video;
        // The 3D entry and the list button are registered in the same pass and refer to the same
        // asset, which keeps weaponsList and gunUIcomponents in the same order.
        weapons.weaponsList.push_back(shown);
    }

    // Shortages and the gold offer
    engine::Ref<engine::SceneObject> message = widget(o, "NotEnoughGoldMsg", {250.0f, 150.0f}, {600.0f, 70.0f});
    weapons.notEnoughGoldMsg = message->add<engine::UiGroup>();
    // This message is hidden by its alpha and stays active, unlike the panels below. Since it
    // remains in place while invisible, it must not block the pointer, or it would swallow taps in
    // the middle of the screen.
    weapons.notEnoughGoldMsg->setAlpha(0.0f);
    weapons.notEnoughGoldMsg->blocksPointer = false;
    label(*message, "Text", {0.0f, 0.0f}, {600.0f, 70.0f}, 36, "Not enough coins");
    weapons.notEnoughtGold = closablePanel(o, "NotEnoughGold", "Not enough coins");
    weapons.notEnoughCash = closablePanel(o, "NotEnoughCash", "Not enough diamonds");
    weapons.NotEnoughCaashPanel = closablePanel(o, "NotEnoughDiamonds", "Not enough diamonds for the star");
    engine::Ref<engine::SceneObject> offer = armouryPanelObject(o, "GoldOffer", {0.0f, 0.0f}, {900.0f, 420.0f}, "Coin packs wait in the shop");
    // Closing goes through the controller, not straight to setActive as in closablePanel, so
    // OffGoldOffer must be the one to hide the offer.
    menu_kit::menuButton(*offer, "Close", {0.0f, -130.0f}, {240.0f, 90.0f}, "Later").onClick.bind(weapons, "OffGoldOffer");
    offer->setActive(false);
    weapons.GoldInappPanel = offer;
    backButton(o, router);
    return weapons;
}

// Builds the character screen in the order its parts depend on each other: the stat bars come
// before the skins, since every skin button holds a reference to the same bar component. The
// buttons and their models are then linked in both the controller's lists, and the purchase
// controls come last.
engine::Ref<CharacterSelectionController> characterScreen(engine::SceneObject& screensRoot, MenueScreensController& router) {
    MenueScreen& screen = menu_kit::screen(screensRoot, router, MenueScreenType::CharacterSelection);
    engine::SceneObject& o = screen.object();
    auto& characters = o.add<CharacterSelectionController>();
    characters.PlayerWallet = engine::AssetRef<PlayerWallet>::load("PlayerWallet");
    characters.RankProfile = engine::AssetRef<RanksProfiles>::load("RanksProfiles");
    label(o, "Title", {0.0f, 400.0f}, {900.0f, 90.0f}, 60, "Characters");

    // The stat bars
    engine::Ref<engine::SceneObject> statsObject = widget(o, "Stats", {500.0f, 120.0f}, {560.0f, 300.0f});
    auto& stats = statsObject->add<CharacterUpdateDetails>();
    // Pairs each caption with the member of CharacterUpdateDetails that is to hold its bar, so one
    // loop can build all five. A new bar needs only one more entry and room below the last.
    const struct {
        const char* caption;
        engine::Ref<engine::Image> CharacterUpdateDetails::*bar;
    } bars[] = {{"Armour", &CharacterUpdateDetails::UpdateArmourBg}, {"Damage", &CharacterUpdateDetails::weaponDamage},
                {"Reload", &CharacterUpdateDetails::ReloadSpeed}, {"Accuracy", &CharacterUpdateDetails::Accuracy},
                {"Critical", &CharacterUpdateDetails::Critical}};
    // The bars go down in steps of 60: 120, 60, 0, -60 and -120, which just fits the 300-high box
    // around its centre.
    float y = 120.0f;
    for (const auto& b : bars) {
        label(*statsObject, std::string(b.caption) + "Caption", {-180.0f, y}, {180.0f, 50.0f}, 28, b.caption);
        auto& back = widget(*statsObject, std::string(b.caption) + "Back", {80.0f, y}, {300.0f, 24.0f})->add<engine::Image>();
        back.color = {0.2f, 0.2f, 0.25f, 1.0f};
        auto& fill = widget(*statsObject, b.caption, {80.0f, y}, {300.0f, 24.0f})->add<engine::Image>();
        fill.color = {0.3f, 0.7f, 0.9f, 1.0f};
        // These bars show their value by fill amount, from the left edge or the right as the image
        // defines it, and not by scaling as the weapon rows do. They start at 0, so they are empty
        // until a skin's values are written.
        fill.imageType = engine::ImageType::Filled;
        fill.fillMethod = engine::FillMethod::Horizontal;
        fill.setFillAmount(0.0f);
        // Stores the image in the member named by the table entry; for "Armour" this sets
        // stats.UpdateArmourBg.
        stats.*b.bar = fill;
        y -= 60.0f;
    }

    // The skins: a button each and its model
    engine::Ref<engine::SceneObject> list = widget(o, "Skins", {-560.0f, 0.0f}, {600.0f, 560.0f});
    list->add<engine::Image>().color = armouryPanel;
    engine::Ref<engine::SceneObject> room = showroom("CharacterShowroom", screen);
    float row = 180.0f;
    for (const ArmourySkin& entry : armourySkins) {
        auto skin = engine::AssetRef<SkinsAssetFile>::load(entry.asset);
        if (!skin) continue;
        engine::Button& b = menu_kit::menuButton(*list, "Character-Selection-Btn-" + skin->Name, {0.0f, row}, {520.0f, 110.0f}, "");
        // Moves on only for a skin that loaded, so the buttons stay evenly spaced: 180, 40 and
        // -100 for three skins.
        row -= 140.0f;
        // Off while it is being filled, for the same reason as the weapon buttons.
        b.object().setActive(false);
        auto& button = b.object().add<CharacterSelectionBtn>();
        button.AssetFile = skin;
        button.Name = skin->Name;
        button.IsDefault = skin->IsDefault;
        button.Price = entry.price;
        button.IconSprite = skin->RenderSprite;
        button.IconPng = widget(b.object(), "Icon", {-190.0f, 0.0f}, {90.0f, 90.0f})->add<engine::Image>();
        button.IconPng->catchesPointer = false;
        button.ColorNameTxt = label(b.object(), "Name", {20.0f, 0.0f}, {260.0f, 70.0f}, 32, "");
        button.LockPng = widget(b.object(), "Badge", {200.0f, 0.0f}, {60.0f, 60.0f})->add<engine::Image>();
        button.LockPng->catchesPointer = false;
        button.LockSprite = "LockBadge";
        button.UnlockSprite = "EquippedBadge";
        button.DeSelectColor = menu_kit::buttonColour;
        button.SelectionColor = {0.3f, 0.45f, 0.7f, 1.0f};
        button.CharacterUpdateComponent = stats;
        characters.CharacterSelectionBtns.push_back(button);
        // Only the first button made passes this test, so the default follows the table's order
        // and not the asset's IsDefault flag.
        if (!characters.DefaultCharacterSkin) characters.DefaultCharacterSkin = button;
        b.object().setActive(true);

        engine::Ref<engine::SceneObject> body = skinModel(*room, "Character-Selection-3D-" + skin->Name, entry.colour);
        // The model points back to its button, which lets the controller match a body to the
        // selected skin without comparing names.
        body->add<Character3DSelection>().CharacterSelectionBtn = button;
        characters.Character3DSelection.push_back(*body->find<Character3DSelection>());
    }

    // Buy, video, equip, continue and the rank message
    engine::Button& buy = menu_kit::menuButton(o, "Buy", {100.0f, -260.0f}, {300.0f, 90.0f}, "");
    label(buy.object(), "What", {-60.0f, 0.0f}, {150.0f, 80.0f}, 32, "Buy");
    characters.PriceTxt = label(buy.object(), "Price", {70.0f, 0.0f}, {120.0f, 80.0f}, 32, "");
    buy.onClick.bind(characters, "BuySkin");
    characters.BuyWeaponButton = buy.object();
    GetFreeGun& video = videoButton(o, "WatchVideo", {450.0f, -260.0f}, "CVIDEO");
    video.onCountComplete.bind(characters, "BuySkinWithAdd");
    characters.VideoAddButton = video.object();
    engine::Button& equip = menu_kit::menuButton(o, "Equip", {100.0f, -370.0f}, {300.0f, 90.0f}, "");
    equip.object().find<engine::Image>()->color = armouryGood;
    equip.object().add<engine::UiGroup>();
    characters.EquipTxt = label(equip.object(), "EquipTxt", {0.0f, 0.0f}, {300.0f, 80.0f}, 34, "EQUIP");
    // The button and its text have a group each, so their alpha can be set apart from one another.
    characters.EquipTxt->object().add<engine::UiGroup>();
    equip.onClick.bind(characters, "EquipCharacter");
    characters.EquipButton = equip.object();
    engine::Button& next = menu_kit::menuButton(o, "Continue", {450.0f, -370.0f}, {300.0f, 90.0f}, "Continue");
    next.onClick.bind(characters, "ContinueToNextScreen");
    next.object().setActive(false);
    characters.ContinueButton = next.object();
    // Centred between Buy and the video button and 800 wide, so its text runs across both. It
    // starts empty and shows nothing until the controller writes to it.
    characters.RankMsg = label(o, "RankMsg", {250.0f, -260.0f}, {800.0f, 80.0f}, 32, "");
    characters.notEnoughCoins = closablePanel(o, "NotEnoughCoins", "Not enough coins");
    backButton(o, router);
    return characters;
}

// The main screen's showroom: the equipped weapon and the equipped skin's body.
void mainShowroom(MenueScreen& mainScreen) {
    engine::Ref<engine::SceneObject> room = showroom("MainShowroom", mainScreen);
    auto& guns = room->add<Weapon3dGM>();
    guns.menueStats = MenueSelectionStats::Shared();
    // Uses the first table entry without checking that it loaded, so keep a weapon there whose
    // asset is present.
    guns.DefaultWeapon = engine::AssetRef<CustomGunsDetail>::load(armouryGuns[0].asset);
    auto& bodies = room->add<Character3dGM>();
    for (const ArmouryGun& gun : armouryGuns) {
        auto asset = engine::AssetRef<CustomGunsDetail>::load(gun.asset);
        if (!asset) continue;
        engine::Ref<engine::SceneObject> model = gunModel(*room, gun);
        // All weapons share this place to the right of the spot, and the bodies share one to the
        // left. Weapon3dGM gets asset and model as a pair, so it can pick the model that belongs
        // to the equipped weapon.
        model->transform().setLocalPosition({0.6f, 0.2f, 0.0f});
        guns.AllWeapons.push_back({asset, model});
    }
    for (const ArmourySkin& entry : armourySkins) {
        auto skin = engine::AssetRef<SkinsAssetFile>::load(entry.asset);
        if (!skin) continue;
        engine::Ref<engine::SceneObject> body = skinModel(*room, skin->Name, entry.colour);
        body->transform().setLocalPosition({-0.4f, 0.0f, 0.0f});
        bodies.AllCharacterSkins.push_back({skin, body});
        if (!bodies.DefaultSkin) bodies.DefaultSkin = skin;
    }
}

}  // namespace

const std::vector<const char*>& listedWeapons() {
    // Built on the first call and kept for the rest of the run, so callers may hold the reference.
    // The names are string literals and stay valid too. The list repeats the table as written,
    // including names whose asset might not load.
    static const std::vector<const char*> names = [] {
        std::vector<const char*> out;
        for (const ArmouryGun& gun : armouryGuns) out.push_back(gun.asset);
        return out;
    }();
    return names;
}

const std::vector<const char*>& listedSkins() {
    static const std::vector<const char*> names = [] {
        std::vector<const char*> out;
        for (const ArmourySkin& skin : armourySkins) out.push_back(skin.asset);
        return out;
    }();
    return names;
}

// Builds both screens and the main showroom, then aims the camera. The main screen must exist
// already, because its showroom is tied to that screen's enable events. The returned pair is what
// joinBotMatchRoad needs afterwards.
Armoury buildScreens(engine::SceneObject& screensRoot, MenueScreensController& router, MenueScreen& mainScreen) {
    Armoury armoury;
    armoury.weapons = weaponScreen(screensRoot, router);
    armoury.characters = characterScreen(screensRoot, router);
    mainShowroom(mainScreen);
    // The camera stands 3.2 in front of the showroom spot and 0.4 above it, looking slightly down
    // at the models.
    greybox::viewCamera({0.0f, 1.4f, -3.2f}, showroomSpot);
    return armoury;
}

// Hands the finished weapon and character controllers to the bot match screens. It searches under
// the screens' root, so call it after those screens are built; components added later are not
// reached. Finding none of a kind is no error, as its loop then does nothing.
void joinBotMatchRoad(engine::SceneObject& screensRoot, const Armoury& armoury) {
    std::vector<MultiplayerModeComponent*> modes;
    screensRoot.findAllInChildren(modes, true);
    for (MultiplayerModeComponent* mode : modes) mode->gunsSelectionController = armoury.weapons;
    std::vector<MultiplayerMapComponent*> maps;
    screensRoot.findAllInChildren(maps, true);
    for (MultiplayerMapComponent* map : maps) {
        // The braces replace the whole list with this one controller, so calling the function
        // again doesn't add a second entry.
        map->weaponSelectionController = {armoury.weapons};
        map->characterSelectionController = {armoury.characters};
    }
    std::vector<RandomMapSelector*> spinners;
    screensRoot.findAllInChildren(spinners, true);
    for (RandomMapSelector* spinner : spinners) spinner->charSelController = armoury.characters;
}

}  // namespace armoury_menu
