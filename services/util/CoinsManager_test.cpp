/*
 * Flies coins in a simulated world and checks when the wallet is paid, what the counter shows and
 * where the images are. `CoinFly` supplies a configured manager with 10 images, flights of 0.5 to
 * 1 second and a horizontal spread of 40, and its `run` notes the counter at each change of
 * balance. The layout test builds its own canvas instead, because its coins and target are UI
 * elements. Several tests depend on times chosen just below, between or beyond the two flight
 * limits.
 */
#include "services/util/CoinsManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/world.h"
#include "engine/tween/ui_tweens.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"

// A coin without a `UiRect`, so `placeAt` only sets its transform.
ENGINE_TEMPLATE(UtilsFlyingCoin) { root.add<engine::Image>(); }
ENGINE_TEMPLATE(UtilsFlyingUiCoin) {
    root.add<engine::UiRect>().grow = {32.0f, 32.0f};
    root.add<engine::Image>();
}

namespace {
const engine::Vector3 pickup{300.0f, 100.0f, 0.0f};

struct CoinFly {
    engine::test::World world;
    engine::Ref<CoinsManager> coins;
    engine::Ref<engine::Text> counter;
    engine::AssetRef<PlayerWallet> wallet = engine::AssetRef<PlayerWallet>::load("PlayerWallet");
    std::vector<int> shownWhenCredited;   // the counter's text each time the balance changed
    int lastBalance = 0;

    CoinFly() {
        engine::Ref<engine::SceneObject> hud = world.spawnObject("GoldCounter");
        counter = hud->add<engine::Text>();
        hud->add<engine::TweenComponent>().autoPlay = false;
        engine::Ref<engine::SceneObject> goal = world.spawnObject("GoldIcon");
        goal->transform().setPosition({50.0f, 700.0f, 0.0f});

        engine::Ref<engine::SceneObject> o = world.spawnObject("CoinFly");
        // `onWake` reads the target, the prefab and `maxCoins`, so the object stays inactive until
        // all fields are set.
        o->setActive(false);
        coins = o->add<CoinsManager>();
        coins->playerWallet = wallet;
        coins->currentGoldTxt = counter;
        coins->animatedCoinPrefab = engine::Templates::get("UtilsFlyingCoin");
        coins->target = goal;
        coins->maxCoins = 10;
        coins->spread = 40.0f;
        coins->minAnimDuration = 0.5f;
        coins->maxAnimDuration = 1.0f;
        o->setActive(true);
        world.frame();
    }

    int flying() const {
        int n = 0;
        const engine::Transform& t = coins->transform();
        // The manager parents its images to itself and deactivates the idle ones, so the active
        // children are the coins in the air.
        for (size_t i = 0; i < t.childCount(); ++i) n += t.child(i).object().activeSelf() ? 1 : 0;
        return n;
    }
    // Runs frame by frame, noting what the counter shows whenever the balance moved.
    void run(double seconds) {
        // Measured in unscaled time, so the loop also ends while the time scale is zero.
        const double end = engine::unscaledTime() + seconds;
        while (engine::unscaledTime() < end) {
            world.frame();
            if (wallet->GetCoins() != lastBalance) {
                lastBalance = wallet->GetCoins();
                // The text is read in the frame in which the balance moved, which would expose a
                // counter that is refreshed late.
                shownWhenCredited.push_back(std::stoi(counter->text));
            }
        }
    }
};
}  // namespace

TEST(CoinsManager, EachLandingCreditsItsShare) {
    struct Case { const char* name; int amount, reward, landings, credited; };
    // The share is rounded down: 50 over 5 gives 10 each, 7 over 8 gives 0, and 103 over 8 gives
    // 12 each, 96 in all. Coins with a share of 0 still count as landings.
    for (const Case& c : {Case{"five coins of fifty", 5, 50, 5, 50},
                          Case{"eight coins of seven credit nothing", 8, 7, 8, 0},
                          Case{"remainder dropped", 8, 103, 8, 96},
                          Case{"no coin at all", 0, 50, 0, 0}}) {
        SCOPED_TRACE(c.name);
        CoinFly f;
        EXPECT_EQ(CoinsManager::instance, f.coins);
        engine::LogCapture log;
        f.coins->AddCoins(pickup, c.amount, c.reward);
        EXPECT_EQ(f.flying(), c.amount);
        // Shorter than the quickest flight of 0.5 s, so every coin must still be in the air.
        f.run(0.45);
        EXPECT_EQ(f.coins->Coins(), 0);   // nothing credited before a coin lands
        EXPECT_EQ(f.wallet->GetCoins(), 0);
        // Brings the total to 1.15 s, beyond the longest flight of 1 s.
        f.run(0.7);
        EXPECT_EQ(f.coins->Coins(), c.landings);
        EXPECT_EQ(f.flying(), 0);
        EXPECT_EQ(f.wallet->GetCoins(), c.credited);
        if (c.landings > 0) { EXPECT_EQ(f.counter->text, std::to_string(c.credited)); }
        // The first noted text must be one share, the second two, and so on: 10, 20, up to 50.
        // Without any credit the list is empty, so the division by an `amount` of 0 is not
        // reached.
        for (size_t i = 0; i < f.shownWhenCredited.size(); ++i)
            EXPECT_EQ(f.shownWhenCredited[i], static_cast<int>(i + 1) * (c.credited / c.amount));
        if (c.amount == 5) { EXPECT_TRUE(log.contains("Current Gold == 10  Added Gold==10")); }
    }
}

