// The in-match HUD: the hub with its widgets, the panels it opens, the in-match ad object and the
// touch rig. Variants leave out the health texts (HUDs that show only the bar) or the zoom shade
// (first-person HUDs); "CoverHudHub" carries the cover player's touch controls.
#include "content/templates/HudHub.h"
#include "content/templates/ui_build.h"

#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "engine/input/touch_controls.h"
#include "engine/kits/overlays/floating_numbers.h"
#include "engine/tween/ui_tweens.h"
#include "engine/ui/graphics.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "hud/DamageKillTextsController.h"
#include "hud/CoverModeGamePlayUI.h"
#include "hud/GamePlayUIController.h"
#include "services/ads/InGameAdEnabler.h"

namespace {

using content_ui::widget;

engine::Text& hubLabel(engine::SceneObject& parent, const char* name, engine::Vector2 pos, const char* text) {
    auto& t = widget(parent, name, pos, {160.0f, 60.0f})->add<engine::Text>();
    t.text = text;
    t.size = 36;
    return t;
}

engine::Image& filledImage(engine::SceneObject& parent, const char* name, engine::Vector2 pos, engine::Vector2 size,
                           engine::FillMethod method) {
    auto& image = widget(parent, name, pos, size)->add<engine::Image>();
    image.imageType = engine::ImageType::Filled;
    image.fillMethod = method;
    image.setFillAmount(1.0f);
    return image;
}

engine::TouchButton& touchButton(engine::SceneObject& rig, const char* name, const char* input, engine::Vector2 pos) {
    engine::Ref<engine::SceneObject> o = widget(rig, name, pos, {150.0f, 150.0f});
    o->add<engine::Image>().color = {1.0f, 1.0f, 1.0f, 0.35f};
    auto& button = o->add<engine::TouchButton>();
    button.buttonName = input;
    return button;
}

// The look pad over the right half of the screen.
void lookPad(engine::SceneObject& rig) {
    engine::Ref<engine::SceneObject> pad = widget(rig, "TrackPad-0", {480.0f, 0.0f}, {960.0f, 1080.0f});
    pad->add<engine::Image>().color = {1.0f, 1.0f, 1.0f, 0.0f};
    pad->add<engine::TouchPad>();
}

void firstPersonControls(engine::SceneObject& rig) {
    lookPad(rig);  // first, so the fire button above it takes its touches
    engine::Ref<engine::SceneObject> fireControl = widget(rig, "FireBtn", {760.0f, -380.0f}, {220.0f, 220.0f});
    fireControl->add<engine::Image>();
    fireControl->add<engine::TouchButton>().buttonName = "Fire";
}

// The cover player's controls: the move stick feeds "Horizontal" and "Vertical" (the cover edges'
// own axes come from the device), the pad the look, and one button per named button.
void coverControls(engine::SceneObject& rig) {
    lookPad(rig);  // first, so the buttons above it take their touches
    engine::Ref<engine::SceneObject> stickObject = widget(rig, "MoveStick", {-700.0f, -300.0f}, {300.0f, 300.0f});
    stickObject->add<engine::Image>().color = {1.0f, 1.0f, 1.0f, 0.35f};
    auto& stick = stickObject->add<engine::TouchStick>();
    stick.xAxis = "Horizontal";
    stick.yAxis = "Vertical";
    stick.radius = 150.0f;
    touchButton(rig, "FireBtn", "Fire1", {760.0f, -380.0f});
    touchButton(rig, "AimBtn", "Fire2", {560.0f, -420.0f});
    touchButton(rig, "SprintBtn", "Sprint", {-420.0f, -420.0f});
    touchButton(rig, "JumpBtn", "Jump", {820.0f, -180.0f});
    touchButton(rig, "MeleeBtn", "Melee", {620.0f, -220.0f});
    touchButton(rig, "ToggleMovementBtn", "ToggleMovement", {-420.0f, -220.0f});
    touchButton(rig, "NextWeaponBtn", "NextWeapon", {620.0f, 380.0f});
    touchButton(rig, "ShoulderBtn", "Fire4", {820.0f, 380.0f});
    touchButton(rig, "TakeCoverBtn", "TakeCover", {820.0f, 20.0f});
    touchButton(rig, "ClimbBtn", "Climb", {620.0f, 20.0f});
    touchButton(rig, "InteractBtn", "Interact", {420.0f, -220.0f});
    touchButton(rig, "ReloadBtn", "Reload", {420.0f, 20.0f});
    touchButton(rig, "GrenadeBtn", "g", {820.0f, 220.0f});
}

// A button that calls the hub's pause with `paused`, with its word on it.
void pauseButton(engine::SceneObject& parent, GamePlayUIController& hub, const char* name, engine::Vector2 pos,
                 engine::Vector2 size, const char* word, bool paused) {
    engine::Ref<engine::SceneObject> o = widget(parent, name, pos, size);
    o->add<engine::Image>().color = {1.0f, 1.0f, 1.0f, 0.5f};
    o->add<engine::Button>().onClick.bind(hub, "ShowPausePanel", engine::Value(paused));
    engine::Text& text = hubLabel(*o, "Label", {0.0f, 0.0f}, word);
    text.alignment = engine::TextAlign::MiddleCenter;
    text.color = {0.1f, 0.1f, 0.1f, 1.0f};
    text.catchesPointer = false;
}

engine::Ref<engine::SceneObject> panel(engine::SceneObject& parent, const char* name) {
    engine::Ref<engine::SceneObject> o = widget(parent, name, {0.0f, 0.0f}, {1920.0f, 1080.0f});
    o->add<engine::Image>().color = {0.0f, 0.0f, 0.0f, 0.8f};
    o->setActive(false);
    return o;
}

}  // namespace

