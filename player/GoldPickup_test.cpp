/*
 * Collects gold in a simulated level and checks the sound, the toast and the wallet balance, then
 * checks how weapon models register with a character body. The Gold fixture builds the level and
 * runs a few frames, after which most tests call PickUp directly and one goes through the physics
 * trigger. Coins reach the wallet when they land, so the balance is read after simulated time has
 * passed. Toasts and the switched-off pick-up are visible at once.
 */
#include "player/GoldPickup.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "engine/tween/ui_tweens.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "hud/feedback/PickUpResponder.h"
#include "hud/feedback/PickUpsRespondController.h"
#include "player/FPSPlayer.h"
#include "player/PlayerCharacter.h"
#include "player/TPWeaponResponder.h"
#include "player/ZirObjectPool.h"
#include "services/util/CoinsManager.h"

ENGINE_TEMPLATE(GoldPickupFlyingCoin) { root.add<engine::Image>(); }

namespace {
using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

// A level with the main camera, the player's sound pool, the coin-fly (up to 10 coins, flights of
// 0.5 to 1 s) into the stored wallet, two toasts, the player and a gold pick-up in front of him.
struct Gold {
    struct Services {
        bool coinFly = true, toasts = true;
    };
    engine::test::World world;
    // The coin-fly is given this same asset, so GetCoins here reads what the landings credited.
    engine::AssetRef<PlayerWallet> wallet = engine::AssetRef<PlayerWallet>::load("PlayerWallet");
    Ref<engine::Camera> camera;
    Ref<ZirObjectPool> pool;
    Ref<CoinsManager> coins;
    Ref<PickUpsRespondController> toasts;
    Ref<SceneObject> playerObj;
    Ref<GoldPickup> gold;

