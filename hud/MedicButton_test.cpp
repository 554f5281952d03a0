/*
 * Drives the medic button through the real first-person HUD: button clicks, kit changes, video
 * rewards and the offer's close button. MedicHud writes the stored count, builds the HUD while it
 * is switched off, sets the button's fields and then switches it on, so the button starts with the
 * values a case chose. The tests then compare four things that must agree: the count in hand, the
 * painted text, the stored "medics" value and the player's health. Game time scale and fixed step
 * are engine-wide, so the tests that pause the game set them by hand and expect or put back normal
 * speed.
 */
#include "hud/MedicButton.h"

#include <gtest/gtest.h>

#include <cmath>

#include "content/templates/HudExtras.h"
#include "content/templates/HudHub.h"
#include "engine/audio/audio_source.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/data/prefs.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/widgets.h"
#include "hud/GamePlayUIController.h"
#include "player/FPSPlayer.h"

namespace {
// Counts the raises of the button's own event.
class Receiver : public engine::Behaviour {
    ENGINE_COMPONENT(Receiver, engine::Behaviour)

public:
    int calls = 0;
    void Received() { ++calls; }
};
// Registered by name because the fixture binds the button's event to the string "Received".
ENGINE_METHODS(Receiver, Received)

// The first-person HUD with its medic button, and optionally a player.
struct MedicHud {
    // Declared first, so it is destroyed last: the references below go away while the world they
    // point into still exists.
    engine::test::World world;
    MedicButton* medic = nullptr;
    engine::Ref<FPSPlayer> player;
    engine::Ref<Receiver> receiver;

    // Builds a HUD that has already started. `hp` and `maxHp` count only with a player, and
    // `saved` decides whether the button uses the stored count at all.
    MedicHud(int storedMedics, bool withPlayer, float hp = 40.0f, float maxHp = 100.0f, bool saved = true) {
        engine::Prefs::setInt("medics", storedMedics);
        if (withPlayer) {
            player = world.spawn<FPSPlayer>("Player");
            player->hitPoints = hp;
            player->maximumHitPoints = maxHp;
        }
        engine::Ref<engine::SceneObject> root = world.spawnObject("Hud");
        // The root stays off until the button's fields and its event are set; switched on earlier,
        // the button could start with the template's `saveQuantity` instead of the case's.
        root->setActive(false);
        hud_content::buildHudHub(*root, true, false);
        hud_content::buildExtras(*root);
        medic = root->findInChildren<MedicButton>(true);
        medic->saveQuantity = saved;
        receiver = world.spawn<Receiver>("Receiver");
        medic->onRecieveMedic.bind(*receiver, "Received");
        root->setActive(true);
        // One frame lets the button start, so tests see the count it has read and painted.
        world.frame();
    }
    // Raises the click of the Button beside the component instead of calling the medic code, so
    // the wiring of the click is covered too.
    void press() { medic->find<engine::Button>()->onClick.raise(); }
    bool offerShown() const { return medic->WatchVideoToGetMedic->activeSelf(); }
};
}  // namespace

