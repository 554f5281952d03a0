#include "content/templates/HudExtras.h"

#include "content/templates/ui_build.h"

#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "hud/GamePlayUIController.h"
#include "hud/GameplayTutorialManager.h"
#include "hud/MedicButton.h"
#include "hud/WeaponStreak.h"
#include "services/ads/AdsHandler.h"
#include "player/FPSPlayer.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"

namespace {

using content_ui::widget;

engine::Text& extrasLabel(engine::SceneObject& parent, const char* name, engine::Vector2 pos, engine::Vector2 size,
                    const char* text) {
    auto& t = widget(parent, name, pos, size)->add<engine::Text>();
    t.text = text;
    t.size = 36;
    t.alignment = engine::TextAlign::MiddleCenter;
    return t;
}

engine::Ref<engine::SceneObject> extrasButton(engine::SceneObject& parent, const char* name, engine::Vector2 pos,
                                        const char* sprite) {
    engine::Ref<engine::SceneObject> o = widget(parent, name, pos, {160.0f, 160.0f});
    o->add<engine::Image>().sprite = sprite;
    o->add<engine::Button>();
    return o;
}

// The widgets sit in the hub's main group, so the HUD fades hide them with the rest.
engine::SceneObject& hudLayer(engine::SceneObject& hudRoot) {
    GamePlayUIController* hub = hudRoot.find<GamePlayUIController>();
    if (hub && hub->mainGameplyHud) return hub->mainGameplyHud->object();
    return hudRoot;
}

MedicButton& buildMedicButton(engine::SceneObject& hudRoot, engine::SceneObject& layer, engine::Vector2 position) {
    engine::Ref<engine::SceneObject> o = extrasButton(layer, "MedicButton", position, "MedicButton");
    auto& sound = o->add<engine::AudioSource>();
    sound.clip = engine::AudioClip::find("UiConfirm");
    sound.playOnEnable = false;
    auto& medic = o->add<MedicButton>();
    medic.saveQuantity = true;
    medic.medicQuantityImage = widget(*o, "QuantityBadge", {60.0f, 60.0f}, {60.0f, 60.0f})->add<engine::Image>();
    medic.medicQuantity = extrasLabel(*o, "QuantityTxt", {60.0f, 60.0f}, {60.0f, 60.0f}, "0");
    if (GamePlayUIController* hub = hudRoot.find<GamePlayUIController>()) medic.medicFlash = hub->medicFlash;

    // The offer when the kits are used up: the watch button's reward is bound to the video flow
    // by the scene; closing goes back to the match at normal speed.
    engine::Ref<engine::SceneObject> offer = widget(hudRoot, "WatchVideoToGetMedic", {0.0f, 0.0f}, {900.0f, 500.0f});
    offer->add<engine::Image>().color = {0.0f, 0.0f, 0.0f, 0.85f};
    extrasLabel(*offer, "OfferTxt", {0.0f, 120.0f}, {800.0f, 80.0f}, "Watch a video to get 2 Medic kits");
    extrasButton(*offer, "WatchVideoBtn", {-150.0f, -120.0f}, "WatchVideo");
    extrasButton(*offer, "CloseBtn", {150.0f, -120.0f}, "Close")->find<engine::Button>()->onClick.bind(medic,
                                                                                                   "closeRewardPanel");
    offer->setActive(false);
    medic.WatchVideoToGetMedic = offer;
    return medic;
}

// The HUD's grenade buttons and the player's inventory: a tap on either (the HUD's, or the
// lesson's copy lifted over the dark layer) throws the off-hand grenade, and the HUD's shows only
// while the player has a grenade to throw, so the grenade lesson (which skips a hidden button)
// never waits on a throw the player cannot make. Before a player is in, the button stays as built.
class HudGrenadeButtons : public engine::Behaviour {
    ENGINE_COMPONENT(HudGrenadeButtons, engine::Behaviour)

public:
    engine::Ref<engine::SceneObject> visuals;

