// The armoury as a player walks it with a purse of coins: the weapon screen, a weapon bought and
// its first star bought with coins, a weapon above the player's rank, the bought weapon equipped;
// then the character screen, a skin above the rank, a skin bought and equipped, and back. After
// each tap it writes what the screen shows and the coins left, and at the end the stored keys.
#include <iterator>
#include <string>

#include "content/scenes/menu/armoury_menu.h"
#include "content/scenes/menu/armoury_pilot.h"
#include "content/scenes/menu/menu_kit.h"
#include "engine/core/app.h"
#include "engine/core/autopilot.h"
#include "engine/core/enum_names.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/data/assets.h"
#include "engine/data/prefs.h"
#include "engine/ui/graphics.h"
#include "frontend/menu/MainMenueController.h"
#include "frontend/menu/MenueScreen.h"
#include "frontend/menu/MenueScreensController.h"
#include "frontend/profile/PlayerWallet.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "frontend/shop/CharacterSelectionBtn.h"
#include "frontend/shop/CharacterSelectionController.h"
#include "frontend/shop/CustomGunsDetail.h"
#include "frontend/shop/GetFreeGun.h"
#include "frontend/shop/GunsSelectionController.h"
#include "frontend/shop/SkinsAssetFile.h"

namespace armoury_pilot {

// Describes the shared selection as one line, such as "weapon none, skin none" when there is no
// stats object or selected gun and no listed skin is equipped. It only reads, so calling it does
// not alter the selection.
std::string carriedIntoTheMatch() {
    std::string out = "weapon ";
    const MenueSelectionStats* stats = MenueSelectionStats::Shared().get();
    const CustomGunsDetail* gun = stats ? stats->selectedGun.get() : nullptr;
    out += gun ? engine::enumName(gun->weaponName) + " (damage " + std::to_string(gun->Getdamage()) + ", clip " +
                     std::to_string(gun->GetBuleltsPerClip()) + ")"
               : std::string("none");
    std::string skin = "none";
    // The loop does not stop at the first match: if several skins claimed to be equipped, the last
    // listed would be named. Assets that fail to load are passed over.
    for (const char* name : armoury_menu::listedSkins())
        if (auto asset = engine::AssetRef<SkinsAssetFile>::load(name); asset && asset->IsEquipped()) skin = asset->Name;
    return out + ", skin " + skin;
}

}  // namespace armoury_pilot

namespace armoury_tour {

namespace {

// Has to cover the weapon, its star and the skin in one run. The amount is repeated in the
// description text at the bottom, so change both together.
constexpr int armouryTourPurse = 3000;

// The order matters, as each button must be on screen when its turn comes. The weapon is bought
// before its star, and Mp5_1 is selected again after Barret_1 so that Equip acts on the bought
// weapon. Equip leads back to the main screen, which is why Skins can follow it directly.
const char* const armouryTourTaps[] = {
    "MainGearScreen/Weapons",
    "WeaponSelectionScreen/Primary/Mp5_1-Btn",
    "WeaponSelectionScreen/Buy",
    "WeaponSelectionScreen/UpgradeCoins",
    "WeaponSelectionScreen/Primary/Barret_1-Btn",
    "WeaponSelectionScreen/Primary/Mp5_1-Btn",
    "WeaponSelectionScreen/Equip",
    "MainGearScreen/Skins",
    "CharacterSelection/Skins/Character-Selection-Btn-Stalker",
    "CharacterSelection/Skins/Character-Selection-Btn-Commando",
    "CharacterSelection/Buy",
    "CharacterSelection/Equip",
    "CharacterSelection/Back",
};

// A missing reference counts as not shown. Only the object's own flag is read, so a button under a
// hidden parent still counts as shown.
bool armouryTourShown(const engine::Ref<engine::SceneObject>& o) { return o && o->activeSelf(); }

std::string armouryTourText(const engine::Ref<engine::Text>& t) { return t ? t->text : std::string(); }

// The buttons shown, by name.
template <class... Refs>
std::string armouryTourButtons(const Refs&... buttons) {
    // The fold visits the buttons in argument order and puts a space only before a name that
    // follows another. With the first hidden and the next two named A and B shown, the result is
    // "A B".
    std::string out;
    ((out += armouryTourShown(buttons) ? (out.empty() ? "" : " ") + buttons->name() : std::string()), ...);
    return out.empty() ? "none" : out;
}

// The video flag becomes "yes" if any model in the list has its reward button active, not just the
// selected one. Missing labels turn into empty text, so a half-built screen still gives a line.
std::string weaponScreenState(const GunsSelectionController& screen) {
    std::string video = "no";
    for (const engine::Ref<GunComponent3D>& model : screen.weaponsList)
        if (model && model->freeRewardButton && model->freeRewardButton->object().activeSelf()) video = "yes";
    // The notice is the text's parent object, so the parent's flag decides whether it is shown;
    // the text's own flag would not reveal a hidden parent.
    const bool rankNotice = screen.RankTxt && screen.RankTxt->transform().parent() &&
                            screen.RankTxt->transform().parent()->object().activeSelf();
    std::string stars = screen.currentnGun ? std::to_string(screen.currentnGun->GetStarLevel()) : "-";
    return armouryTourText(screen.weaponNameTxt) + ", price " + armouryTourText(screen.weaponPrice) + ", buttons " +
           armouryTourButtons(screen.buyWeaponButton, screen.equipButton, screen.updateButton) + ", video " + video +
           ", stars " + stars + " (next " + armouryTourText(screen.starUpdatePriceTag) + ")" +
           (rankNotice ? ", notice \"" + armouryTourText(screen.RankTxt) + "\"" : "");
}

// Here the rank message is switched on its own object, so its own flag is read, unlike the weapon
// screen's notice.
std::string characterScreenState(const CharacterSelectionController& screen) {
    const CharacterSelectionBtn* current = screen.CurrentSelectedCharacter.get();
    return (current ? current->Name : std::string("none")) + ", " + armouryTourText(screen.EquipTxt) + ", buttons " +
           armouryTourButtons(screen.BuyWeaponButton, screen.VideoAddButton, screen.EquipButton, screen.ContinueButton) +
           (screen.RankMsg && screen.RankMsg->object().activeSelf() ? ", \"" + screen.RankMsg->text + "\"" : "");
}

// Walks the tap list one step at a time, about a second apart. Each pass first reports the result
// of the previous tap and then makes the next one, so the 13 taps give 13 reports, the last on an
// extra pass that also logs the stored keys and quits.
class ArmouryTour : public engine::Autopilot {
public:
    void frameStart() override { finger.frameStart(); }