    Gold() : Gold(Services{}) {}
    explicit Gold(Services with, int minGold = 10, int maxGold = 20) {
        Ref<SceneObject> cam = world.spawnObject("Main Camera");
        cam->setTag("MainCamera");
        cam->transform().setPosition({0, 1.8f, 0});
        camera = cam->add<engine::Camera>();
        pool = world.spawn<ZirObjectPool>("ObjectPool");
        pool->objRegistry.resize(1);
        pool->objRegistry[0].prefab = engine::Templates::get("PooledAudio");
        pool->objRegistry[0].poolSize = 4;
        if (with.coinFly) {
            Ref<SceneObject> counter = world.spawnObject("GoldCounter");
            Ref<SceneObject> o = world.spawnObject("CoinFly");
            // Inactive while its fields are set, so that the coin-fly wakes with its wallet,
            // counter and coin template in place.
            o->setActive(false);
            coins = o->add<CoinsManager>();
            coins->playerWallet = wallet;
            coins->currentGoldTxt = counter->add<engine::Text>();
            coins->animatedCoinPrefab = engine::Templates::get("GoldPickupFlyingCoin");
            coins->target = counter;
            coins->maxCoins = 10;
            coins->minAnimDuration = 0.5f;
            // The longest flight lasts 1 s, which is why the tests wait 1.2 s before reading the
            // wallet.
            coins->maxAnimDuration = 1.0f;
            o->setActive(true);
        }
        if (with.toasts) {
            toasts = world.spawn<PickUpsRespondController>("PickUpToasts");
            for (int i = 0; i < 2; ++i) {
                Ref<SceneObject> o = SceneObject::create("Toast", toasts->object());
                // Toasts begin switched off; toastText takes the first active one as the toast
                // being shown.
                o->setActive(false);
                auto& toast = o->add<PickUpResponder>();
                toast.thisTransformComponent = o->add<engine::UiRect>();
                toast.thisCanvasGroup = o->add<engine::UiGroup>();
                toast.ImageComponent = SceneObject::create("Icon", *o)->add<engine::Image>();
                toast.amount = SceneObject::create("Amount", *o)->add<engine::Text>();
                toasts->pickUpResponders.push_back(toast.self());
            }
        }
        playerObj = world.spawnObject("Player");
        playerObj->setActive(false);  // only its component matters to the pick-up
        playerObj->add<FPSPlayer>();
        Ref<SceneObject> item = world.spawnObject("Gold");
        // The bounds, icon and sound are set while the item is off, so the check in onStart sees
        // the final bounds.
        item->setActive(false);
        item->transform().setPosition({0, 1.0f, 4.0f});
        gold = item->add<GoldPickup>();
        gold->minGoldAmount = minGold;
        gold->maxGoldAmount = maxGold;
        gold->icon = "GoldIcon";
        gold->pickSound = engine::Audio::clip("Clip1s");
        item->setActive(true);
        world.runFrames(3);
    }
    // The text of the first visible toast, or an empty string when none is visible. It goes
    // through the toast controller, so it must not be called on a level built without toasts.
    std::string toastText() const {
        for (const auto& t : toasts->pickUpResponders)
            if (t->object().activeSelf()) return t->amount->text;
        return "";
    }
};

TEST(GoldPickup, ThePlayerCollectsSoundCoinsAndToast) {
    Gold g;
    engine::LogCapture log;
    const Vector3 screen = g.camera->worldToScreen(g.gold->transform().position());
    engine::Random::seed(7);
    g.gold->PickUp(*g.playerObj);
    // Seeding again with 7 replays the draw that PickUp made. This holds as long as nothing in
    // PickUp takes a random number before the reward does.
    engine::Random::seed(7);
    const int reward = engine::Random::range(10, 20);
    EXPECT_FALSE(g.gold->object().activeSelf());
    const engine::AudioSource* played = g.pool->objRegistry[0].pooledObjs[0]->find<engine::AudioSource>();
    EXPECT_EQ(played->clip.name(), "Clip1s");
    EXPECT_EQ(played->transform().position(), g.gold->transform().position());
    EXPECT_FLOAT_EQ(played->volume(), 1.0f);
    EXPECT_FLOAT_EQ(played->spatialBlend, 1.0f);
    EXPECT_FLOAT_EQ(played->minDistance, 1.0f);
    EXPECT_FLOAT_EQ(played->maxDistance, 50.0f);
    EXPECT_EQ(g.toastText(), "+" + std::to_string(reward));
    // Five coins leave from the pick-up's screen point raised by 1.5.
    int flying = 0;
    // The coins are children of the coin-fly, and those not in flight are inactive and skipped. No
    // frame has run since the pick-up, so the flying ones are still at their starting height.
    for (size_t i = 0; i < g.coins->transform().childCount(); ++i) {
        const engine::Transform& coin = g.coins->transform().child(i);
        if (!coin.object().activeSelf()) continue;
        ++flying;
        EXPECT_NEAR(coin.position().y, screen.y + 1.5f, 1e-3f);
    }
    EXPECT_EQ(flying, 5);
    g.world.runUntil(engine::unscaledTime() + 1.2);
    // Integer division gives each of the five coins an equal share: a reward of 17 credits 17 / 5
    // * 5 = 15.
    EXPECT_EQ(g.wallet->GetCoins(), reward / 5 * 5);
}

// Each coin carries 13 / 5 = 2, so five landings credit 10, while the toast shows the full 13. The
// captured line is that of the first landing, with 2 in the wallet.
TEST(GoldPickup, ThirteenCreditsTenInFiveLandingsOfTwo) {
    Gold g(Gold::Services{}, 13, 13);
    engine::LogCapture log;
    g.gold->PickUp(*g.playerObj);
    EXPECT_EQ(g.toastText(), "+13");
    g.world.runUntil(engine::unscaledTime() + 1.2);
    EXPECT_EQ(g.wallet->GetCoins(), 10);
    EXPECT_EQ(g.coins->Coins(), 5);
    EXPECT_TRUE(engine::test::hasLine(log, "Current Gold == 2  Added Gold==2"));
}

TEST(GoldPickup, TheRewardExcludesTheUpperBound) {
    Gold g;
    std::set<int> seen;
    // Draws straight from the generator with the pick-up's bounds. Over 10000 draws from ten
    // values, both ends of the range are practically certain to turn up.
    for (int i = 0; i < 10000; ++i) seen.insert(engine::Random::range(g.gold->minGoldAmount, g.gold->maxGoldAmount));
    EXPECT_EQ(*seen.begin(), 10);
    EXPECT_EQ(*seen.rbegin(), 19);
    // Equal bounds leave no room below the excluded upper end, and the draw then gives the bound
    // itself.
    Gold equal(Gold::Services{}, 10, 10);
    equal.gold->PickUp(*equal.playerObj);
    EXPECT_EQ(equal.toastText(), "+10");
}

TEST(GoldPickup, AnythingButThePlayerLeavesItWhereItIs) {
    Gold g;
    Ref<SceneObject> npc = g.world.spawnObject("Npc");
    // The object has no FPSPlayer, so PickUp returns before the sound, the switch-off and the
    // draw.
    g.gold->PickUp(*npc);
    EXPECT_TRUE(g.gold->object().activeSelf());
    EXPECT_EQ(g.toastText(), "");
}

TEST(GoldPickup, WithoutTheCoinFlyTheToastShowsAndNoCoinsArrive) {
    Gold g(Gold::Services{.coinFly = false});
    g.gold->PickUp(*g.playerObj);
    // Looking for '+' at position 0 only tests that the toast begins with it; the amount is random
    // here.
    EXPECT_EQ(g.toastText().rfind('+', 0), 0u);
    g.world.runUntil(engine::unscaledTime() + 1.2);
    EXPECT_EQ(g.wallet->GetCoins(), 0);
}

TEST(GoldPickup, WithoutToastsOnlyTheCoinsCome) {
    // 15 splits into five shares of 3 with no remainder, so the whole reward arrives.
    Gold g(Gold::Services{.toasts = false}, 15, 15);
    g.gold->PickUp(*g.playerObj);
    g.world.runUntil(engine::unscaledTime() + 1.2);
    EXPECT_EQ(g.wallet->GetCoins(), 15);
}

TEST(GoldPickup, TwoPlayerCollidersInOneStepCollectOnce) {
    Gold g(Gold::Services{}, 12, 12);
    engine::Collider& trigger = g.gold->object().add<engine::BoxCollider>();
    trigger.setTrigger(true);
    // Kinematic, so the body takes part in trigger contacts without falling or being pushed away.
    g.gold->object().add<engine::RigidBody>().setKinematic(true);
    // The player's capsule and lean collider both reach into the trigger in one step.
    g.playerObj->find<FPSPlayer>()->setEnabled(false);
    // The same position as the gold, so both colliders overlap its trigger from the start.
    g.playerObj->transform().setPosition({0, 1.0f, 4.0f});
    g.playerObj->add<engine::SphereCollider>().setRadius(0.3f);
    g.playerObj->add<engine::CapsuleCollider>().setRadius(0.2f);
    // Activated after both colliders are added, so they enter the trigger together.
    g.playerObj->setActive(true);
    g.world.runUntil(engine::unscaledTime() + 1.5);
    EXPECT_FALSE(g.gold->object().activeSelf());
    // A second collection would have brought the balance to 20.
    EXPECT_EQ(g.wallet->GetCoins(), 10);  // 12 in five shares of 2
    EXPECT_EQ(g.coins->Coins(), 5);
}

TEST(GoldPickup, BadBoundsAreOneErrorAndANegativeRewardCreditsNothing) {
    {
        // Capturing starts before the level is built, because the bounds are checked during the
        // frames that the fixture's constructor runs.
        engine::LogCapture log;
        Gold reversed(Gold::Services{}, 20, 10);
        EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "reversed"), 1);
        reversed.gold->PickUp(*reversed.playerObj);
        const std::string toast = reversed.toastText();
        // Makes sure that something follows the plus sign, since std::stoi throws on an empty
        // string.
        ASSERT_GT(toast.size(), 1u);
        const int reward = std::stoi(toast.substr(1));
        // Bounds 20 and 10 still give 10 to 19, so the larger bound stays excluded when they are
        // reversed.
        EXPECT_GE(reward, 10);
        EXPECT_LE(reward, 19);
    }
    {
        engine::LogCapture log;
        // With 0 excluded the draw lies between -5 and -1, so each possible reward is negative:
        // the wallet stays at 0, yet the pick-up is used up.
        Gold negative(Gold::Services{}, -5, 0);
        EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "below 0"), 1);
        negative.gold->PickUp(*negative.playerObj);
        negative.world.runUntil(engine::unscaledTime() + 1.2);
        EXPECT_EQ(negative.wallet->GetCoins(), 0);
        EXPECT_FALSE(negative.gold->object().activeSelf());
    }
}