    void Throw() {
        if (PlayerWeapons* weapons = playerWeapons()) weapons->CustomGrenadeThrow();
    }

protected:
    void onFrame() override {
        engine::SceneObject* shown = visuals.get();
        FPSPlayer* player = FPSPlayer::instance.get();
        if (!shown || !player) return;
        const PlayerWeapons* weapons = player->PlayerWeaponsComponent.get();
        const WeaponBehavior* grenade = weapons ? weapons->GrenadeWeaponBehaviorComponent.get() : nullptr;
        const bool canThrow = grenade && grenade->haveWeapon && grenade->ammo > 0;
        if (shown->activeSelf() != canThrow) shown->setActive(canThrow);
    }

private:
    static PlayerWeapons* playerWeapons() {
        FPSPlayer* player = FPSPlayer::instance.get();
        return player ? player->PlayerWeaponsComponent.get() : nullptr;
    }
};

// The streak buttons show only while the player owns their streak weapon: a scene
// that gives the player no minigun or launcher has no button to press, and the tutorial (which
// skips a hidden button) never slows the game for a lesson on one.
class HudStreakButtons : public engine::Behaviour {
    ENGINE_COMPONENT(HudStreakButtons, engine::Behaviour)

public:
    std::vector<engine::Ref<WeaponStreak>> buttons;

protected:
    void onFrame() override {
        FPSPlayer* player = FPSPlayer::instance.get();
        const PlayerWeapons* weapons = player ? player->PlayerWeaponsComponent.get() : nullptr;
        if (!weapons) return;
        for (const engine::Ref<WeaponStreak>& streak : buttons) {
            if (!streak) continue;
            const bool carried = carries(*weapons, *streak);
            if (streak->object().activeSelf() != carried) streak->object().setActive(carried);
        }
    }

private:
    static bool carries(const PlayerWeapons& weapons, const WeaponStreak& streak) {
        if (!streak.weaponAssteFile) return false;
        for (const engine::Ref<engine::SceneObject>& slot : weapons.weaponOrder) {
            const WeaponBehavior* w = slot ? slot->find<WeaponBehavior>() : nullptr;
            if (w && w->haveWeapon && w->weaponAssetFile == streak.weaponAssteFile) return true;
        }
        return false;
    }
};

// The offer an empty streak button opens: a rewarded video refills the stock; closing goes back.
class StreakRefillOffer : public engine::Behaviour {
    ENGINE_COMPONENT(StreakRefillOffer, engine::Behaviour)

public:
    engine::Ref<WeaponStreak> streak;

