// The achievement registry of the game: the five shipped achievements and the claim summary the
// main menu opens (message, pending coins and cash, a close button). The summary's canvas is part
// of the registry's object, so it lives as long as the registry does.
#include "content/templates/ui_build.h"

#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/data/assets.h"
#include "engine/ui/graphics.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "frontend/achievements/AchievementManager.h"

namespace {

using content_ui::widget;

engine::Text& summaryText(engine::SceneObject& panel, const char* name, engine::Vector2 pos, int size) {
    auto& text = widget(panel, name, pos, {560.0f, 70.0f})->add<engine::Text>();
    text.size = size;
    text.alignment = engine::TextAlign::MiddleCenter;
    return text;
}

}  // namespace

ENGINE_TEMPLATE(AchievementServices) {
    auto& manager = root.add<AchievementManager>();
    for (const char* name : {"EnemyKills", "EnemyHeadshots", "ZombieKills", "Missions", "RankUp"})
        manager.achievements.push_back(engine::AssetRef<AchievementData>::load(name));

    engine::Ref<engine::SceneObject> canvas = widget(root, "SummaryCanvas", {0.0f, 0.0f}, {1920.0f, 1080.0f});
    // Over the menu's canvas of any later menu visit too: the registry outlives the menu that made it.
    canvas->add<engine::Canvas>().sortingOrder = 10;
    canvas->add<engine::PointerReceiver>();

    engine::Ref<engine::SceneObject> panel = widget(*canvas, "AchievementSummaryPanel", {0.0f, 0.0f}, {700.0f, 420.0f});
    panel->add<engine::Image>().color = {0.05f, 0.05f, 0.1f, 0.92f};
    manager.summaryMessageText = summaryText(*panel, "SummaryMessageTxt", {0.0f, 120.0f}, 36);
    widget(*panel, "PendingCoinsIcon", {-160.0f, 10.0f}, {64.0f, 64.0f})->add<engine::Image>().sprite = "Coin";
    manager.summaryPendingCoinsText = summaryText(*panel, "PendingCoinsTxt", {-20.0f, 10.0f}, 32);
    widget(*panel, "PendingCashIcon", {-160.0f, -70.0f}, {64.0f, 64.0f})->add<engine::Image>().sprite = "Diamond";
    manager.summaryPendingCashText = summaryText(*panel, "PendingCashTxt", {-20.0f, -70.0f}, 32);
    engine::Ref<engine::SceneObject> close = widget(*panel, "CloseBtn", {0.0f, -160.0f}, {220.0f, 80.0f});
    close->add<engine::Image>().sprite = "Close";
    close->add<engine::Button>().onClick.bind(manager, "HideAchievementSummaryPanel");
    panel->setActive(false);
    manager.achievementSummaryPanel = panel;
}
