// Feedback widgets of the in-match HUD. Toasts and score texts are made here and start switched
// off; kill-feed rows and streak banners are templates the controllers copy into their pools.
#include "content/templates/HudFeedback.h"
#include "content/templates/ui_build.h"

#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "hud/feedback/KillStreaksComponent.h"
#include "hud/feedback/KillStreaksController.h"
#include "hud/feedback/KillTextResponder.h"
#include "hud/feedback/PKillRespond.h"
#include "hud/feedback/PickUpResponder.h"
#include "hud/feedback/PickUpsRespondController.h"
#include "hud/feedback/PlayerKillsResponder.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"

namespace {

using content_ui::widget;

// Where a kill-feed row sits while idle: rows are made there and put back there once off.
constexpr engine::Vector2 feedRowPlace{0.0f, 150.0f};

// Makes a labelled child and hands back its Text, not its object, so a caller can store it
// straight in a controller field or go on to colour it. The wording is left unset here.
engine::Text& feedbackLabel(engine::SceneObject& parent, const char* name, engine::Vector2 pos, engine::Vector2 size,
                    engine::TextAlign alignment) {
    auto& text = widget(parent, name, pos, size)->add<engine::Text>();
    text.size = 32;
    text.alignment = alignment;
    return text;
}

// Makes two toasts on the same spot in the holder and queues them with the controller in the order
// they are made, so PickUpToast1 is entry 0.
void buildPickUpToasts(engine::SceneObject& hudRoot) {
    engine::Ref<engine::SceneObject> holder = widget(hudRoot, "PickUpToasts", {0.0f, -200.0f}, {300.0f, 200.0f});
    auto& controller = holder->add<PickUpsRespondController>();
    for (int i = 0; i < 2; ++i) {
        engine::Ref<engine::SceneObject> toast =
            widget(*holder, "PickUpToast" + std::to_string(i + 1), {0.0f, 0.0f}, {240.0f, 60.0f});
        // Switched off before the responder goes on, so the toast is not active while its fields
        // are still being filled.
        toast->setActive(false);
        auto& responder = toast->add<PickUpResponder>();
        // The rect already came with the widget, so it is looked up; the row and banner templates
        // below start from a bare root and add their own.
        responder.thisTransformComponent = toast->find<engine::UiRect>()->self();
        responder.thisCanvasGroup = toast->add<engine::UiGroup>();
        // Places count from the parent's centre: the icon covers -110 to -50 and the amount -40 to
        // 120, which leaves a gap of 10 inside the 240 wide toast.
        responder.ImageComponent = widget(*toast, "Icon", {-80.0f, 0.0f}, {60.0f, 60.0f})->add<engine::Image>();
        responder.amount = feedbackLabel(*toast, "Amount", {40.0f, 0.0f}, {160.0f, 60.0f}, engine::TextAlign::MiddleLeft);
        responder.moveAmount = 100;
        controller.pickUpResponders.push_back(responder.self());
    }
}

// These pop-ups have no responder of their own: the controller is given only each pop-up's group,
// and the amount text is to be found below that group.
void buildKillTexts(engine::SceneObject& hudRoot) {
    engine::Ref<engine::SceneObject> holder = widget(hudRoot, "KillTexts", {0.0f, 150.0f}, {300.0f, 100.0f});
    auto& controller = holder->add<KillTextResponder>();
    for (int i = 0; i < 2; ++i) {
        engine::Ref<engine::SceneObject> pop =
            widget(*holder, "KillText" + std::to_string(i + 1), {0.0f, 0.0f}, {200.0f, 80.0f});
        pop->setActive(false);
        auto& group = pop->add<engine::UiGroup>();
        // Transparent as well as switched off, so switching it on is not enough to show it; the
        // alpha has to be raised too.
        group.setAlpha(0.0f);
        group.blocksPointer = false;
        engine::Text& text = feedbackLabel(*pop, "Amount", {0.0f, 0.0f}, {200.0f, 80.0f}, engine::TextAlign::MiddleCenter);
        text.color = {1.0f, 0.85f, 0.1f, 1.0f};
        controller.textResponder.push_back(group.self());
    }
}

// Makes no rows itself. It gives the responder the template to copy and the place where idle rows
// belong.
void buildKillFeed(engine::SceneObject& hudRoot) {
    engine::Ref<engine::SceneObject> feed = widget(hudRoot, "KillFeed", {660.0f, 300.0f}, {560.0f, 400.0f});
    auto& responder = feed->add<PlayerKillsResponder>();
    // Looked up by name, so it must match the ENGINE_TEMPLATE further down; the compiler does not
    // notice a misspelling.
    responder.responderPrefab = engine::Templates::get("KillFeedRow");
    // Must equal the place set in the KillFeedRow template. If the two differed, a fresh copy
    // would start its first showing somewhere else than a row that has been used before.
    responder.defaultAnchoredPosition = feedRowPlace;
}

void buildStreakAnnouncer(engine::SceneObject& hudRoot) {
    engine::Ref<engine::SceneObject> announcer = widget(hudRoot, "KillStreaks", {0.0f, 250.0f}, {400.0f, 200.0f});
    auto& controller = announcer->add<KillStreaksController>();
    controller.Lobby = MultiplayerPlayersLobby::Shared();
    controller.killStreakPrefab = engine::Templates::get("KillStreakBanner");
    // Each entry pairs a level with the names it may announce. Kills in quick succession climb the
    // levels and stay on the last one: four in a row give A or B, then C, D and D again.
    controller.streakLevels = {{0, {"A", "B"}}, {1, {"C"}}, {2, {"D"}}};
}

}  // namespace

