// The zombie survival's mode scene "ZombieMode": the wave director with its two waves, the
// identifier pool of the zombies, bosses and spawn effects, the director's HUD texts, banners and
// first-time info panels, the wave report with its XP bar and the rank-up panel, the revive,
// pause and loading screens, the end panel and the first-run intro, and "ZombieModeLinks", which
// ties the director to the player and the gameplay hub of the other scenes when the match starts.
#include "content/scenes/match/ZombieMode.h"

#include <initializer_list>
#include <tuple>
#include <vector>

#include "content/templates/ZombieModeParts.h"
#include "content/templates/ui_build.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "engine/data/assets.h"
#include "engine/ui/graphics.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "frontend/profile/PlayerStatsProfileInfo.h"
#include "frontend/profile/PlayerWallet.h"
#include "frontend/profile/RankShiftcontroller.h"
#include "frontend/profile/RanksProfiles.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "frontend/selection/ModeFile.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"
#include "modes/zombie/ZombieSurvivalVictoryPanel.h"
#include "modes/zombie/ZombieWaveManager.h"
#include "player/FPSPlayer.h"
#include "player/GameManagerController.h"
#include "services/ads/AdNetworkManager.h"
#include "services/ads/AdsHandler.h"
#include "services/util/GenericUIDPooler.h"

namespace {

using engine::Ref;
using engine::SceneObject;

// Builds the survival mode's object tree in code and wires it to the wave director.
// buildZombieMode makes the pools, then the director with its canvases, waves, sounds and assets;
// the director's object stays inactive until its references are filled and is switched on as the
// last step. The report and death helpers add widgets under the upper canvas and store references
// to them in the director, while button clicks reach the director or the links component by method
// name. ZombieModeLinks completes the wiring at start, through the singletons of the player and
// the hub.
constexpr int modeLaunchPointLayer = 2;

// Fills at start what a builder cannot link across scenes: the spawn target and the weapons are
// the player's, his death opens the revive, and the gameplay hub knows the director. The revive
// buttons come here: a revive that succeeds also resets the player (full health, a short
// invulnerability).
class ZombieModeLinks : public engine::Behaviour {
    ENGINE_COMPONENT(ZombieModeLinks, engine::Behaviour)

public:
    // Set by buildZombieMode right after the component is added. An empty one turns onStart and
    // the gold button into no-ops.
    engine::Ref<ZombieWaveManager> director;