TEST(CoinsManager, CoinsWithoutAnImageAreCreditedAtOnce) {
    CoinFly f;
    f.coins->AddCoins(pickup, 8, 80);
    f.coins->AddCoins(pickup, 8, 80);
    EXPECT_EQ(f.flying(), 10);                 // the second batch flies two
    EXPECT_EQ(f.wallet->GetCoins(), 60);       // its six other shares paid now
    // Ten landings of 10 add 100 to the 60 already paid, which makes 160.
    f.run(1.1);
    EXPECT_EQ(f.coins->Coins(), 10);
    EXPECT_EQ(f.wallet->GetCoins(), 160);

    f.coins->AddCoins(pickup, 10, 10);         // every image came back to the queue
    EXPECT_EQ(f.flying(), 10);
}

TEST(CoinsManager, FlightsFreezeAtTimeScaleZeroAndPayWhenDestroyed) {
    CoinFly f;
    // The flights follow scaled time, so three unscaled seconds must pass without a landing.
    engine::setTimeScale(0.0f);
    f.coins->AddCoins(pickup, 5, 50);
    f.run(3.0);
    EXPECT_EQ(f.coins->Coins(), 0);
    EXPECT_EQ(f.wallet->GetCoins(), 0);
    const engine::Transform& t = f.coins->transform();
    for (size_t i = 0; i < t.childCount(); ++i) {
        if (!t.child(i).object().activeSelf()) continue;
        const engine::Vector3 p = t.child(i).position();
        // The random start offset applies to x alone, at most 40 either way, so y must match
        // exactly.
        EXPECT_NEAR(p.x, pickup.x, 40.0f);
        EXPECT_FLOAT_EQ(p.y, pickup.y);
    }

    engine::setTimeScale(1.0f);
    // Lies between the shortest and the longest flight, so some coins should have landed and
    // others not.
    f.run(0.8);
    const int landed = f.coins->Coins();
    EXPECT_GT(landed, 0);
    EXPECT_LT(landed, 5);
    EXPECT_EQ(f.wallet->GetCoins(), landed * 10);
    // Destroying the manager makes `onDestroy` pay the remaining shares. With 2 coins landed, for
    // example, 20 is already in the wallet and 30 follows.
    engine::destroy(f.coins->object());   // the scene ends with coins in the air
    f.run(0.1);
    EXPECT_EQ(f.wallet->GetCoins(), 50);   // the landed shares plus the unlanded ones
}

TEST(CoinsManager, UiCoinsKeepTheirFlightThroughTheLayoutPass) {
    engine::test::World world;
    engine::Ref<engine::SceneObject> canvas = world.spawnObject("Hud");
    canvas->add<engine::UiRect>();
    canvas->add<engine::Canvas>();
    engine::Ref<engine::SceneObject> goal = engine::SceneObject::create("GoldIcon", *canvas);
    engine::UiRect& goalRect = goal->add<engine::UiRect>();
    goalRect.lo = goalRect.hi = {0.0f, 1.0f};   // top-left corner of the screen
    goalRect.pos = {80.0f, -60.0f};

    engine::Ref<engine::SceneObject> o = engine::SceneObject::create("CoinFly", *canvas);
    o->add<engine::UiRect>();
    o->setActive(false);
    engine::Ref<CoinsManager> coins = o->add<CoinsManager>();
    coins->playerWallet = engine::AssetRef<PlayerWallet>::load("PlayerWallet");
    coins->animatedCoinPrefab = engine::Templates::get("UtilsFlyingUiCoin");
    coins->target = goal;
    coins->maxCoins = 3;
    // Equal limits give every coin the same flight time, and `spread` stays at 0, so the start
    // position can be compared exactly.
    coins->minAnimDuration = coins->maxAnimDuration = 0.5f;
    o->setActive(true);
    world.frame();
    const engine::Vector3 goalAt = goal->transform().position();

    // Frozen time holds the coins at their start while layout passes run, so any shift comes from
    // the layout and not from the flight.
    engine::setTimeScale(0.0f);
    coins->AddCoins(pickup, 3, 3);
    world.runFrames(5);
    const engine::Transform& t = coins->transform();
    for (size_t i = 0; i < t.childCount(); ++i) {
        // Solving the rectangle puts the coin where its anchored position says. If `placeAt` had
        // moved only the transform, the coin would jump away from the pickup point here.
        t.child(i).object().find<engine::UiRect>()->rect();   // solved as drawing or a hit test would
        EXPECT_FLOAT_EQ(t.child(i).position().x, pickup.x);
        EXPECT_FLOAT_EQ(t.child(i).position().y, pickup.y);
    }
    engine::setTimeScale(1.0f);
    // Forty frames have to outlast the flight of 0.5 s. The landed images are inactive by then but
    // keep their last position, which must be the target's.
    world.runFrames(40);
    EXPECT_EQ(coins->Coins(), 3);
    for (size_t i = 0; i < t.childCount(); ++i) {
        t.child(i).object().find<engine::UiRect>()->rect();
        EXPECT_NEAR(t.child(i).position().x, goalAt.x, 0.01f);
        EXPECT_NEAR(t.child(i).position().y, goalAt.y, 0.01f);
    }
}

TEST(CoinsManager, CoinsInTheAirCostNoAllocationPerFrame) {
    CoinFly f;
    f.coins->AddCoins(pickup, 5, 50);
    // Launching and the first two frames may allocate; counting starts only after them.
    f.world.runFrames(2);
    engine::test::AllocationScope scope;
    f.world.runFrames(20);   // all still flying (the shortest flight is 0.5 s)
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_EQ(f.coins->Coins(), 0);
}