// ---------------------------------------------------------------- weapon responders

TEST(TPWeaponResponder, TheLastEnabledModelIsTheBodysAndDisablingKeepsIt) {
    engine::test::World world;
    Ref<SceneObject> body = world.spawnObject("Body");
    Ref<PlayerCharacter> character = body->add<PlayerCharacter>();
    Ref<SceneObject> hand = SceneObject::create("RightHand", *body);
    // Creates the model switched off, so that it registers with the body when the test activates
    // it and not on creation.
    auto model = [&](const char* name) -> Ref<TPWeaponResponder> {
        Ref<SceneObject> o = SceneObject::create(name, *hand);
        o->setActive(false);
        return Ref<TPWeaponResponder>(&o->add<TPWeaponResponder>());
    };
    Ref<TPWeaponResponder> rifle = model("Rifle"), sniper = model("Sniper");
    rifle->object().setActive(true);
    EXPECT_EQ(character->currentTPWeaponResponder.get(), rifle.get());
    sniper->object().setActive(true);
    EXPECT_EQ(character->currentTPWeaponResponder.get(), sniper.get());
    EXPECT_EQ(sniper->PlayerCharacterComponent.get(), character.get());
    sniper->object().setActive(false);
    // The rifle is still active, but switching the sniper off does not hand the place back to it.
    EXPECT_EQ(character->currentTPWeaponResponder.get(), sniper.get());
}

TEST(TPWeaponResponder, AModelOutsideAnyBodyIsOneErrorAndRegistersNothing) {
    engine::test::World world;
    // A body exists in the same world but is not a parent of the stray weapon, so a responder that
    // took just any character would be caught here.
    Ref<SceneObject> body = world.spawnObject("Body");
    Ref<PlayerCharacter> character = body->add<PlayerCharacter>();
    engine::LogCapture log;
    Ref<SceneObject> stray = world.spawnObject("StrayWeapon");
    stray->add<TPWeaponResponder>();
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "StrayWeapon"), 1);
    EXPECT_FALSE(character->currentTPWeaponResponder);
}

}  // namespace
