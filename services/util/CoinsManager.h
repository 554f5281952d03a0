#pragma once
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/instance.h"
#include "engine/data/assets.h"
#include "engine/math/vector3.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"
#include "frontend/profile/PlayerWallet.h"

namespace engine {
class AudioSource;
class Text;
class TweenComponent;
}  // namespace engine

// The coin-fly of gameplay scenes: collected coins fly as images from a screen point to the HUD
// gold counter, and each coin that lands credits its share of the reward to the wallet, refreshes
// the counter and plays a coin sound. The wallet is credited in instalments, as coins land.
class CoinsManager : public engine::Behaviour {
    ENGINE_COMPONENT(CoinsManager, engine::Behaviour)

public:
    static inline engine::Instance<CoinsManager> instance;   // the last one that woke

    engine::AudioClip coinsHitSfx;       // each landing
    engine::AudioClip bulkLaunchSFX;     // once per batch
    engine::AssetRef<PlayerWallet> playerWallet;
    engine::Ref<engine::Text> currentGoldTxt;
    engine::Ref<engine::SceneObject> animatedCoinPrefab;   // one coin image
    engine::Ref<engine::SceneObject> target;               // where the coins fly to
    int maxCoins = 0;                    // images made on wake: the most that fly at once
    float minAnimDuration = 0.0f;
    float maxAnimDuration = 0.0f;
    engine::Ease easeType = engine::defaultEase;
    float spread = 0.0f;                 // half-width of the random horizontal start offset
    engine::Vector3 targetPosition;      // world position of `target`, read on wake
    engine::Ref<engine::TweenComponent> coinsAnimation;   // the counter's animation

    // Flies `amount` coin images from `collectedCoinPosition`, each crediting reward / amount
    // (whole numbers) when it lands. Coins that find no idle image credit their share at once.
    void AddCoins(engine::Vector3 collectedCoinPosition, int amount, int reward);

    int Coins() const { return _c; }     // coins landed since the component was made
    void SetCoins(int value) { _c = value; }

protected:
    void onWake() override;
    void onDestroy() override;

private:
    struct Flight {
        engine::Ref<engine::SceneObject> coin;
        engine::Tween tween;
        int share = 0;
        bool flying = false;
    };

    void Arrive(int flight);
    void Credit(int amount);
    void PlayFlat(const engine::AudioClip& clip);
    bool TakeIdle(engine::Ref<engine::SceneObject>& coin);
    void PutIdle(const engine::Ref<engine::SceneObject>& coin);

    // Idle coins, first in first out, as a fixed ring of maxCoins slots.
    std::vector<engine::Ref<engine::SceneObject>> coinsQueue;
    size_t queueHead = 0;
    size_t queueCount = 0;
    std::vector<Flight> flights;
    engine::Ref<engine::AudioSource> sfxSource;
    int _c = 0;
};
