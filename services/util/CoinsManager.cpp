/*
 * Turns a reward into coin images that fly to the counter and pay the wallet as they land.
 * `onWake` builds a ring of idle images and an equally long list of flight slots; `AddCoins` pairs
 * an image with a free slot and starts a tween, and `Arrive` gives both back and pays the share.
 * Shares that cannot fly are paid at once, and `onDestroy` pays those still in the air. Before
 * `onWake` has run there are no slots, so `AddCoins` credits everything directly.
 */
#include "services/util/CoinsManager.h"

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/tween/tween_system.h"
#include "engine/tween/ui_tweens.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"

ENGINE_FIELDS(CoinsManager, currentGoldTxt, animatedCoinPrefab, target, coinsAnimation)

namespace {
// Places an object at a world point. A UI element keeps the point through the next layout pass
// by moving its anchored position by the same amount.
void placeAt(engine::SceneObject& o, const engine::Vector3& world) {
    engine::Transform& t = o.transform();
    t.setPosition(world);
    engine::UiRect* rect = o.find<engine::UiRect>();
    if (!rect) return;
    // The local position just set is the goal. `apply` then moves the element to where its anchors
    // put it, and the difference goes into `pos`. If 300 is wanted and the layout gives 180,
    // `pos.x` grows by 120 and the second `apply` lands on 300.
    const engine::Vector3 wanted = t.localPosition();
    rect->apply();
    const engine::Vector3 laidOut = t.localPosition();
    rect->pos.x += wanted.x - laidOut.x;
    rect->pos.y += wanted.y - laidOut.y;
    rect->apply();
}

engine::Vector3 worldPositionOf(engine::SceneObject& o) {
    // The layout is applied first, as the transform could otherwise still hold a position from
    // before it.
    if (engine::UiRect* rect = o.find<engine::UiRect>()) rect->apply();
    return o.transform().position();
}
}  // namespace

void CoinsManager::onWake() {
    if (engine::SceneObject* to = target.get()) targetPosition = worldPositionOf(*to);
    // A negative count becomes zero here; cast directly to `size_t` it would turn into a huge
    // size.
    const size_t slots = maxCoins > 0 ? static_cast<size_t>(maxCoins) : 0;
    coinsQueue.assign(slots, {});
    flights.assign(slots, {});
    queueHead = 0;
    queueCount = 0;
    if (engine::SceneObject* prefab = animatedCoinPrefab.get()) {
        for (size_t i = 0; i < slots; ++i) {
            // Coins are made as children of this object and stay inactive while they wait in the
            // ring.
            engine::Ref<engine::SceneObject> coin = engine::create(*prefab, &transform());
            if (!coin) continue;
            coin->setActive(false);
            PutIdle(coin);
        }
    } else if (slots > 0) {
        engine::logError("CoinsManager has no coin image to fly");
    }
    if (engine::Text* label = currentGoldTxt.get())
        if (engine::TweenComponent* anim = label->find<engine::TweenComponent>()) coinsAnimation = anim->self();
}

void CoinsManager::onDestroy() {
    // Coins still in the air were part of a reported reward: pay them now rather than never.
    int unpaid = 0;
    for (Flight& f : flights) {
        if (!f.flying) continue;
        // Clearing the flag before the kill means that a late `Arrive` for this slot returns
        // without paying the share again.
        f.flying = false;
        f.tween.kill();
        unpaid += f.share;
    }
    if (unpaid != 0) Credit(unpaid);
}

bool CoinsManager::TakeIdle(engine::Ref<engine::SceneObject>& coin) {
    while (queueCount > 0) {
        coin = coinsQueue[queueHead];
        coinsQueue[queueHead] = {};
        // The head wraps at the end of the ring: with 10 slots, 9 is followed by 0. A non-zero
        // `queueCount` guarantees that the size is not zero here.
        queueHead = (queueHead + 1) % coinsQueue.size();
        --queueCount;
        if (coin) return true;   // a coin destroyed by someone else is dropped
    }
    return false;
}

void CoinsManager::PutIdle(const engine::Ref<engine::SceneObject>& coin) {
    // The full check also covers a ring without slots, where the modulo below would divide by
    // zero.
    if (!coin || queueCount >= coinsQueue.size()) return;
    // The tail is derived from head and count: with 10 slots, head 8 and 4 coins waiting, the next
    // one goes into slot 2.
    coinsQueue[(queueHead + queueCount) % coinsQueue.size()] = coin;
    ++queueCount;
}