    // The gold button (offered only with the price in the wallet).
    void ReviveWithGold() {
        ZombieWaveManager* d = director.get();
        if (!d) return;
        // The director revives first and the player is reset second, the same order as on the
        // video path; false tells the director that no video paid for this revive. The player is
        // looked up at the click, and a missing one skips just the reset.
        d->OnPlayerRevive(false);
        if (FPSPlayer* player = FPSPlayer::instance.get()) player->ResetPlayer();
    }
    // The video button: the revive is the earned reward of a rewarded video; no ad, no reward.
    void ReviveWithVideo() {
        // Either link of the chain may be missing: no facade or no manager ends in the same logged
        // error, and the player stays on the revive panel.
        AdsHandler* facade = AdsHandler::instance.get();
        AdNetworkManager* core = facade ? facade->adManager.get() : nullptr;
        if (!core) {
            engine::logError("ZombieModeLinks: no ads core to show the revive video");
            return;
        }
        // The reward can arrive long after the click, so the callback keeps its own Ref by value
        // instead of the links component, and tests it again before use in case the director has
        // gone by then.
        const engine::Ref<ZombieWaveManager> d = director;
        core->ShowRewarded([d] {
            if (!d) return;
            d->OnPlayerRevive(true);
            if (FPSPlayer* player = FPSPlayer::instance.get()) player->ResetPlayer();
        });
    }

protected:
    void onStart() override {
        // The links are independent of each other: with no director nothing is tied, but with no
        // player the hub still gets its director.
        ZombieWaveManager* d = director.get();
        if (!d) return;
        if (FPSPlayer* player = FPSPlayer::instance.get()) {  // without one the director reports its waves
            d->possibleTarget = player->transform();
            d->playerWeaponsController = player->PlayerWeaponsComponent;
            // The death event reaches the director by method name, so a renamed ShowRevivePanel
            // has to be renamed in this string too.
            player->onPlayerDeathEvents.bind(*d, "ShowRevivePanel");
        }
        if (GameManagerController* hub = GameManagerController::instance.get()) hub->zombieWaveManager = d->self();
    }
};

// Makes a hidden 700 x 420 info panel under the canvas. `close` names the director's method that
// the button calls, with false as its bound argument, so each panel can have a method of its own.
// The child name CloseButton matters outside this function: the ZombieMatch autopilot finds the
// button by it.
Ref<SceneObject> panel(SceneObject& canvas, const char* name, const char* title, ZombieWaveManager& director,
                       const char* close) {
    Ref<SceneObject> p = content_ui::widget(canvas, name, {0, 0}, {700, 420});
    p->add<engine::Image>().color = {0.05f, 0.05f, 0.08f, 0.9f};
    content_ui::label(*p, "Title", {0, 150}, {600, 60}, 36, title);
    Ref<SceneObject> button = content_ui::widget(*p, "CloseButton", {0, -150}, {220, 70});
    button->add<engine::Image>().color = {0.8f, 0.2f, 0.1f, 1};
    button->add<engine::Button>().onClick.bind(director, close, engine::Value(false));
    content_ui::label(*button, "Label", {0, 0}, {220, 70}, 28, "Close");
    p->setActive(false);
    return p;
}

// The mode's canvases are laid out for 1920 x 1080 like the HUD and scaled by the screen's height.
void zombieScaler(SceneObject& canvas) {
    // Match 1 takes the scale from the height alone. On a 1280 x 720 screen it is 720 / 1080 =
    // 0.667, so a 320 x 90 button covers about 213 x 60 pixels; a wider screen of the same height
    // leaves that size unchanged.
    auto& scaler = canvas.add<engine::UiScaler>();
    scaler.mode = engine::UiScaler::Mode::ScaleWithScreenSize;
    scaler.reference = {1920.0f, 1080.0f};
    scaler.match = 1.0f;
}

// A full-screen panel, inactive, drawn over the HUD.
Ref<SceneObject> screen(SceneObject& canvas, const char* name, engine::Color colour) {
    Ref<SceneObject> p = content_ui::widget(canvas, name, {0, 0}, {1920, 1080});
    p->add<engine::Image>().color = colour;
    p->setActive(false);
    return p;
}

// Returns the button unbound, and the caller attaches the click. The reference outlives the local
// Ref because the object hangs under `parent` in the scene.
engine::Button& textButton(SceneObject& parent, const char* name, engine::Vector2 at, const char* text,
                           engine::Color colour) {
    Ref<SceneObject> b = content_ui::widget(parent, name, at, {320, 90});
    b->add<engine::Image>().color = colour;
    auto& button = b->add<engine::Button>();
    content_ui::label(*b, "Label", {0, 0}, {300, 80}, 32, text);
    return button;
}

// One report row at height `y`, hidden: its caption, its first text (the figure) and the reward.
std::pair<Ref<engine::Text>, Ref<engine::Text>> reportRow(SceneObject& report, const char* name, float y,
                                                          const char* caption) {
    // The slot carries the height `y` and the row rests at the slot's origin, so the row's own
    // resting position is zero for all rows. Just the row is hidden; the slot stays active.
    Ref<SceneObject> slot = content_ui::widget(report, std::string(name) + "Slot", {0, y}, {760, 60});
    Ref<SceneObject> row = content_ui::widget(*slot, name, {0, 0}, {760, 60});
    row->add<engine::Image>().color = {0.1f, 0.1f, 0.14f, 0.9f};
    content_ui::label(*row, "Caption", {-260, 0}, {240, 56}, 28, caption);
    Ref<engine::Text> figure = content_ui::label(*row, "Figure", {20, 0}, {240, 56}, 30).self();
    Ref<engine::Text> reward = content_ui::label(*row, "Reward", {260, 0}, {220, 56}, 30).self();
    row->setActive(false);
    // The order is figure first, reward second. Both have the same type, so callers that unpack
    // them the other way round would still compile and show the numbers swapped.
    return {figure, reward};
}

// The wave report: six rows, the flash, the XP bar with its figures and the next rank's badge.
void buildReport(SceneObject& canvas, ZombieWaveManager& director) {
    // Stacks the rows downwards from 230 in steps of 70; at 60 high they leave gaps of 10. The
    // total, 70 high at -130, has its top edge at -95, which is 15 below the accuracy row's bottom
    // edge at -80. A new row means moving the total, the XP bar and the badge as well.
    Ref<SceneObject> report = content_ui::widget(canvas, "WaveReport", {0, 0}, {900, 760});
    report->add<engine::Image>().color = {0.04f, 0.05f, 0.08f, 0.94f};
    content_ui::label(*report, "Title", {0, 320}, {800, 70}, 48, "WAVE REPORT");
    auto [waveNo, waveReward] = reportRow(*report, "WaveRow", 230, "WAVE");
    auto [time, timeReward] = reportRow(*report, "TimeRow", 160, "TIME");
    auto [kills, killReward] = reportRow(*report, "KillsRow", 90, "KILLS");
    auto [heads, headReward] = reportRow(*report, "HeadShotsRow", 20, "HEADSHOTS");
    auto [accuracy, accuracyReward] = reportRow(*report, "AccuracyRow", -50, "ACCURACY");
    // The total uses the same slot and hidden row as the others but has a single text, so it is
    // built by hand instead of through reportRow.
    Ref<SceneObject> totalSlot = content_ui::widget(*report, "TotalRowSlot", {0, -130}, {760, 70});
    Ref<SceneObject> totalRow = content_ui::widget(*totalSlot, "TotalRow", {0, 0}, {760, 70});
    totalRow->add<engine::Image>().color = {0.3f, 0.22f, 0.05f, 0.95f};
    // The ZombieMatch autopilot watches this text: a visible total that reads "0" on an open
    // report is its cue to log the wave.
    director.totalRewardTxt = content_ui::label(*totalRow, "Total", {0, 0}, {700, 64}, 40).self();
    totalRow->setActive(false);
    director.waveNoTxt = waveNo;
    director.waveRewardTxt = waveReward;
    director.waveCompletionTimeTxt = time;
    director.waveCompletionRewardTxt = timeReward;
    director.totalKillTxt = kills;
    director.totalKillRewardTxt = killReward;
    director.HeadShotKillTxt = heads;
    director.HeadShotKillRewardTxt = headReward;
    director.accuracyTxt = accuracy;
    director.accuracyRewardTxt = accuracyReward;

    Ref<SceneObject> bar = content_ui::widget(*report, "XpBar", {-40, -250}, {640, 44});
    bar->add<engine::Image>().color = {0.15f, 0.15f, 0.15f, 1};
    Ref<SceneObject> fill = content_ui::widget(*bar, "Fill", {0, 0}, {640, 44});
    auto& fillImage = fill->add<engine::Image>();
    fillImage.color = {0.95f, 0.75f, 0.1f, 1};
    // The fill has the bar's full size and is cut horizontally by its fill amount, so a half-full
    // bar shows 320 of the 640 units without any resizing.
    fillImage.imageType = engine::ImageType::Filled;
    fillImage.fillMethod = engine::FillMethod::Horizontal;
    fillImage.catchesPointer = false;
    director.FillBarXp = fillImage.self();
    director.CurrentTotalXp = content_ui::label(*bar, "Xp", {0, 0}, {640, 44}, 26).self();
    Ref<SceneObject> badge = content_ui::widget(*report, "NextRankBadge", {360, -250}, {90, 90});
    // Picture and number are left blank here; the director holds both references to fill them for
    // the rank in question.
    director.NextRankXpPng = badge->add<engine::Image>().self();
    director.NextRankNo = content_ui::label(*badge, "NextRankNo", {0, -60}, {90, 36}, 26).self();

    // Added after the rows and the bar and as large as the report, so it draws over all of them.
    // For that reason it must not catch the pointer, and its group starts at alpha 0; otherwise
    // the white image would cover the report as soon as it opens.
    Ref<SceneObject> flare = content_ui::widget(*report, "Flare", {0, 0}, {900, 760});
    flare->add<engine::Image>().color = {1, 1, 1, 1};
    flare->find<engine::Image>()->catchesPointer = false;
    auto& flash = flare->add<engine::UiGroup>();
    flash.setAlpha(0.0f);
    director.flarePng = flash.self();
    report->setActive(false);
    director.progressReport = report;

    // The shared rank-up panel, over the report; the report waits while it is open.
    if (const SceneObject* source = engine::Templates::get("RankUpPanel")) {
        // The copy is made after the report under the same canvas, which puts it on top. Without
        // the template the director's reference stays empty, so code that uses it has to check, as
        // the autopilot does.
        Ref<SceneObject> rankUp = engine::create(*source, &canvas.transform());
        rankUp->setActive(false);
        // The result of the find is used unchecked: the RankUpPanel template has to carry a
        // RankShiftcontroller at a place where this find reaches it.
        director.RanksDisplayController = rankUp->find<RankShiftcontroller>()->self();
    }
}

// The revive panel (gold, video, give up), the settings panel (resume, restart, menu) with the
// pause button that opens it, and the loading screen over everything.
void buildDeathAndPause(SceneObject& canvas, ZombieWaveManager& director, ZombieModeLinks& links) {
    // Creation order is drawing order among these siblings: the settings panel comes after the
    // pause button and so covers it while the game is paused, and the loading screen comes after
    // both.
    Ref<SceneObject> revive = screen(canvas, "RevivePanel", {0.1f, 0.0f, 0.0f, 0.8f});
    content_ui::label(*revive, "Title", {0, 300}, {900, 90}, 64, "YOU DIED");
    director.reviveTxtAmount = content_ui::label(*revive, "Price", {-250, 150}, {300, 60}, 40).self();
    engine::Button& gold = textButton(*revive, "ReviveGoldButton", {-250, 50}, "REVIVE (GOLD)", {0.85f, 0.6f, 0.1f, 1});
    gold.onClick.bind(links, "ReviveWithGold");
    // The director keeps the gold button so that it can be enabled or disabled. The autopilot
    // reads that same state: it taps gold if the button is interactable and gives up otherwise.
    director.reviveButtonGold = gold.self();
    textButton(*revive, "ReviveVideoButton", {250, 50}, "REVIVE (VIDEO)", {0.2f, 0.5f, 0.8f, 1})
        .onClick.bind(links, "ReviveWithVideo");
    // The autopilot finds this button by its name under the revive panel when gold is not on
    // offer.
    textButton(*revive, "GiveUpButton", {0, -150}, "GIVE UP", {0.4f, 0.4f, 0.45f, 1}).onClick.bind(director, "GameEnd");
    director.revivePanel = revive;

    engine::Button& pause = textButton(canvas, "PauseButton", {860, 480}, "II", {0.2f, 0.2f, 0.25f, 0.9f});
    // textButton makes buttons 320 x 90. Centred at x 860, that would reach 1020, past the canvas
    // edge at 960; at 100 x 80 the button ends at 910.
    pause.object().find<engine::UiRect>()->grow = {100, 80};
    // One method serves both directions: the pause button binds it with true and the resume button
    // below binds it with false.
    pause.onClick.bind(director, "ShowPausePanel", engine::Value(true));
    Ref<SceneObject> settings = screen(canvas, "SettingsPanel", {0.02f, 0.02f, 0.05f, 0.85f});
    content_ui::label(*settings, "Title", {0, 300}, {900, 90}, 64, "PAUSED");
    textButton(*settings, "ResumeButton", {0, 120}, "RESUME", {0.2f, 0.6f, 0.3f, 1})
        .onClick.bind(director, "ShowPausePanel", engine::Value(false));
    textButton(*settings, "RestartButton", {0, 0}, "RESTART", {0.2f, 0.45f, 0.7f, 1}).onClick.bind(director, "Restart");
    textButton(*settings, "MenuButton", {0, -120}, "MAIN MENU", {0.35f, 0.35f, 0.4f, 1})
        .onClick.bind(director, "GoToMainMenu");
    director.SettingPanel = settings;

    Ref<SceneObject> loading = screen(canvas, "LoadingScreen", {0, 0, 0, 1});
    content_ui::label(*loading, "Text", {0, 0}, {800, 100}, 56, "LOADING...");
    director.loadingScreen = loading;
}

// Fills one wave from the few numbers that differ between waves; the rest is the same for each.
// With `bosses` at 0 the boss batch limits are 0 to 0 and the boss list stays empty; with 1 or
// more the limits become 1 to 2 and the list gets one entry. Fields not named here keep the
// defaults of WaveConfig, and the caller may still change them before the wave goes to the
// director.
WaveConfig wave(int regulars, int minBatch, int maxBatch, int bosses, bool final) {
    WaveConfig w;
    w.maxAllowedNpcs = regulars;
    w.minWaveAmount = minBatch;
    w.maxWaveAmount = maxBatch;
    w.maxAllowedBosses = bosses;
    w.minBossWaveAmount = bosses > 0 ? 1 : 0;
    w.maxBosswaveAmount = bosses > 0 ? 2 : 0;
    w.searchRadius = 40.0f;
    w.minDistanceFromPlayer = 12.0f;
    w.minRespawnTime = 3;
    w.maxRespawnTime = 5.0f;
    w.isFinalWave = final;
    w.regularNpcs = {{1, {}, 1, 0.0f}};
    if (bosses > 0) w.bossNpcs = {{1, {}, 2, 0.0f}};
    return w;
}

}  // namespace

