// The battle royale's match services on small fixtures: the kill book, the bots' death reports,
// the announcer, the revive panel and the zone start of the drop panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <limits>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "enemies/AIDamageComponent.h"
#include "modes/battleroyale/BRAnnouncer.h"
#include "modes/battleroyale/BRManagerController.h"
#include "modes/battleroyale/BRPoolIdentifier.h"
#include "modes/battleroyale/BRZoneManager.h"
#include "modes/battleroyale/BRZoneMinimapUI.h"
#include "modes/battleroyale/EnableAdOfferPanel.h"
#include "modes/battleroyale/EnemyWaveController.h"
#include "modes/botmatch/MultiplayerPoolIdentifier.h"
#include "modes/botmatch/PlayerNamesUtility.h"
#include "modes/botmatch/testing/bot_match_content.h"
#include "player/FPSPlayer.h"

namespace {

using engine::Ref;
using engine::SceneObject;

struct BookRow {
    const char* name;
    int kills, deaths;
};

// Compares row by row in order, so it also fixes the order in which names were first mentioned.
// The size is asserted first because the loop indexes the book with the positions of the expected
// rows.
void expectBook(const BRManagerController& book, const std::vector<BookRow>& rows) {
    ASSERT_EQ(book.PlayerRecords.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const PlayerBlockFFA& row = book.PlayerRecords[i];
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(row.playerName, rows[i].name);
        EXPECT_EQ(row.totalKills, rows[i].kills);
        EXPECT_EQ(row.totalDeaths, rows[i].deaths);
        // Without a death the ratio must be infinity rather than the result of a division: 2 kills
        // and 0 deaths give infinity, 0 and 1 give 0, 1 and 1 give 1.
        if (rows[i].deaths == 0) EXPECT_EQ(row.kdRatio, std::numeric_limits<float>::infinity());
        else EXPECT_FLOAT_EQ(row.kdRatio, static_cast<float>(rows[i].kills) / static_cast<float>(rows[i].deaths));
    }
}

// A bot that can be killed by hand: its health's attacker is set, then its death raised.
struct FlowBot {
    Ref<SceneObject> object;
    Ref<AIDamageComponent> health;
    Ref<BRPoolIdentifier> mark;

    // The mark subscribes to the death list when it starts, so the test must run a frame after
    // building the bot and before killing it.
    FlowBot(const char* name, engine::test::World& world) {
        object = world.spawnObject(name);
        health = object->add<AIDamageComponent>();
        health->setEnabled(false);  // only its death list and attacker are used
        mark = object->add<BRPoolIdentifier>();
    }
    // The attacker is set before the death is raised because the listener reads it during the
    // raise. A null attacker is how a zone death looks.
    void dieBy(engine::Transform* attacker) const {
        health->attacker = attacker ? Ref<engine::Transform>(attacker) : Ref<engine::Transform>();
        health->onDie.raise();
    }
};

// The kill book, the announcer with its own source and clips of 1 s, and `n` bots.
struct FlowRig {
    explicit FlowRig(int n = 3) {
        book = world.spawn<BRManagerController>("BRManager");
        announcer = world.spawn<BRAnnouncer>("Announcer");
        // The source has to be on the announcer's object before the first frame, since the
        // announcer looks for it only once, when it starts.
        source = announcer->object().add<engine::AudioSource>();
        source->playOnEnable = false;
        // With both bounds at 1000 s no random line falls into a test that listens for another
        // one. They are set before the first frame because the routine reads them when it begins
        // its wait.
        announcer->minTimeBetweenAnnouncements = announcer->maxTimeBetweenAnnouncements = 1000.0f;
        // The rig spawns no name generator, so the bots keep the names Bot0, Bot1 and so on, which
        // the expected books rely on.
        for (int i = 0; i < n; ++i) bots.emplace_back(("Bot" + std::to_string(i)).c_str(), world);
        world.frame();
    }
    void seconds(double s) { world.runUntil(engine::unscaledTime() + s); }

    // Declared first so that it is destroyed last, after the references and the log capture below
    // it.
    engine::test::World world;
    engine::LogCapture log;
    Ref<BRManagerController> book;
    Ref<BRAnnouncer> announcer;
    Ref<engine::AudioSource> source;
    std::vector<FlowBot> bots;
};

}  // namespace

