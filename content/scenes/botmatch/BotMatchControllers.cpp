// The bot matches' controller scenes "MultiplayerTDM", "MultiplayerFreeForAll" and
// "MultiplayerHeadHunt": the first-person HUD with the touch controls; the match director with its
// score texts (both teams' scores and the target, the head hunt's tokens and bars, the free-for-all
// kills and place), the start countdown, the respawn countdown, the ad wait and the death reward
// panel, the end panel with its banners (the free-for-all's: the standings of every participant),
// the pause panel and the loading screen; the intro's three camera rails over the Middle East map;
// and "BotMatchLinks", which ties the director to the player, the HUD and the map of the mode scene
// when the scene wakes.
#include <optional>
#include <string>

#include "content/scenes/match/match_rig.h"
#include "content/scenes/results/FFAVictoryPanel.h"
#include "content/templates/ui_build.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/transform.h"
#include "engine/kits/cameras/spline_track.h"
#include "engine/kits/cameras/virtual_camera.h"
#include "engine/render/camera.h"
#include "engine/tween/ui_tweens.h"
#include "engine/ui/graphics.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "frontend/profile/PlayerStatsProfileInfo.h"
#include "frontend/profile/RanksProfiles.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "hud/GamePlayUIController.h"
#include "hud/results/FFAVictoryStats.h"
#include "modes/botmatch/MultiplayerFreeForAll.h"
#include "modes/botmatch/MultiplayerMap.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"
#include "modes/botmatch/MultiplayerPool.h"
#include "modes/botmatch/MultiplayerPoolManager.h"
#include "modes/botmatch/TDMIntro.h"
#include "player/FPSPlayer.h"

