// The rank-up panel on its own canvas, over the test rank table "RanksTest"
// (leaving rank 1 for rank 2, whose target is 2500 XP). The preview holds a block for rank 3 with
// a weapon gated at 3, a skin without a gate and one coin amount; "RankUpPreviewTest" opens that
// preview in its designers' test mode. The "RankUp" run performs one rank-up from a fresh store
// and closes the panel with its continue button as a player would.
#include <string>

#include "content/templates/ui_build.h"
#include "engine/core/app.h"
#include "engine/core/autopilot.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "engine/data/assets.h"
#include "engine/input/input.h"
#include "engine/input/input_source.h"
#include "engine/ui/graphics.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_rect.h"
#include "frontend/profile/RankShiftcontroller.h"
#include "frontend/profile/RankedPreviewItemsHandler.h"
#include "frontend/profile/RanksProfiles.h"
#include "frontend/shop/CustomGunsDetail.h"
#include "frontend/shop/SkinsAssetFile.h"

namespace {

using content_ui::widget;

constexpr int previewRank = 3;

RankShiftcontroller* buildRankUpScene() {
    engine::Ref<engine::SceneObject> canvas = engine::SceneObject::create("Canvas");
    canvas->add<engine::UiRect>().grow = {1920.0f, 1080.0f};
    canvas->add<engine::Canvas>();
    canvas->add<engine::PointerReceiver>();

    // The screen that follows the panel on a result screen.
    engine::Ref<engine::SceneObject> rewards = widget(*canvas, "RewardPanel", {0.0f, 0.0f}, {1200.0f, 600.0f});
    rewards->add<engine::Image>().color = {0.1f, 0.2f, 0.1f, 0.9f};
    auto& title = widget(*rewards, "Title", {0.0f, 0.0f}, {1000.0f, 100.0f})->add<engine::Text>();
    title.text = "Rewards";
    title.size = 48;
    title.alignment = engine::TextAlign::MiddleCenter;
    rewards->setActive(false);

    engine::Ref<engine::SceneObject> panel = engine::create("RankUpPanel");
    if (!panel) return nullptr;
    panel->transform().setParent(&canvas->transform(), false);
    auto* shift = panel->find<RankShiftcontroller>();
    if (!shift) return nullptr;
    const auto ranks = engine::AssetRef<RanksProfiles>::load("RanksTest");
    shift->RankProfiles = ranks;
    shift->rewardPanel = rewards;

    if (RankedPreviewItemsHandler* preview = shift->RankRewardsHandler.get()) {
        preview->RankedRewards.clear();
        for (int rank = 0; rank <= previewRank; ++rank) {
            RankedRewardItemsBlock block;
            block.RankNo = rank;
            block.PlayerRankProfile = ranks;
            block.GoldSprite = "Coin";
            if (rank == previewRank) {
                block.WeaponsToUnlock.push_back(engine::AssetRef<CustomGunsDetail>::load("RankGateTestGun"));
                block.SkinsToUnlock.push_back(engine::AssetRef<SkinsAssetFile>::load("UngatedTestSkin"));
                block.CurrencyRewards = {500};
            }
            preview->RankedRewards.push_back(block);
        }
    }
    return shift;
}

}  // namespace

ENGINE_SCENE(RankUpTest, Fixture, "the rank-up panel over the test rank table") { buildRankUpScene(); }

// The preview on its own, playing its rank-3 block at once: the designers' way of checking a
// block without a rank-up.
ENGINE_SCENE(RankUpPreviewTest, Fixture, "the rank-up panel's preview in its designers' test mode") {
    RankShiftcontroller* shift = buildRankUpScene();
    RankedPreviewItemsHandler* preview = shift ? shift->RankRewardsHandler.get() : nullptr;
    if (!preview) return;
    preview->IsTesting = true;
    preview->RankId = previewRank;
    preview->transform().setParent(shift->transform().parent(), false);
    preview->object().setActive(true);
}

namespace {

void rankUpTestSay(const std::string& text) { engine::logInfo("[RankUp] " + text); }

std::string textOf(const engine::Ref<engine::Text>& text) { return text ? text->text : std::string("(none)"); }

bool active(const engine::Ref<engine::SceneObject>& o) { return o && o->activeInHierarchy(); }

engine::Vector2 centreOf(const engine::SceneObject& o) {
    return o.find<engine::UiRect>()->worldCentre();
}

// A result screen's hand-over (1000 XP reached, 150 still to add), then the player's view of the
// panel: the new rank at once, the bar, the continue button, a tap on it.
class RankUpPilot : public engine::Autopilot {
public:
    void frameStart() override {
        if (!shift) {
            shift = engine::findFirstOfType<RankShiftcontroller>(true);
            if (!shift) return;
            shift->Init(1000.0f, 150.0f);
            shift->object().setActive(true);
            report();
            return;
        }
        if (tapFrames == 1) engine::Input::source().touch(1, tapAt, engine::TouchPhase::Began);
        if (tapFrames == 2) engine::Input::source().touch(1, tapAt, engine::TouchPhase::Ended);
        if (tapFrames > 0) ++tapFrames;
    }

    void frameEnd() override {
        if (!shift || closed) return;
        if (!barShown && active(shift->FillBarBg)) {
            barShown = true;
            report();
        }
        if (tapFrames == 0 && active(shift->ContinueButton)) {
            report();
            tapAt = centreOf(*shift->ContinueButton);
            tapFrames = 1;
        }
        if (!shift->object().activeSelf()) {
            closed = true;
            rankUpTestSay("closed");
            engine::App::quit();
        }
    }

private:
    void report() { rankUpTestSay(textOf(shift->CurrentAcquiredRank) + " " + textOf(shift->NextRankXp)); }

    engine::Ref<RankShiftcontroller> shift;
    bool barShown = false;
    bool closed = false;
    int tapFrames = 0;   // 1: touch down next frame, 2: up, then counting
    engine::Vector2 tapAt;
};

}  // namespace

ENGINE_AUTOPILOT(RankUp, RankUpPilot,
                 "RankUpTest: one rank-up from a fresh store, closed with the continue button")