void CoinsManager::Credit(int amount) {
    PlayerWallet* wallet = playerWallet.get();
    if (!wallet) {
        engine::logError("CoinsManager has no wallet; " + std::to_string(amount) + " coins not credited");
        return;
    }
    wallet->AddCoins(amount);
    // The label shows the balance read back from the wallet, not a running sum kept here.
    if (engine::Text* label = currentGoldTxt.get()) label->text = std::to_string(wallet->GetCoins());
}

void CoinsManager::PlayFlat(const engine::AudioClip& clip) {
    if (!clip) return;
    // A flat voice on this object: the coin sounds belong to the interface, not to a place.
    if (!sfxSource) {
        // The source is made on the first sound and reused for all later ones.
        engine::AudioSource& source = object().add<engine::AudioSource>();
        source.playOnEnable = false;
        source.spatialBlend = 0.0f;
        source.minDistance = 1.0f;
        source.maxDistance = 50.0f;
        sfxSource = source.self();
    }
    sfxSource->playOnce(clip, 1.0f);
}

void CoinsManager::AddCoins(engine::Vector3 collectedCoinPosition, int amount, int reward) {
    // Whole-number division drops the remainder: 103 over 8 coins is 12 each, 96 in total. An
    // `amount` of zero or less gives a share of 0 without dividing.
    const int share = amount > 0 ? reward / amount : 0;
    PlayFlat(bulkLaunchSFX);
    int skipped = 0;
    for (int i = 0; i < amount; ++i) {
        engine::Ref<engine::SceneObject> coin;
        int slot = -1;
        for (size_t f = 0; f < flights.size(); ++f)
            if (!flights[f].flying) { slot = static_cast<int>(f); break; }
        // The slot is tested first, so no image leaves the ring when there is no slot to track it.
        if (slot < 0 || !TakeIdle(coin)) {
            skipped += share;
            continue;
        }
        coin->setActive(true);
        engine::Vector3 start = collectedCoinPosition;
        start.x += engine::Random::range(-spread, spread);
        placeAt(*coin, start);
        const float seconds = engine::Random::range(minAnimDuration, maxAnimDuration);

        Flight& flight = flights[static_cast<size_t>(slot)];
        flight.coin = coin;
        flight.share = share;
        flight.flying = true;
        // The callbacks hold references that they test on each use, not raw pointers, since the
        // manager or the coin may be destroyed during the flight.
        const engine::Ref<CoinsManager> me = self();
        engine::Ref<engine::SceneObject> moving = coin;
        flight.tween = engine::tweens().to(
            [moving] {
                engine::TweenValue v;
                if (engine::SceneObject* o = moving.get()) {
                    const engine::Vector3 p = o->transform().position();
                    v.v[0] = p.x; v.v[1] = p.y; v.v[2] = p.z;
                }
                return v;
            },
            [moving](const engine::TweenValue& v) {
                if (engine::SceneObject* o = moving.get()) placeAt(*o, {v.v[0], v.v[1], v.v[2]});
            },
            engine::TweenValue{{targetPosition.x, targetPosition.y, targetPosition.z, 0.0f}}, seconds,
            [me] { return static_cast<bool>(me); });
        flight.tween.setEase(easeType).onComplete([me, slot] { if (CoinsManager* m = me.get()) m->Arrive(slot); });
    }
    // Shares of coins that could not fly were still promised to the player.
    if (skipped != 0) Credit(skipped);
}

void CoinsManager::Arrive(int slot) {
    Flight& flight = flights[static_cast<size_t>(slot)];
    // A slot that has already landed or been settled is ignored, so a share is paid only once.
    if (!flight.flying) return;
    flight.flying = false;
    if (engine::SceneObject* coin = flight.coin.get()) {
        coin->setActive(false);
        PutIdle(flight.coin);
    }
    // Cleared only after `PutIdle`, which receives this same reference and would ignore an empty
    // one.
    flight.coin = {};
    if (engine::TweenComponent* anim = coinsAnimation.get()) anim->restart();
    // Counts landings, including those whose share is 0 and those whose image was destroyed on the
    // way.
    ++_c;
    Credit(flight.share);
    PlayFlat(coinsHitSfx);
}