// Each builder hangs its holder directly on `hudRoot` and sets up its own controller. None uses
// what another one made.
void hud_content::buildHudFeedback(engine::SceneObject& hudRoot) {
    buildPickUpToasts(hudRoot);
    buildKillTexts(hudRoot);
    buildKillFeed(hudRoot);
    buildStreakAnnouncer(hudRoot);
}

// One kill-feed row: killer, weapon icon, victim; switched off until the feed shows it.
ENGINE_TEMPLATE(KillFeedRow) {
    root.setActive(false);
    auto& rect = root.add<engine::UiRect>();
    rect.grow = {540.0f, 50.0f};
    rect.pos = feedRowPlace;
    auto& group = root.add<engine::UiGroup>();
    group.setAlpha(0.0f);
    group.blocksPointer = false;
    auto& row = root.add<PKillRespond>();
    // The names hug the icon: the killer's text is right-aligned and ends at -80, the icon covers
    // -50 to 50, and the victim's text starts at 80, so both gaps are 30 whatever the length of
    // the names.
    row.killerName = feedbackLabel(root, "KillerName", {-180.0f, 0.0f}, {200.0f, 50.0f}, engine::TextAlign::MiddleRight);
    row.weaponImg = widget(root, "WeaponImg", {0.0f, 0.0f}, {100.0f, 50.0f})->add<engine::Image>();
    row.killsName = feedbackLabel(root, "KillsName", {180.0f, 0.0f}, {200.0f, 50.0f}, engine::TextAlign::MiddleLeft);
    row.killerColors = {{0.2f, 0.6f, 1.0f, 1.0f}, {0.3f, 0.9f, 1.0f, 1.0f}};
    row.killsColors = {{1.0f, 0.25f, 0.2f, 1.0f}, {1.0f, 0.55f, 0.1f, 1.0f}};
    row.weaponSprites = {"KillFeedRifle", "KillFeedPistol"};
}

// One kill-streak banner: flare behind, streak picture, name; switched off until announced.
ENGINE_TEMPLATE(KillStreakBanner) {
    root.setActive(false);
    auto& rect = root.add<engine::UiRect>();
    rect.grow = {360.0f, 120.0f};
    auto& group = root.add<engine::UiGroup>();
    group.setAlpha(0.0f);
    group.blocksPointer = false;
    auto& banner = root.add<KillStreaksComponent>();
    // Made before the picture and the name so that they are drawn over it. It has the banner's own
    // size, 360 by 120.
    banner.flarePng = widget(root, "Flare", {0.0f, 0.0f}, {360.0f, 120.0f})->add<engine::Image>();
    banner.flarePng->sprite = "StreakFlare";
    banner.streakPng = widget(root, "Streak", {0.0f, 10.0f}, {120.0f, 120.0f})->add<engine::Image>();
    // Closed, as every banner that went off leaves it: it bounces in once the flare has opened.
    banner.streakPng->transform().setLocalScale({0.0f, 0.0f, 0.0f});
    banner.streaksPngs = {"StreakBadge1", "StreakBadge2"};
    banner.streakName = feedbackLabel(root, "StreakName", {0.0f, -50.0f}, {360.0f, 50.0f}, engine::TextAlign::MiddleCenter);
}