void hud_content::buildHudHub(engine::SceneObject& root, bool withHealthTexts, bool withShade, TouchRigKind rig) {
    auto& canvasRect = root.add<engine::UiRect>();
    canvasRect.grow = {1920.0f, 1080.0f};
    root.add<engine::Canvas>();
    // Laid out for 1920 x 1080 and scaled by the screen's height, so it keeps its place at any size.
    auto& scaler = root.add<engine::UiScaler>();
    scaler.mode = engine::UiScaler::Mode::ScaleWithScreenSize;
    scaler.reference = {1920.0f, 1080.0f};
    scaler.match = 1.0f;
    root.add<engine::PointerReceiver>();
    auto& hub = root.add<GamePlayUIController>();
    hub.menueStats = MenueSelectionStats::Shared();

    engine::Ref<engine::SceneObject> main = widget(root, "MainGameplayHud", {0.0f, 0.0f}, {1920.0f, 1080.0f});
    hub.mainGameplyHud = main->add<engine::UiGroup>();

    hub.healthBarImage = filledImage(*main, "HealthBar", {-700.0f, 480.0f}, {400.0f, 30.0f},
                                     engine::FillMethod::Horizontal);
    if (withHealthTexts) {
        hub.currentHealthTxt = hubLabel(*main, "CurrentHealthTxt", {-520.0f, 430.0f}, "100");
        hub.maxHealthTxt = hubLabel(*main, "MaxHealthTxt", {-420.0f, 430.0f}, "/200");
    }
    // The hurt flash: a red wash over the screen that fades from half to nothing on each
    // adjustment. It plays once as the HUD starts too, so the screen is clear before the first
    // health push (a scene whose player pushes none would otherwise stay half red).
    engine::Ref<engine::SceneObject> hurt = widget(*main, "HurtEffect", {0.0f, 0.0f}, {1920.0f, 1080.0f});
    hurt->add<engine::Image>().color = {1.0f, 0.0f, 0.0f, 0.5f};
    auto& hurtTween = hurt->add<engine::TweenComponent>();
    hurtTween.kind = engine::TweenComponent::Kind::Fade;
    hurtTween.endValue = {0.0f, 0.0f, 0.0f};
    hurtTween.duration = 0.5f;
    hurtTween.autoPlay = true;
    hub.hurtEffectUI = hurtTween;

    hub.grenadesQuantityTxt = hubLabel(*main, "GrenadesQuantityTxt", {760.0f, -200.0f}, "0");
    hub.currentAmmoTxt = hubLabel(*main, "CurrentAmmoTxt", {700.0f, 480.0f}, "0");
    hub.totalAmmoTxt = hubLabel(*main, "TotalAmmoTxt", {800.0f, 480.0f}, "/0");
    hub.reloadPng = filledImage(*main, "ReloadRing", {0.0f, 0.0f}, {120.0f, 120.0f}, engine::FillMethod::Radial360);
    hub.reloadPng->setFillAmount(0.0f);
    engine::Ref<engine::SceneObject> fire = widget(*main, "FireButton", {760.0f, -380.0f}, {220.0f, 220.0f});
    fire->add<engine::Image>().sprite = "FireButton";
    hub.fireButton = fire;
    auto& medic = widget(*main, "MedicFlash", {0.0f, 0.0f}, {1920.0f, 1080.0f})->add<engine::Image>();
    medic.color = {0.2f, 1.0f, 0.2f, 0.0f};
    medic.catchesPointer = false;
    hub.medicFlash = medic;

    if (withShade) {
        engine::Ref<engine::SceneObject> shade = widget(root, "ZoomShade", {0.0f, 0.0f}, {1920.0f, 1080.0f});
        shade->add<engine::Image>().color = {0.0f, 0.0f, 0.0f, 0.6f};
        auto& group = shade->add<engine::UiGroup>();
        group.setAlpha(0.0f);
        group.blocksPointer = false;
        hub.shadePng = group;
    }
    engine::Ref<engine::SceneObject> scope = widget(root, "SniperScope", {0.0f, 0.0f}, {1920.0f, 1080.0f});
    scope->add<engine::Image>().sprite = "SniperScope";
    scope->setActive(false);
    hub.sniperScope = scope;

    // Pause on the left half of the top edge (the look pad covers the right half), resume on the
    // pause panel, also on its left half.
    pauseButton(*main, hub, "PauseBtn", {-100.0f, 480.0f}, {90.0f, 90.0f}, "II", true);
    hub.pausePanel = panel(root, "PausePanel");
    pauseButton(*hub.pausePanel, hub, "ResumeBtn", {-200.0f, 0.0f}, {300.0f, 120.0f}, "Resume", false);

    engine::Ref<engine::SceneObject> ad = widget(root, "InGameAd", {0.0f, -480.0f}, {728.0f, 90.0f});
    ad->add<InGameAdEnabler>().InGameAdObj = ad;

    auto& damageTexts = root.add<DamageKillTextsController>();
    damageTexts.damageNumber = engine::Templates::get("DamageNumber");
    // The pooled pop-ups that hits spawn, in the look of the damage-number template.
    auto& numbers = root.add<engine::FloatingNumbers>();
    numbers.colour = {1.0f, 0.9f, 0.2f, 1.0f};

    engine::Ref<engine::SceneObject> touch = widget(root, "TouchControls", {0.0f, 0.0f}, {1920.0f, 1080.0f});
    touch->add<engine::TouchRig>();
    if (rig == TouchRigKind::Cover) {
        coverControls(*touch);
        if (engine::Transform* reload = touch->transform().find("ReloadBtn"))
            root.add<CoverModeGamePlayUI>().reloadButton = reload->object();
    } else
        firstPersonControls(*touch);

    // Over the touch controls, so the look pad takes none of their taps.
    hub.loosePanel = panel(root, "LoosePanel");
    hub.winGamePanel = panel(root, "WinGamePanel");
    buildWinGamePanel(root, *hub.winGamePanel, *hub.pausePanel, *hub.loosePanel);
}

// The floating damage number enemies spawn at a hit.
ENGINE_TEMPLATE(DamageNumber) {
    auto& text = root.add<engine::Text3D>();
    text.text = "0";
    text.color = {1.0f, 0.9f, 0.2f, 1.0f};
}

ENGINE_TEMPLATE(HudHub) { hud_content::buildHudHub(root, true, true); }
ENGINE_TEMPLATE(HudHubNoHealthTexts) { hud_content::buildHudHub(root, false, true); }
ENGINE_TEMPLATE(HudHubNoShade) { hud_content::buildHudHub(root, true, false); }
ENGINE_TEMPLATE(CoverHudHub) { hud_content::buildHudHub(root, true, true, hud_content::TouchRigKind::Cover); }