TEST(BRManagerController, EveryNameThatKilledOrDiedHasExactlyOneRow) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> kills;
        std::vector<BookRow> book;
    };
    // Rows appear in order of first mention, killer before killed. In the second case "you" and
    // Ada come from the first kill, Bo and Cy from the next, and the third only raises existing
    // rows: "you" to 2 kills, Bo to 1 death beside its 1 kill.
    const std::vector<Case> cases = {
        {"the zone twice: one Zone row", {{"Zone", "Ada"}, {"Zone", "Bo"}}, {{"Zone", 2, 0}, {"Ada", 0, 1}, {"Bo", 0, 1}}},
        {"a killer later killed", {{"you", "Ada"}, {"Bo", "Cy"}, {"you", "Bo"}},
         {{"you", 2, 0}, {"Ada", 0, 1}, {"Bo", 1, 1}, {"Cy", 0, 1}}},
        {"names match exactly", {{"ada", "Ada"}, {"Ada", "ada "}}, {{"ada", 1, 0}, {"Ada", 1, 1}, {"ada ", 0, 1}}},
        {"a killer of itself", {{"Ada", "Ada"}}, {{"Ada", 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::test::World world;
        Ref<BRManagerController> book = world.spawn<BRManagerController>("BRManager");
        world.frame();
        EXPECT_TRUE(book->PlayerRecords.empty());
        for (const auto& [killer, killed] : c.kills) book->AddKillInfo(killer, killed);
        expectBook(*book, c.book);
    }
}

TEST(BRPoolIdentifier, ADeathIsBookedToThePlayerAnotherBotOrTheZone) {
    FlowRig rig(4);
    // What makes this object the player is only that neither it nor a parent carries a
    // BRPoolIdentifier.
    Ref<SceneObject> player = rig.world.spawnObject("PlayerBody");
    // A bot's shots come from a part of it (its gun's muzzle).
    Ref<SceneObject> muzzle = SceneObject::create("Muzzle", *rig.bots[1].object);
    // The attacker is destroyed while the bot still refers to it, as when a grenade is gone before
    // its victim dies. The frame after the destroy lets the removal take effect, and the death
    // must then go to the zone.
    Ref<SceneObject> gone = rig.world.spawnObject("Grenade");
    engine::Transform* goneAttacker = &gone->transform();
    rig.bots[3].health->attacker = goneAttacker;
    engine::destroy(*gone);
    rig.world.frame();

    rig.bots[0].dieBy(&player->transform());
    rig.bots[2].dieBy(&muzzle->transform());
    rig.bots[3].health->onDie.raise();  // its attacker no longer exists
    rig.bots[1].dieBy(nullptr);
    // Bot1 gets its row as the killer of Bot2, through the muzzle below it, and its own death is
    // added there later. The Zone row is opened by Bot3's death and reaches 2 with Bot1's, so no
    // new row follows Bot3.
    expectBook(*rig.book, {{"you", 1, 0}, {"Bot0", 0, 1}, {"Bot1", 1, 1}, {"Bot2", 0, 1}, {"Zone", 2, 0}, {"Bot3", 0, 1}});
}

TEST(BRPoolIdentifier, ABotTakesAGeneratedNameWhenItStarts) {
    engine::test::World world;
    world.spawn<PlayerNamesUtility>("Names");
    // Both bots begin with the same object name, so two different names afterwards can only come
    // from the generator, which has to exist before the frame that starts them.
    FlowBot first("BRBot", world), second("BRBot", world);
    world.frame();
    const std::optional<std::vector<std::string>> shipped = PlayerNamesUtility::ReadBotNames();
    ASSERT_TRUE(shipped && shipped->size() >= 2);
    for (const FlowBot* bot : {&first, &second})
        EXPECT_NE(std::find(shipped->begin(), shipped->end(), bot->object->name()), shipped->end()) << bot->object->name();
    EXPECT_NE(first.object->name(), second.object->name());  // each name is drawn once
}

TEST(BRPoolIdentifier, APlayerKillIsVoicedAfterAPauseAndASecondLineWhileItPlaysIsDropped) {
    FlowRig rig(3);
    const engine::AudioClip first = engine::AudioClip::find("Clip1s"), second = engine::AudioClip::find("Clip2s");
    ASSERT_TRUE(first && second);
    // One clip per bot leaves the random pick no choice, so the clip on the source tells whose
    // death was voiced.
    rig.bots[0].mark->KillClips = {first};
    rig.bots[1].mark->KillClips = {second};
    rig.bots[2].mark->KillClips = {second};
    Ref<SceneObject> player = rig.world.spawnObject("PlayerBody");

    rig.bots[0].dieBy(&player->transform());
    rig.seconds(0.6);
    EXPECT_FALSE(rig.source->isPlaying());  // the voice waits 0.7 s
    rig.bots[1].dieBy(&player->transform());
    rig.seconds(0.2);
    ASSERT_TRUE(rig.source->isPlaying());
    EXPECT_EQ(rig.source->clip, first);
    rig.seconds(0.6);  // the second kill's line came while the first played: it is lost
    EXPECT_EQ(rig.source->clip, first);
    rig.seconds(0.5);
    // At about 1.9 s a queued second line of 2 s would still be sounding, so silence here shows
    // that it was dropped and not postponed.
    EXPECT_FALSE(rig.source->isPlaying());

    // A kill by another bot is not voiced; once idle, the announcer speaks again.
    rig.bots[2].dieBy(&rig.bots[0].object->transform());
    // One second is longer than the 0.7 s voice delay and shorter than the delay plus the 2 s
    // clip, so a voiced kill would be heard at this moment.
    rig.seconds(1.0);
    EXPECT_FALSE(rig.source->isPlaying());
    rig.announcer->PlayAudio(second);
    EXPECT_TRUE(rig.source->isPlaying());
    EXPECT_EQ(rig.source->clip, second);
}

TEST(BRAnnouncer, SaysARandomLineAtItsRhythmAndNothingWithoutLines) {
    FlowRig rig(0);
    rig.announcer->RandomAnnouncersSfx = {engine::AudioClip::find("UiClick")};
    // The routine begun at start is still inside its 1000 s wait and would not notice new bounds.
    // It is stopped, the bounds are changed, and a fresh routine draws its first wait from them.
    rig.announcer->stopAllRoutines();
    rig.announcer->minTimeBetweenAnnouncements = 2.0f;
    rig.announcer->maxTimeBetweenAnnouncements = 3.0f;
    rig.announcer->startRoutine(rig.announcer->RandomAnnouncements());
    int starts = 0;
    bool was = false;
    const double end = engine::unscaledTime() + 30.0;
    while (engine::unscaledTime() < end) {
        rig.world.frame();
        const bool now = rig.source->isPlaying();
        // Counts changes from silent to playing, so a clip that lasts several frames counts once.
        // This needs a clip that ends before the next line is due.
        starts += now && !was ? 1 : 0;
        was = now;
    }
    // Waits of 3 s throughout give 30 / 3 = 10 lines, waits of 2 s give 30 / 2 = 15.
    EXPECT_GE(starts, 10);  // every 2 to 3 s over 30 s
    EXPECT_LE(starts, 15);

    rig.announcer->RandomAnnouncersSfx.clear();
    // Ten seconds span at least three waits, and leave time for a click already playing to end.
    rig.seconds(10.0);
    EXPECT_FALSE(rig.source->isPlaying());
}

TEST(BRManagerController, TheRevivePanelShowsTwoSecondsAfterTheDeathAndHidesAtOnce) {
    engine::test::World world;
    engine::LogCapture log;
    bot_match_test::RecordingAds ads;
    Ref<BRManagerController> book = world.spawn<BRManagerController>("BRManager");
    Ref<SceneObject> panel = world.spawnObject("RevivePanel");
    panel->setActive(false);
    book->RevivePanel = panel;
    world.frame();

    book->ShowRevivePanel(true);
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "Showing Revive Panel"), 1);
    // The two checks at 1.9 s and 2.1 s enclose the 2 s delay: still hidden at the first, shown at
    // the second.
    world.runUntil(engine::unscaledTime() + 1.9);
    EXPECT_FALSE(panel->activeSelf());
    world.runUntil(engine::unscaledTime() + 0.2);
    EXPECT_TRUE(panel->activeSelf());

    book->ShowRevivePanel(false);
    EXPECT_FALSE(panel->activeSelf());
    // Waits longer than the show delay, to prove that hiding the panel does not schedule another
    // opening.
    world.runUntil(engine::unscaledTime() + 3.0);
    EXPECT_FALSE(panel->activeSelf());
    // Hiding writes the same lines and sends the same event as showing, hence two of each after
    // one call of either kind.
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "Showing Revive Panel"), 2);
    EXPECT_EQ(engine::test::linesExactly(log, "Battleroyale_UserDied"), 2);
    EXPECT_EQ(ads.events(), (std::vector<std::string>{"Battleroyale_UserDied", "Battleroyale_UserDied"}));
}

