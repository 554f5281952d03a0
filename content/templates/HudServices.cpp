// The coin-fly of the in-match HUD: ten coin images that fly from a pick-up's screen point to the
// gold counter in 0.5 to 1 s, spread up to 40 units sideways, crediting the wallet as they land.
#include "content/templates/HudServices.h"
#include "content/templates/ui_build.h"

#include "engine/audio/audio.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/data/assets.h"
#include "engine/tween/ui_tweens.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "frontend/profile/PlayerWallet.h"
#include "services/util/CoinsManager.h"

namespace {

using content_ui::widget;

}  // namespace

// One coin image of the coin-fly.
ENGINE_TEMPLATE(FlyingCoin) {
    root.add<engine::UiRect>().grow = {48.0f, 48.0f};
    auto& image = root.add<engine::Image>();
    image.sprite = "Coin";
    image.catchesPointer = false;
}

void hud_content::buildServices(engine::SceneObject& hudRoot) {
    // The counter pulses once at every landing.
    engine::Ref<engine::SceneObject> counter = widget(hudRoot, "CurrentGoldTxt", {-700.0f, 380.0f}, {200.0f, 60.0f});
    auto& goldText = counter->add<engine::Text>();
    goldText.text = "0";
    goldText.size = 36;
    content_ui::punch(*counter, 1.2f, 0.1f);

    engine::Ref<engine::SceneObject> goal = widget(hudRoot, "GoldIcon", {-820.0f, 380.0f}, {64.0f, 64.0f});
    goal->add<engine::Image>().sprite = "Coin";

    // Awake only once its links are set: the images are made and the goal is read on wake.
    engine::Ref<engine::SceneObject> fly = widget(hudRoot, "CoinFly", {0.0f, 0.0f}, {0.0f, 0.0f});
    fly->setActive(false);
    auto& coins = fly->add<CoinsManager>();
    coins.playerWallet = engine::AssetRef<PlayerWallet>::load("PlayerWallet");
    coins.currentGoldTxt = goldText;
    coins.animatedCoinPrefab = engine::Templates::get("FlyingCoin");
    coins.target = goal;
    coins.maxCoins = 10;
    coins.spread = 40.0f;
    coins.minAnimDuration = 0.5f;
    coins.maxAnimDuration = 1.0f;
    coins.easeType = engine::Ease::InQuad;
    coins.coinsHitSfx = engine::Audio::addClip("CoinHit", {0.2f});
    coins.bulkLaunchSFX = engine::Audio::addClip("CoinLaunch", {0.2f});
    fly->setActive(true);
}