    void frameEnd() override {
        MenueScreensController* router = MenueScreensController::instance.get();
        // Until a router exists nothing advances. After the end, done keeps any further frames
        // from reporting or tapping again.
        if (!router || done) return;
        const double now = engine::unscaledTime();
        if (now < nextAt || finger.busy()) return;
        // The coins arrive just before the first tap, and the hub is updated after the wallet so
        // that it works from the new total.
        if (step == 0 && !purseGiven) {
            if (PlayerWallet* wallet = engine::AssetRef<PlayerWallet>::load("PlayerWallet").get()) wallet->AddCoins(armouryTourPurse);
            if (MainMenueController* hub = MainMenueController::instance.get()) hub->UpdateGameEconomy();
            purseGiven = true;
        }
        // At step 0 there is no earlier tap to report.
        if (step > 0) report(*router);
        // Comes after the report, so the last tap is covered too, and before the lookup below,
        // which would otherwise read past the end of the list.
        if (step == std::size(armouryTourTaps)) {
            engine::logInfo("[ArmouryTour] stored: " + storedKeys());
            engine::logInfo("[ArmouryTour] " + armoury_pilot::carriedIntoTheMatch());
            done = true;
            engine::App::quit();
            return;
        }
        const char* path = armouryTourTaps[step++];
        const engine::SceneObject* target = menu_kit::child(router->object(), path);
        // A button that is missing, hidden or refuses the tap ends the tour, because the later
        // taps build on this one.
        if (!target || !target->activeInHierarchy() || !finger.tap(*target)) {
            engine::logError(std::string("[ArmouryTour] no button ") + path);
            done = true;
            engine::App::quit();
            return;
        }
        // The second between taps gives the screen time to change before it is reported.
        nextAt = now + 1.0;
    }

private:
    // Describes the first active screen and stops. One with neither shop controller, such as the
    // main screen, is logged by its type name alone.
    static void report(const MenueScreensController& router) {
        std::string line = "nothing";
        for (const auto& screen : router.availableScreens)
            if (screen && screen->object().activeSelf()) {
                line = engine::enumName(screen->screenType);
                if (const auto* weapons = screen->object().find<GunsSelectionController>())
                    line += ": " + weaponScreenState(*weapons);
                if (const auto* characters = screen->object().find<CharacterSelectionController>())
                    line += ": " + characterScreenState(*characters);
                break;
            }
        engine::logInfo("[ArmouryTour] " + line + "; coins " + std::to_string(engine::Prefs::getInt("Coins")));
    }

    // The keys are tied to the weapon and skin in the tap list and must change with them. Weapon
    // keys append their suffix straight to the name, while skin keys put "Character Selection" in
    // between.
    static std::string storedKeys() {
        std::string out;
        for (const char* key : {"Mp5_1", "Mp5_1_StarLevel", "Mp5_1Equipped", "M1911Equipped", "UrbanCommandoCharacter Selection",
                                "UrbanCommandoCharacter Selection-Equipped", "DesertRangerCharacter Selection-Equipped"})
            out += (out.empty() ? "" : ", ") + std::string(key) + " " + std::to_string(engine::Prefs::getInt(key));
        return out;
    }

    menu_kit::Finger finger;
    size_t step = 0;
    double nextAt = 1.0;   // the main screen has faded in
    bool purseGiven = false;
    bool done = false;
};

}  // namespace

ENGINE_AUTOPILOT(ArmouryTour, ArmouryTour,
                 "MainMenue: with 3000 coins buys a weapon and its first star, equips it, then buys and equips a skin")

}  // namespace armoury_tour