// The revive buttons bind these handlers by name, so this list and the strings in
// buildDeathAndPause have to agree.
ENGINE_METHODS(ZombieModeLinks, ReviveWithGold, ReviveWithVideo)
ENGINE_FIELDS(ZombieModeLinks, director)

namespace zombie_content {

void buildZombieMode() {
    SceneObject::create("ZombieMode")->add<ModeFile>();

    Ref<SceneObject> pools = SceneObject::create("ZombiePools");
    // Kept inactive while the containers are added, so that the pooler finds the whole list when
    // it wakes.
    pools->setActive(false);
    auto& pooler = pools->add<GenericUIDPooler>();
    // Each entry gives identifier, name and size, and the name is also the key of the template to
    // copy, so it has to match a registered template. The sizes leave room above the waves
    // configured below: ten zombies against at most six regulars, two bosses against one.
    for (const auto& [uid, name, size] : {std::tuple{1, "Zombie", 10}, std::tuple{2, "ZombieBoss", 2}, std::tuple{3, "ZombieSpawnFx", 4}}) {
        PoolContainer container(uid);
        container.name = name;
        container.poolSize = size;
        container.poolableItemPrefab = engine::Templates::get(name);
        pooler.PooledContainers.push_back(container);
    }
    pools->setActive(true);

    Ref<SceneObject> o = SceneObject::create("ZombieWaveManager");
    // Inactive from here to the end of the function. What is created under this object stays
    // asleep too, so nothing of the director's runs on half-filled references.
    o->setActive(false);
    auto& director = o->add<ZombieWaveManager>();
    // The mask is built from the layer's index, so the director's search for points is limited to
    // that one layer.
    director.pointsSearchMask = engine::LayerMask::of(modeLaunchPointLayer);
    director.playerWallet = engine::AssetRef<PlayerWallet>::load("PlayerWallet");
    // The opening wave: 4 regulars, batches of 2 to 4 and no boss, so its boss limits are zero and
    // its boss list is empty. The next one has 6 regulars and 1 boss and is marked final.
    WaveConfig first = wave(4, 2, 4, 0, false);
    first.waveCompletionReward = 3500;
    WaveConfig second = wave(6, 2, 4, 1, true);
    second.bossIncomingTime = 0.5f;
    // The list holds copies. Changes to `first` or `second` after this line no longer reach the
    // director; later edits have to go through director.waveConfig, as the boss picture does
    // further down.
    director.waveConfig = {first, second};

    // The director's HUD: texts, the three banners and the first-time panels.
    Ref<SceneObject> canvas = SceneObject::create("ZombieHud", *o);
    canvas->add<engine::Canvas>().sortingOrder = 5;
    canvas->add<engine::UiRect>();
    zombieScaler(*canvas);  // shown only: touches go through to the controls below
    director.killTxt = content_ui::label(*canvas, "ZombiesLeft", {-700, 480}, {200, 50}, 30).self();
    director.currentWaveInfoTxt = content_ui::label(*canvas, "WaveInfo", {0, 480}, {500, 50}, 30).self();
    director.playerCash = content_ui::label(*canvas, "PlayerCash", {700, 480}, {200, 50}, 30).self();
    director.waveCounterTxt = content_ui::label(*canvas, "WaveCounter", {0, 200}, {300, 150}, 96).self();

    Ref<SceneObject> incoming = content_ui::widget(*canvas, "WaveIncoming", {0, 100}, {900, 160});
    director.waveIncomingMessage = incoming;
    director.waveIncomingFlarePng = content_ui::widget(*incoming, "Flare", {0, 0}, {900, 160});
    director.waveIncomingFlarePng->add<engine::Image>().color = {1, 0.6f, 0.1f, 0.5f};
    director.waveIncomingTxtRoot = content_ui::widget(*incoming, "TextRoot", {0, 0}, {900, 160});
    director.IncomingWaveTxt = content_ui::label(*director.waveIncomingTxtRoot, "Text", {0, 0}, {900, 160}, 56).self();
    // Switching off the root is enough: flare and text stay active inside it and appear together
    // when the director shows the banner. The wave-cleared banner below is built the same way.
    incoming->setActive(false);

    Ref<SceneObject> cleared = content_ui::widget(*canvas, "WaveCleared", {0, 100}, {900, 160});
    director.waveClearredMessage = cleared;
    director.waveClearedFlarePng = content_ui::widget(*cleared, "Flare", {0, 0}, {900, 160});
    director.waveClearedFlarePng->add<engine::Image>().color = {0.2f, 1, 0.3f, 0.5f};
    director.waveClearedTxtRoot = content_ui::widget(*cleared, "TextRoot", {0, 0}, {900, 160});
    director.waveClearedTxt = content_ui::label(*director.waveClearedTxtRoot, "Text", {0, 0}, {900, 160}, 56).self();
    cleared->setActive(false);

    Ref<SceneObject> boss = content_ui::widget(*canvas, "BossIncoming", {0, -100}, {700, 200});
    director.bossMsgRoot = boss;
    Ref<SceneObject> flare = content_ui::widget(*canvas, "BossFlare", {0, -100}, {700, 200});
    flare->add<engine::Image>().color = {1, 0.1f, 0.1f, 1};
    director.flareBossMsgRoot = flare->add<engine::UiGroup>().self();
    Ref<SceneObject> pictures = content_ui::widget(*boss, "Pictures", {0, 0}, {200, 200});
    Ref<SceneObject> picture = content_ui::widget(*pictures, "ZombieBoss", {0, 0}, {200, 200});
    picture->add<engine::Image>().color = {0.6f, 0.2f, 0.2f, 1};
    // Index 1 is the second wave, the one with a boss, so this needs the two-wave list assigned
    // above. If waves are added or reordered, the picture has to follow the boss.
    director.waveConfig[1].bossIntroSprites = {picture};
    boss->setActive(false);

    // The screens the player answers sit above the HUD and its touch controls.
    Ref<SceneObject> screens = SceneObject::create("ZombieScreens", *o);
    // Order 20 against the HUD's 5 is what puts these panels on top, whatever the order in which
    // the two canvases were created.
    screens->add<engine::Canvas>().sortingOrder = 20;
    screens->add<engine::UiRect>();
    zombieScaler(*screens);
    screens->add<engine::PointerReceiver>();  // their buttons take touches
    director.AllBossesinfoPanel = panel(*screens, "AllBossesInfoPanel", "The bosses of the town", director, "OpenBossInfoPanel");
    director.bossIntroPanel = panel(*screens, "BossIntroPanel", "A boss is coming", director, "OpenInfoPanelBoss");
    director.waveIntroPanel = panel(*screens, "WaveInfoPanel", "Survive the waves", director, "OpenInfoPanel");

    // Sounds: the one-shots play flat at the director; the music, the boss tension and the report's
    // count-up are sources of its own.
    auto clips = [](std::initializer_list<const char*> names) {
        // Keeps the order of the names and adds one entry for each, so a list has as many clips as
        // the call has names.
        std::vector<engine::AudioClip> out;
        for (const char* name : names) out.push_back(engine::AudioClip::find(name));
        return out;
    };
    director.waveStartSFX = clips({"ZombieWaveStart", "ZombieRoar"});
    director.waveIncomingSFX = clips({"ZombieWaveIncoming", "ZombieRoar"});
    director.npcKillSFX = clips({"ZombieKill", "NpcDie1", "NpcDie2"});
    director.waveCompleteSFX = clips({"ZombieWaveCleared"});
    director.readyGoSFX = clips({"ZombieReadyGo"});
    director.wavePanelOpenSFx = engine::AudioClip::find("ZombiePanelOpen");
    director.wavePanelCloseSFx = engine::AudioClip::find("ZombiePanelClose");
    director.waveSurvivaPanelOpenSfx = engine::AudioClip::find("ZombiePanelOpen");
    director.waveSurvivaPanelCloseSfx = engine::AudioClip::find("ZombiePanelClose");
    director.counterSfX = engine::AudioClip::find("UiClick");
    director.counterEndSFX = engine::AudioClip::find("UiConfirm");
    auto source = [&](const char* name, const char* clip, bool loop, bool playNow) {
        // Each source gets a child object of its own under the director, so the three can play,
        // loop and stop independently. A spatial blend of 0 makes them sound the same wherever the
        // listener stands.
        Ref<SceneObject> s = SceneObject::create(name, *o);
        auto& a = s->add<engine::AudioSource>();
        a.clip = engine::AudioClip::find(clip);
        a.loop = loop;
        a.playOnEnable = playNow;
        a.spatialBlend = 0.0f;
        return engine::Ref<engine::AudioSource>(&a);
    };
    // The music is the one source that starts by itself, and that happens when the director's
    // object is switched on at the end, not here. The other two wait to be started and, being
    // loops, run until they are stopped.
    director.bgSoound = source("Music", "ZombieAmbience", true, true);
    director.tensionSFX = source("BossTension", "ZombieTension", true, false);
    director.currentSFXCounter = source("CountUp", "ZombieCountUp", true, false);

    // The report, death and pause screens, the end panel and the intro (skipped unless scene data
    // turns `skipIntro` off).
    director.menuAssetFile = MenueSelectionStats::Shared();
    director.StatsProfileInfo = engine::AssetRef<PlayerStatsProfileInfo>::load("PlayerStatsProfileInfo");
    director.RankProfilesInfo = engine::AssetRef<RanksProfiles>::load("RanksProfiles");
    director.playersLobby = engine::AssetRef<MultiplayerPlayersLobby>::load("MultiplayerPlayersLobby");
    // The links live on a root object of their own, not under the director. The reference on the
    // next line has to be in place before onStart runs, because an empty one leaves the player and
    // the hub untied.
    auto& links = SceneObject::create("ZombieModeLinks")->add<ZombieModeLinks>();
    links.director = director;
    // The order of these calls sets the drawing order on the shared canvas: the info panels lie
    // lowest, then the report with the rank-up panel, then the death and pause screens, then the
    // end panel.
    buildReport(*screens, director);
    buildDeathAndPause(*screens, director, links);
    // The placing may yield nothing, and victoryPanel then stays unset. The director stores the
    // panel's object instead of the component, so users look the component up again, as the
    // autopilot does.
    if (Ref<ZombieSurvivalVictoryPanel> end = zombie_content::placeVictoryPanel(*screens, director))
        director.victoryPanel = Ref<SceneObject>(&end->object());
    // The loading screen was created before the end panel, which would otherwise cover it; moving
    // it to the end of the siblings restores its place on top.
    if (director.loadingScreen) director.loadingScreen->transform().setAsLastSibling();  // over the end panel too
    // Takes both canvases, so it has to come after they are built, and before the director wakes.
    zombie_content::placeIntro(*o, director, {canvas, screens});
    // Last on purpose: the director and its children wake here with their references set, and the
    // music begins. Anything the director needs on waking has to be assigned above this line.
    o->setActive(true);
}

}  // namespace zombie_content