// One press per case in a fresh HUD. A used kit must show in all its effects together, and a
// refused press must leave health, store, sound, flash and event untouched.
TEST(MedicButton, APressSpendsOneKitOnlyWhenThePlayerCanBeHealed) {
    struct Case {
        const char* name;
        int stored;
        bool withPlayer;
        float hp, maxHp;
        int expectCount;
        float expectHp;
        bool healed;  // flash, sound, event and the log line
        bool offer;
    };
    const Case cases[] = {
        {"hurt player", 2, true, 40.0f, 100.0f, 1, 100.0f, true, false},
        {"regeneration is capped by the maximum", 1, true, 150.0f, 200.0f, 0, 200.0f, true, false},
        {"full health keeps the kit", 2, true, 100.0f, 100.0f, 2, 100.0f, false, false},
        {"dead below one point keeps the kit", 2, true, 0.5f, 100.0f, 2, 0.5f, false, false},
        {"no player still uses the kit", 2, false, 0.0f, 0.0f, 1, 0.0f, true, false},
        {"no kits opens the offer", 0, true, 40.0f, 100.0f, 0, 40.0f, false, true},
        {"a negative stored count reads as none", -3, true, 40.0f, 100.0f, 0, 40.0f, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MedicHud hud(c.stored, c.withPlayer, c.hp, c.maxHp);
        // Starts capturing after the HUD is built, so lines logged during its start do not count
        // towards the press.
        engine::LogCapture log;
        hud.press();
        EXPECT_EQ(hud.medic->currentQuanity, c.expectCount);
        EXPECT_EQ(hud.medic->medicQuantity->text, std::to_string(c.expectCount));
        // A refused press writes nothing: with -3 stored the button shows 0, yet the store still
        // holds -3.
        EXPECT_EQ(engine::Prefs::getInt("medics"), c.healed ? c.expectCount : c.stored);
        // `hud.player` is set only when the case spawned one; the case without a player must not
        // reach through it.
        if (c.withPlayer) {
            EXPECT_FLOAT_EQ(hud.player->hitPoints, c.expectHp);
        }
        EXPECT_EQ(log.contains("Playing Medic flash"), c.healed);
        // A used kit also logs at error level, so such a line is expected here and its absence
        // marks a refused press.
        EXPECT_EQ(log.count(engine::LogLevel::Error) > 0, c.healed);
        EXPECT_EQ(hud.receiver->calls, c.healed ? 1 : 0);
        EXPECT_EQ(hud.medic->medicSoundEffect->isPlaying(), c.healed);
        EXPECT_FLOAT_EQ(hud.medic->medicFlash->alpha(), c.healed ? 1.0f : 0.0f);
        EXPECT_EQ(hud.offerShown(), c.offer);
    }
}

TEST(MedicButton, TheFlashFadesOutOverOneSecondOfGameTime) {
    MedicHud hud(2, true);
    hud.press();
    hud.world.runUntil(engine::realTime() + 0.5);
    // The fade follows a quarter sine: at half a second alpha is 1 - sin(pi/4), about 0.293. The
    // tolerance of 0.03 covers the frame on which the run stops.
    EXPECT_NEAR(hud.medic->medicFlash->alpha(), 1.0f - std::sin(0.5f * 3.14159265f / 2.0f), 0.03f);
    engine::setTimeScale(0.0f);  // a paused game holds the flash
    const float held = hud.medic->medicFlash->alpha();
    // `runUntil` counts real time, so frames keep running for a second although game time stands
    // still.
    hud.world.runUntil(engine::realTime() + 1.0);
    EXPECT_FLOAT_EQ(hud.medic->medicFlash->alpha(), held);
    engine::setTimeScale(1.0f);
    // 0.5 s before the pause plus 0.55 s after it makes 1.05 s of game time, just past the end of
    // the fade.
    hud.world.runUntil(engine::realTime() + 0.55);
    EXPECT_FLOAT_EQ(hud.medic->medicFlash->alpha(), 0.0f);
}

// Builds the HUD by hand instead of through MedicHud because `defaultMedicsQuantity` must also be
// set before the button starts. The unsaved cases store 5 to show that this value is ignored.
TEST(MedicButton, TheCountStartsFromTheStoreOrTheDefaultAndIsPainted) {
    struct Case { const char* name; int stored; bool saved; int defaultCount; int expect; bool active; };
    for (const Case& c : {Case{"stored", 3, true, 1, 3, true}, Case{"stored none", 0, true, 1, 0, false},
                          Case{"unsaved default", 5, false, 1, 1, true},
                          Case{"unsaved zero", 5, false, 0, 0, false}}) {
        SCOPED_TRACE(c.name);
        engine::test::World world;
        engine::Prefs::setInt("medics", c.stored);
        engine::Ref<engine::SceneObject> root = world.spawnObject("Hud");
        root->setActive(false);
        hud_content::buildHudHub(*root, true, false);
        hud_content::buildExtras(*root);
        MedicButton& medic = *root->findInChildren<MedicButton>(true);
        medic.saveQuantity = c.saved;
        medic.defaultMedicsQuantity = c.defaultCount;
        root->setActive(true);
        world.frame();
        EXPECT_EQ(medic.currentQuanity, c.expect);
        EXPECT_EQ(medic.medicQuantity->text, std::to_string(c.expect));
        // The digits are black in all four cases; just the picture behind them tells an empty
        // button from a stocked one.
        EXPECT_EQ(medic.medicQuantity->color, (engine::Color{0.0f, 0.0f, 0.0f, 1.0f}));
        EXPECT_EQ(medic.medicQuantityImage->color, c.active ? medic.activeColor : medic.emptyColor);
    }
}

TEST(MedicButton, AnUnsavedButtonLeavesTheStoreAlone) {
    MedicHud hud(4, true, 40.0f, 100.0f, false);
    hud.medic->UpdateMedicKits(2);
    hud.press();
    EXPECT_EQ(hud.medic->currentQuanity, 2);  // the default 1, plus 2, minus 1
    // Still the 4 stored at the beginning: neither adding kits nor using one wrote to the store.
    EXPECT_EQ(engine::Prefs::getInt("medics"), 4);
}

// Adding kits changes the count in hand and its text at once but not the store. Here 1 + 3 shows 4
// while 1 stays stored, and the press then writes 4 - 1 = 3.
TEST(MedicButton, KitsAddedInTheMatchReachTheStoreWithTheNextUse) {
    MedicHud hud(1, true);
    hud.medic->UpdateMedicKits(3);
    EXPECT_EQ(hud.medic->medicQuantity->text, "4");
    EXPECT_EQ(engine::Prefs::getInt("medics"), 1);
    hud.press();
    EXPECT_EQ(engine::Prefs::getInt("medics"), 3);
    hud.medic->UpdateMedicKits(-10);  // never below none
    EXPECT_EQ(hud.medic->currentQuanity, 0);
}

TEST(MedicButton, VideoRewardsRefillTheKitsAndLeaveTheOfferAtNormalSpeed) {
    struct Case { const char* name; int stored; int amount; int expect; };  // amount < 0: the plain reward
    for (const Case& c : {Case{"plain reward replaces the count", 0, -1, 2},
                          Case{"sized reward adds to the stored count", 2, 3, 5}}) {
        SCOPED_TRACE(c.name);
        MedicHud hud(c.stored, true);
        // Makes the count in hand differ from the store, so the results show which one a reward
        // builds on. The sized case holds 3 with 2 stored, and a reward of 3 must give 2 + 3 = 5,
        // not 6.
        hud.medic->UpdateMedicKits(1);  // a kit the store has not seen yet
        hud.medic->WatchVideoToGetMedic->setActive(true);
        engine::setTimeScale(0.0f);  // the offer's pause
        engine::setFixedStep(0.0f);
        engine::LogCapture log;
        if (c.amount < 0) {
            // The plain reward is called by its method name, which also proves that the name is
            // registered.
            EXPECT_TRUE(engine::invokeMethod(*hud.medic, "Medicrewrad"));
        } else {
            hud.medic->Medicrewrad(c.amount);
        }
        EXPECT_EQ(hud.medic->currentQuanity, c.expect);
        EXPECT_EQ(hud.medic->medicQuantity->text, std::to_string(c.expect));
        EXPECT_EQ(engine::Prefs::getInt("medics"), c.expect);
        EXPECT_FALSE(hud.offerShown());
        EXPECT_FLOAT_EQ(engine::timeScale(), 1.0f);
        EXPECT_FLOAT_EQ(engine::fixedStep(), 0.02f);
        EXPECT_TRUE(log.contains("RewardedAd_penal_Medic"));
    }
}

// Closing must hide the offer and bring back normal speed without granting a kit, so the count is
// still 0 at the end.
TEST(MedicButton, ClosingTheOfferResumesTheMatch) {
    MedicHud hud(0, true);
    hud.press();
    ASSERT_TRUE(hud.offerShown());
    // The pause is set here by hand, so the checks below prove that closing undoes it.
    engine::setTimeScale(0.0f);
    engine::setFixedStep(0.0f);
    // The close button of the offer, as the HUD binds it.
    engine::Transform* close = hud.medic->WatchVideoToGetMedic->transform().find("CloseBtn");
    // Stops the test if the button is not found, since the next line dereferences the pointer.
    ASSERT_NE(close, nullptr);
    close->object().find<engine::Button>()->onClick.raise();
    EXPECT_FALSE(hud.offerShown());
    EXPECT_FLOAT_EQ(engine::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(engine::fixedStep(), 0.02f);
    EXPECT_EQ(hud.medic->currentQuanity, 0);
}