// Drives the whole chain from the drop panel through the zone to its minimap. One short phase is
// enough, since the test only has to see the circle leave its initial radius and return to it.
TEST(EnableAdOfferPanel, EachSwitchOffStartsTheZoneFromItsInitialCircle) {
    engine::test::World world;
    Ref<SceneObject> floor = world.spawnObject("Floor");
    // A box 1 high centred at -0.5 has its top face at height 0.
    floor->transform().setPosition({0, -0.5f, 0});
    floor->add<engine::BoxCollider>().setSize({2000, 1, 2000});
    Ref<FPSPlayer> player = world.spawn<FPSPlayer>("Player");
    auto data = engine::AssetRef<BRZonePhaseData>::load("Standard");
    BRZoneConfig phase;
    phase.radiusMultiplier = 0.5f;
    phase.waitDuration = 1.0f;
    phase.shrinkDuration = 2.0f;
    data->phases = {phase};
    data->initialZoneRadius = 80.0f;
    data->initialZoneCenter = {};
    Ref<BRZoneManager> zone = world.spawn<BRZoneManager>("Zone");
    zone->zonePhaseData = data;
    zone->playerTransform = player->transform();
    Ref<BRZoneMinimapUI> minimap = world.spawn<BRZoneMinimapUI>("Minimap");
    // The images start hidden, so finding them active later proves that starting the zone switched
    // them on.
    auto image = [&](const char* name) {
        Ref<SceneObject> o = world.spawnObject(name);
        o->setActive(false);
        return Ref<engine::Image>(&o->add<engine::Image>());
    };
    minimap->blueCircleImage = image("Blue");
    minimap->whiteCircleImage = image("White");
    minimap->playerToSafeZoneLine = image("Line");
    zone->zoneMinimapUI = minimap;
    Ref<SceneObject> offer = world.spawnObject("AdOffer");
    offer->setActive(false);
    Ref<SceneObject> dropPanel = world.spawnObject("DropPanel");
    dropPanel->add<EnableAdOfferPanel>().adOfferPanel = offer;
    world.runFrames(3);
    EXPECT_EQ(zone->currentState, ZoneState::Idle);  // its start does nothing

    dropPanel->setActive(false);
    // No frame runs between switching the panel off and these checks, so the zone, the radius and
    // the offer must all be set within that call.
    EXPECT_NE(zone->currentState, ZoneState::Idle);
    EXPECT_FLOAT_EQ(zone->currentRadius, 80.0f);
    EXPECT_TRUE(offer->activeSelf());
    for (const auto& shown : {minimap->blueCircleImage, minimap->whiteCircleImage, minimap->playerToSafeZoneLine})
        EXPECT_TRUE(shown->object().activeSelf()) << shown->object().name();
    // Four seconds outlast the 1 s wait and the 2 s shrink of the only phase.
    world.runUntil(engine::unscaledTime() + 4.0);
    EXPECT_LT(zone->currentRadius, 79.0f);

    // The offer is hidden again so that the last check can only pass if the second switch-off
    // shows it anew.
    offer->setActive(false);
    dropPanel->setActive(true);
    world.frame();
    EXPECT_LT(zone->currentRadius, 79.0f);  // switching it on does nothing
    dropPanel->setActive(false);
    // The circle had already shrunk below 79, so 80 and phase 0 mean a restart from the asset's
    // values, not a continuation.
    EXPECT_FLOAT_EQ(zone->currentRadius, 80.0f);
    EXPECT_EQ(zone->currentPhaseIndex, 0);
    EXPECT_TRUE(offer->activeSelf());
}