namespace bot_match_controllers {

using engine::Ref;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;

// The middle of a side's intro places; none without places.
std::optional<Vector3> botMatchIntroCentre(const MultiplayerPool* pool) {
    if (!pool) return std::nullopt;
    Vector3 sum;
    int n = 0;
    for (const Ref<engine::Transform>& place : pool->IntroPositions) {
        if (!place) continue;
        sum = sum + place->position();
        ++n;
    }
    if (n == 0) return std::nullopt;
    return sum * (1.0f / static_cast<float>(n));
}

// Moves a rail (its track and the point its camera looks at) to frame `subject` from `distance`
// metres on the side of `towards`, `height` metres up, the rail running across that view.
void botMatchFrame(const Ref<engine::DollyCart>& cart, Vector3 subject, Vector3 towards, float distance,
                   float height) {
    if (!cart || !cart->track) return;
    Vector3 way = towards - subject;
    way.y = 0.0f;
    way = way.sqrMagnitude() > 0.01f ? way.normalized() : Vector3{0, 0, 1};
    engine::Transform& track = cart->track->transform();
    track.setPositionAndRotation(subject + way * distance + Vector3{0, height, 0}, engine::Quaternion::lookRotation(way));
    if (engine::VirtualCamera* camera = cart->object().findInChildren<engine::VirtualCamera>(true))
        if (camera->lookAt) camera->lookAt->setPosition(subject + Vector3{0, 1.2f, 0});
}

// Fills at wake, before the director starts, what a builder cannot link across scenes: the map
// whose pools the director activates (the one the mode scene's map controller kept on), and the
// free-for-all standings' pools, the player (his killer camera calls the director, the respawn's
// end resets him), the HUD, which the start sequence fades out and the end of the countdown brings
// back, and the intro's rails, which frame the map: the level over the middle of both sides, then
// each side on its intro places (a free-for-all's one pool from either side of its places).
class BotMatchLinks : public engine::Behaviour {
    ENGINE_COMPONENT(BotMatchLinks, engine::Behaviour)

public:
    Ref<MultiplayerPoolManager> director;
    Ref<TDMIntro> intro;

protected:
    void onWake() override {
        MultiplayerPoolManager* d = director.get();
        if (!d) return;
        if (MultiplayerMap* map = MultiplayerMap::instance.get()) {
            d->multiplayerMapPools = {map->self()};
            if (FFAVictoryStats* standings = d->victoryPanel ? d->victoryPanel->find<FFAVictoryStats>() : nullptr) {
                standings->AllPlayerPools.clear();
                for (const Ref<MultiplayerPool>& pool : {map->companionPool, map->NpcPool})
                    if (pool) standings->AllPlayerPools.push_back(pool);
            }
            FrameIntro(*map);
        } else {
            engine::logError(object().path() + ": no bot-match map in the loaded scenes: the match has no bots");
        }
        if (FPSPlayer* player = FPSPlayer::instance.get()) {
            d->playerComponent = player->self();
            player->multiplayerUI = d->self();
            d->onRespawnSequence.bind(*player, "ResetPlayer");
        }
        if (GamePlayUIController* hud = GamePlayUIController::instance.get())
            d->onMultiplayerSequenceEnd.bind(*hud, "DoFadeOutHud", engine::Value(1.0f));
    }

private:
    void FrameIntro(const MultiplayerMap& map) {
        TDMIntro* shots = intro.get();
        if (!shots) return;
        const std::optional<Vector3> team = botMatchIntroCentre(map.companionPool.get());
        const std::optional<Vector3> enemies = botMatchIntroCentre(map.NpcPool.get());
        if (team && !enemies) {
            // Every participant in one pool: the level from the south, then the places from the
            // south and from the north.
            botMatchFrame(shots->envCart, *team, *team + Vector3{0, 0, -1}, 30.0f, 22.0f);
            botMatchFrame(shots->companionCart, *team, *team + Vector3{0, 0, -1}, 16.0f, 3.0f);
            botMatchFrame(shots->npcNpcCart, *team, *team + Vector3{0, 0, 1}, 16.0f, 3.0f);
            return;
        }
        if (!team || !enemies) return;  // the rails stay where the scene put them
        const Vector3 middle = (*team + *enemies) * 0.5f;
        botMatchFrame(shots->envCart, middle, *team, 30.0f, 22.0f);
        botMatchFrame(shots->companionCart, *team, *enemies, 8.0f, 2.0f);
        botMatchFrame(shots->npcNpcCart, *enemies, *team, 8.0f, 2.0f);
    }
};

// The canvases are laid out for 1920 x 1080 like the HUD and scaled by the screen's height.
void botMatchScaler(SceneObject& canvas) {
    auto& scaler = canvas.add<engine::UiScaler>();
    scaler.mode = engine::UiScaler::Mode::ScaleWithScreenSize;
    scaler.reference = {1920.0f, 1080.0f};
    scaler.match = 1.0f;
}

Ref<SceneObject> botMatchCanvas(SceneObject& parent, const char* name, int order, bool takesTouches) {
    Ref<SceneObject> canvas = SceneObject::create(name, parent);
    canvas->add<engine::Canvas>().sortingOrder = order;
    canvas->add<engine::UiRect>();
    botMatchScaler(*canvas);
    if (takesTouches) canvas->add<engine::PointerReceiver>();
    return canvas;
}

// A panel, inactive, with a backdrop and a title.
Ref<SceneObject> botMatchPanel(SceneObject& canvas, const char* name, Vector2 at, Vector2 size, engine::Color colour,
                               const char* title, float titleY) {
    Ref<SceneObject> p = content_ui::widget(canvas, name, at, size);
    p->add<engine::Image>().color = colour;
    if (title) content_ui::label(*p, "Title", {0, titleY}, {size.x - 40.0f, 80}, 56, title);
    p->setActive(false);
    return p;
}

engine::Button& botMatchButton(SceneObject& parent, const char* name, Vector2 at, const char* text,
                               engine::Color colour) {
    Ref<SceneObject> b = content_ui::widget(parent, name, at, {320, 90});
    b->add<engine::Image>().color = colour;
    auto& button = b->add<engine::Button>();
    content_ui::label(*b, "Label", {0, 0}, {300, 80}, 32, text);
    return button;
}

// One score figure with its caption above it.
Ref<engine::Text> botMatchScore(SceneObject& canvas, const char* name, Vector2 at, const char* caption) {
    Ref<SceneObject> slot = content_ui::widget(canvas, name, at, {220, 110});
    slot->add<engine::Image>().color = {0.05f, 0.05f, 0.08f, 0.7f};
    content_ui::label(*slot, "Caption", {0, 30}, {220, 40}, 24, caption);
    return content_ui::label(*slot, "Figure", {0, -15}, {220, 60}, 48, "0").self();
}

Ref<engine::Image> botMatchBar(SceneObject& canvas, const char* name, Vector2 at, engine::Color colour) {
    Ref<SceneObject> bar = content_ui::widget(canvas, name, at, {300, 24});
    bar->add<engine::Image>().color = {0.15f, 0.15f, 0.15f, 1};
    Ref<SceneObject> fill = content_ui::widget(*bar, "Fill", {0, 0}, {300, 24});
    auto& image = fill->add<engine::Image>();
    image.color = colour;
    image.imageType = engine::ImageType::Filled;
    image.fillMethod = engine::FillMethod::Horizontal;
    image.catchesPointer = false;
    image.setFillAmount(0.0f);
    return image.self();
}

// The scores along the top of the screen, by mode.
void buildScores(SceneObject& hud, MultiplayerPoolManager& director) {
    if (director.mode == MultiplayerModeType::FreeForAll) {
        director.playerkillsTxt = botMatchScore(hud, "PlayerKills", {-130, 470}, "KILLS");
        director.playerRankTxt = botMatchScore(hud, "PlayerPlace", {130, 470}, "PLACE");
        content_ui::punch(director.playerRankTxt->object(), 1.4f, 0.15f);
    } else {
        director.teamBKills = botMatchScore(hud, "TeamScore", {-130, 470}, "YOUR TEAM");
        director.teamAKIlls = botMatchScore(hud, "EnemyScore", {130, 470}, "ENEMY");
    }
    director.TargetKillsTxt = content_ui::label(hud, "Target", {0, 390}, {500, 44}, 30).self();
    if (director.mode != MultiplayerModeType::HeadHunt) return;
    director.CompanionTokensTxt = botMatchScore(hud, "CompanionTokens", {-520, 470}, "TOKENS");
    director.EnemyTokensTxt = botMatchScore(hud, "EnemyTokens", {520, 470}, "ENEMY TOKENS");
    director.FillTokenBarCompanion = botMatchBar(hud, "CompanionTokenBar", {-520, 395}, {0.2f, 0.6f, 1.0f, 1});
    director.FillTokenBarEnemy = botMatchBar(hud, "EnemyTokenBar", {520, 395}, {1.0f, 0.3f, 0.2f, 1});
}

// The team modes' end panel with its two banners.
void buildTeamEndPanel(SceneObject& screens, MultiplayerPoolManager& director) {
    Ref<SceneObject> end = botMatchPanel(screens, "VictoryPanel", {0, 0}, {1920, 1080}, {0, 0, 0, 0.55f},
                                         "MATCH OVER", 300);
    Ref<SceneObject> victory = content_ui::widget(*end, "VictoryTxt", {0, 60}, {900, 160});
    content_ui::label(*victory, "Text", {0, 0}, {900, 160}, 110, "VICTORY").color = {1.0f, 0.85f, 0.2f, 1};
    victory->setActive(false);
    Ref<SceneObject> defeat = content_ui::widget(*end, "DefeatTxt", {0, 60}, {900, 160});
    content_ui::label(*defeat, "Text", {0, 0}, {900, 160}, 110, "DEFEAT").color = {0.9f, 0.2f, 0.15f, 1};
    defeat->setActive(false);
    director.victoryPanel = end;
    director.victoryTxt = victory;
    director.defeatTxt = defeat;
}

// The countdowns, the ad wait with the reward panel, the end panel, pause and loading.
void buildScreens(SceneObject& screens, MultiplayerPoolManager& director) {
    Ref<SceneObject> starting = botMatchPanel(screens, "MatchStarting", {0, 150}, {700, 300},
                                              {0.05f, 0.05f, 0.08f, 0.8f}, "MATCH STARTS IN", 90);
    director.matchStartTime = content_ui::label(*starting, "Digits", {0, -40}, {300, 160}, 120).self();
    director.matchStarting = starting;

    Ref<SceneObject> respawn = botMatchPanel(screens, "RespawnPanel", {0, 150}, {700, 300},
                                             {0.1f, 0.02f, 0.02f, 0.8f}, "RESPAWNING IN", 90);
    director.respawnTxt = content_ui::label(*respawn, "Digits", {0, -40}, {300, 160}, 120).self();
    director.respawnPanel = respawn;

    director.AdLoadingMsg = botMatchPanel(screens, "AdLoadingMsg", {0, -250}, {600, 100}, {0, 0, 0, 0.8f},
                                          "LOADING AD...", 0);
    Ref<SceneObject> reward = botMatchPanel(screens, "DeathRewardPanel", {0, 0}, {800, 420},
                                            {0.04f, 0.05f, 0.08f, 0.92f}, "BACK INTO THE FIGHT", 120);
    botMatchButton(*reward, "ContinueButton", {0, -100}, "CONTINUE", {0.2f, 0.6f, 0.3f, 1})
        .onClick.bind(*reward, "setActive", engine::Value(false));
    director.deathrewardPanel = reward;

    if (director.mode == MultiplayerModeType::FreeForAll) {
        // The standings of every participant; the links give it the map's pools.
        director.victoryPanel = ffa_standings_content::buildVictoryPanel(screens, {});
    } else {
        buildTeamEndPanel(screens, director);
    }

    engine::Button& pause = botMatchButton(screens, "PauseButton", {860, 480}, "II", {0.2f, 0.2f, 0.25f, 0.9f});
    pause.object().find<engine::UiRect>()->grow = {100, 80};
    pause.onClick.bind(director, "ShowPausePanel", engine::Value(true));
    Ref<SceneObject> settings = botMatchPanel(screens, "SettingPanel", {0, 0}, {1920, 1080},
                                              {0.02f, 0.02f, 0.05f, 0.85f}, "PAUSED", 300);
    botMatchButton(*settings, "ResumeButton", {0, 120}, "RESUME", {0.2f, 0.6f, 0.3f, 1})
        .onClick.bind(director, "ShowPausePanel", engine::Value(false));
    botMatchButton(*settings, "RestartButton", {0, 0}, "RESTART", {0.2f, 0.45f, 0.7f, 1})
        .onClick.bind(director, "PausedRestart");
    botMatchButton(*settings, "HomeButton", {0, -120}, "MAIN MENU", {0.35f, 0.35f, 0.4f, 1})
        .onClick.bind(director, "PausedHome");
    director.SettingPanel = settings;

    Ref<SceneObject> loading = botMatchPanel(screens, "LoadingScreen", {0, 0}, {1920, 1080}, {0, 0, 0, 1},
                                             "LOADING...", 0);
    director.LoadingScreen = loading;
}

// A camera rail: a track of `halfLength` either side of `origin` along x, the cart on it at `speed`
// with its camera looking at `target`.
Ref<engine::DollyCart> botMatchRail(SceneObject& parent, const std::string& name, Vector3 origin, float halfLength,
                                    float speed, Vector3 target, bool active) {
    // The rail runs along its track object's x axis, so moving that object moves the shot.
    Ref<SceneObject> track = SceneObject::create(name + "Track", parent);
    track->transform().setPosition(origin);
    track->add<engine::SplineTrack>().setPoints(
        {{-halfLength, 0, 0}, {0, 1.5f, 0}, {halfLength, 0, 0}}, false);
    Ref<SceneObject> look = SceneObject::create(name + "LookAt", parent);
    look->transform().setPosition(target);
    Ref<SceneObject> cartObject = SceneObject::create(name, parent);
    auto& cart = cartObject->add<engine::DollyCart>();
    cart.track = track->find<engine::SplineTrack>()->self();
    cart.speed = speed;
    auto& camera = SceneObject::create("CartCamera", *cartObject)->add<engine::VirtualCamera>();
    camera.priority = 40;
    camera.lookAt = look->transform();
    cartObject->setActive(active);
    return cart.self();
}

// The intro over the compound: the level from above, then the player's team at the south gate and
// the enemy team at the headquarters. Its own camera takes the screen while it plays.
Ref<TDMIntro> buildIntro() {
    Ref<SceneObject> o = SceneObject::create("TDMIntro");
    o->setActive(false);
    auto& intro = o->add<TDMIntro>();
    Ref<SceneObject> brain = SceneObject::create("IntroCamera", *o);
    auto& camera = brain->add<engine::Camera>();
    camera.depth = 10.0f;
    brain->add<engine::CameraDirector>();
    intro.brainCamera = brain;
    // Over the compound by default; the links move the rails onto the map's intro places.
    intro.envCart = botMatchRail(*o, "EnvCart", {0, 22, -40}, 30.0f, 15.0f, {0, 0, 0}, true);
    intro.companionCart = botMatchRail(*o, "CompanionCart", {0, 3, -44}, 8.0f, 8.0f, {0, 1.5f, -36}, false);
    intro.npcNpcCart = botMatchRail(*o, "NpcCart", {0, 4, 0}, 8.0f, 8.0f, {0, 1.5f, 8}, false);
    intro.teamWooshSound = engine::AudioClip::find("UiConfirm");
    intro.hideHud = true;
    intro.OnIntroEndEvents.bind(*brain, "setActive", engine::Value(false));
    o->setActive(true);
    return intro.self();
}

void buildBotMatchController(const char* sceneName, MultiplayerModeType mode) {
    match::buildControllerScene(sceneName);

    Ref<SceneObject> o = SceneObject::create("MultiplayerPoolManager");
    o->setActive(false);
    MultiplayerPoolManager& director =
        mode == MultiplayerModeType::FreeForAll ? o->add<MultiplayerFreeForAll>() : o->add<MultiplayerPoolManager>();
    director.mode = mode;
    // A head hunt of ten tokens: about as long as a team deathmatch of twenty deaths.
    if (mode == MultiplayerModeType::HeadHunt) director.TotalCollectableTokens = 10;
    director.playerRank = engine::AssetRef<RanksProfiles>::load("RanksProfiles");
    director.multiplayerPoolLobby = MultiplayerPlayersLobby::Shared();
    director.menueSelectionStats = MenueSelectionStats::Shared();
    director.PlayerStatsProfileInfo = engine::AssetRef<PlayerStatsProfileInfo>::load("PlayerStatsProfileInfo");
    auto& tick = o->add<engine::AudioSource>();
    tick.playOnEnable = false;
    tick.spatialBlend = 0.0f;
    director.audioSource = tick.self();
    director.counterSfx = engine::AudioClip::find("UiClick");

    Ref<SceneObject> hud = botMatchCanvas(*o, "BotMatchHud", 5, false);  // shown only: touches reach the controls
    buildScores(*hud, director);
    Ref<SceneObject> screens = botMatchCanvas(*o, "BotMatchScreens", 20, true);
    buildScreens(*screens, director);

    Ref<TDMIntro> intro = buildIntro();
    Ref<SceneObject> linksObject = SceneObject::create("BotMatchLinks");
    linksObject->setActive(false);
    auto& links = linksObject->add<BotMatchLinks>();
    links.director = director.self();
    links.intro = intro;
    linksObject->setActive(true);
    o->setActive(true);
}

ENGINE_FIELDS(BotMatchLinks, director, intro)

ENGINE_SCENE(MultiplayerTDM, MatchPart,
             "the team deathmatch's controller scene: the HUD, the touch controls, the match director and its intro") {
    buildBotMatchController("MultiplayerTDM", MultiplayerModeType::TeamDeathMatch);
}

ENGINE_SCENE(MultiplayerFreeForAll, MatchPart,
             "the free-for-all's controller scene: the HUD, the touch controls, the match director and its intro") {
    buildBotMatchController("MultiplayerFreeForAll", MultiplayerModeType::FreeForAll);
}

ENGINE_SCENE(MultiplayerHeadHunt, MatchPart,
             "the head hunt's controller scene: the HUD, the touch controls, the match director and its intro") {
    buildBotMatchController("MultiplayerHeadHunt", MultiplayerModeType::HeadHunt);
}

}  // namespace bot_match_controllers