    void WatchVideo() {
        if (!streak) return;
        AdsHandler::ShowRewardedThenGrant("StreakRefillOffer", *this, [](StreakRefillOffer& offer) {
            if (offer.streak) offer.streak->ReFillStreak(false);
            offer.Close();
        });
    }
    void Close() { object().setActive(false); }
};

engine::Ref<engine::SceneObject> buildStreakButton(engine::SceneObject& hudRoot, engine::SceneObject& layer,
                                                   HudStreakButtons& shown, bool gunner) {
    engine::Ref<engine::SceneObject> o =
        extrasButton(layer, gunner ? "GunnerStreakButton" : "LauncherStreakButton",
                     {gunner ? 560.0f : 360.0f, -200.0f}, gunner ? "MinigunStreak" : "LauncherStreak");
    auto& sound = o->add<engine::AudioSource>();
    sound.clip = engine::AudioClip::find("UiConfirm");
    sound.playOnEnable = false;
    auto& streak = o->add<WeaponStreak>();
    streak.isGunner = gunner;
    streak.isLauncher = !gunner;
    streak.StreakName = gunner ? "Gunner" : "Launcher";
    streak.isTimer = gunner;  // the minigun runs for a while, the launcher until its rockets are spent
    streak.activateSndEffect = sound.clip;
    streak.thisButtonComponent = *o->find<engine::Button>();
    auto& filler = widget(*o, "Filler", {0.0f, 0.0f}, {160.0f, 160.0f})->add<engine::Image>();
    filler.color = {1.0f, 1.0f, 1.0f, 0.35f};
    filler.imageType = engine::ImageType::Filled;
    filler.catchesPointer = false;
    streak.fillerImage = filler;
    engine::Image& badge = widget(*o, "QuantityBadge", {60.0f, 60.0f}, {60.0f, 60.0f})->add<engine::Image>();
    badge.catchesPointer = false;
    streak.countBg = badge;
    engine::Text& count = extrasLabel(*o, "QuantityTxt", {60.0f, 60.0f}, {60.0f, 60.0f}, "0");
    count.catchesPointer = false;
    streak.streaksQuantity = count;

    engine::Ref<engine::SceneObject> offer =
        widget(hudRoot, gunner ? "GunnerStreakRefill" : "LauncherStreakRefill", {0.0f, 0.0f}, {900.0f, 500.0f});
    offer->add<engine::Image>().color = {0.0f, 0.0f, 0.0f, 0.85f};
    extrasLabel(*offer, "OfferTxt", {0.0f, 120.0f}, {800.0f, 80.0f},
                gunner ? "Watch a video to refill the Minigun" : "Watch a video to refill the Launcher");
    auto& refill = offer->add<StreakRefillOffer>();
    refill.streak = streak;
    extrasButton(*offer, "WatchVideoBtn", {-150.0f, -120.0f}, "WatchVideo")
        ->find<engine::Button>()
        ->onClick.bind(refill, "WatchVideo");
    extrasButton(*offer, "CloseBtn", {150.0f, -120.0f}, "Close")->find<engine::Button>()->onClick.bind(refill, "Close");
    offer->setActive(false);
    streak.streakRefilPanel = offer;

    o->setActive(false);
    shown.buttons.push_back(streak);
    return o;
}

void buildTutorial(engine::SceneObject& hudRoot, engine::SceneObject& layer) {
    engine::Ref<engine::SceneObject> o = engine::SceneObject::create("GameplayTutorialManager", hudRoot);
    o->add<engine::UiRect>().grow = {1920.0f, 1080.0f};
    auto& tutorial = o->add<GameplayTutorialManager>();

    // The dark layer covers the HUD; the taught button is lifted above it by its own canvas.
    engine::Ref<engine::SceneObject> overlay = widget(*o, "DarkOverlay", {0.0f, 0.0f}, {1920.0f, 1080.0f});
    overlay->add<engine::Image>().color = {0.0f, 0.0f, 0.0f, 1.0f};
    tutorial.overlayCanvasGroup = overlay->add<engine::UiGroup>();
    overlay->setActive(false);
    tutorial.darkOverlay = overlay;

    engine::Ref<engine::SceneObject> hand = widget(*o, "HandPointer", {0.0f, 0.0f}, {120.0f, 120.0f});
    auto& handImage = hand->add<engine::Image>();
    handImage.sprite = "HandPointer";
    handImage.catchesPointer = false;
    hand->setActive(false);
    tutorial.handPointer = *hand->find<engine::UiRect>();

    engine::Text& instruction = extrasLabel(*o, "InstructionTxt", {0.0f, 300.0f}, {1400.0f, 120.0f}, "");
    instruction.catchesPointer = false;
    instruction.object().setActive(false);
    tutorial.instructionText = instruction;

    tutorial.grenadeButtonVisuals = extrasButton(layer, "GrenadeButtonVisuals", {760.0f, -160.0f}, "GrenadeButton");
    engine::Ref<engine::SceneObject> grenade = extrasButton(layer, "TutorialGrenadeButton", {760.0f, -160.0f}, "GrenadeButton");
    grenade->setActive(false);
    tutorial.grenadeButton = grenade;
    auto& grenades = o->add<HudGrenadeButtons>();
    grenades.visuals = tutorial.grenadeButtonVisuals;
    for (engine::SceneObject* button : {tutorial.grenadeButtonVisuals.get(), grenade.get()})
        button->find<engine::Button>()->onClick.bind(grenades, "Throw");
    auto& streaks = o->add<HudStreakButtons>();
    tutorial.gunnerStreakButton = buildStreakButton(hudRoot, layer, streaks, true);
    tutorial.launcherStreakButton = buildStreakButton(hudRoot, layer, streaks, false);
}

}  // namespace

ENGINE_METHODS(HudGrenadeButtons, Throw)
ENGINE_FIELDS(HudGrenadeButtons, visuals)
ENGINE_FIELDS(HudStreakButtons, buttons)
ENGINE_METHODS(StreakRefillOffer, WatchVideo, Close)
ENGINE_FIELDS(StreakRefillOffer, streak)

void hud_content::buildExtras(engine::SceneObject& hudRoot) {
    engine::SceneObject& layer = hudLayer(hudRoot);
    buildMedicButton(hudRoot, layer, {560.0f, -420.0f});
    buildTutorial(hudRoot, layer);
}

MedicButton& hud_content::buildCoverMedicButton(engine::SceneObject& hudRoot) {
    // On the left half: the cover controls' look pad takes the right half's taps.
    return buildMedicButton(hudRoot, hudLayer(hudRoot), {-760.0f, 120.0f});
}