TEST(BRAnnouncer, TheLastSquadLineIsSaidOnceAndTheBotMatchDeathVoicesWaitTheirTurn) {
    FlowRig rig(0);
    const engine::AudioClip lastSquad = engine::AudioClip::find("Clip1s"), voice = engine::AudioClip::find("Clip2s");
    Ref<EnemyWaveController> director = rig.world.spawn<EnemyWaveController>("Director");
    director->LastSquadSfx = lastSquad;
    Ref<MultiplayerPoolIdentifier> bot = rig.world.spawn<MultiplayerPoolIdentifier>("TDMBot");
    bot->voiceDeaths = {voice};
    rig.world.frame();

    director->RelocatedLastWaveEnemiesFarAway(60.0f, 120.0f);
    // The line is heard within the call itself, with no frame or delay in between.
    ASSERT_TRUE(rig.source->isPlaying());
    EXPECT_EQ(rig.source->clip, lastSquad);
    bot->PlayVoicer();  // the announcer is speaking: dropped
    // The 1 s line is over after 1.2 s, while a 2 s death voice that had been queued behind it
    // would now be playing.
    rig.seconds(1.2);
    EXPECT_FALSE(rig.source->isPlaying());

    // The source is idle by now, so silence after this second call comes from the director and not
    // from a busy announcer.
    director->RelocatedLastWaveEnemiesFarAway(60.0f, 120.0f);  // once only
    EXPECT_FALSE(rig.source->isPlaying());
    // The same call that was dropped before is heard now; only the state of the source has
    // changed.
    bot->PlayVoicer();
    EXPECT_TRUE(rig.source->isPlaying());
    EXPECT_EQ(rig.source->clip, voice);
}
