// The bot-match result scenes "TDMWin", "HeadHuntWin", "TDMWinZombie" and "FFAWin": a lit podium
// of three steps with the winners' models on it (the player's own model, or avatars of the bots
// dressed as the bots were), the standings on the left (winners and losers in team modes,
// everybody in free-for-all), the XP breakdown on the right with its rank-up panel, the streak
// list across the top, and the loading overlay. In team modes the breakdown's continue opens the
// reward cards (the level reward, claim, double reward, weapon upgrade, play again); in
// free-for-all, which pays no level reward here, it opens the button row (home, weapon upgrade,
// play again).
//
// Podium avatars: "PodiumMate1".."PodiumMate3" stand for the player's side and "PodiumRival1"..
// "PodiumRival3" for the other side, tagged "1".."3" for the bots' avatar ids; each wears the
// bot looks (content/templates/TestBot.h) with its randomiser off, so a bot's recorded look is
// put on it unchanged, and an armband in its side's colour.
#include <string>
#include <vector>

#include "content/scenes/greybox.h"
#include "content/scenes/startup/startup_content.h"
#include "content/templates/HudHub.h"
#include "content/templates/RankUpPanel.h"
#include "content/templates/TestBot.h"
#include "content/templates/ui_build.h"
#include "engine/anim/animator.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "engine/data/assets.h"
#include "engine/render/renderer.h"
#include "engine/ui/graphics.h"
#include "engine/ui/layout.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "enemies/AllSelectableRigsNPC.h"
#include "enemies/RigsSelectionController.h"
#include "frontend/profile/PlayerStatsProfileInfo.h"
#include "frontend/profile/PlayerWallet.h"
#include "frontend/profile/RankShiftcontroller.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "hud/feedback/InGameStreaksReward.h"
#include "hud/results/AvatarID.h"
#include "hud/results/AvatarIKControlManager.h"
#include "hud/results/GeneralMultiplayerStats.h"
#include "hud/results/RewardPanelMultiplayer.h"
#include "hud/results/TDMWinResults.h"
#include "missions/coverplayer/IKControl.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"

namespace result_scenes {

using content_ui::label;
using content_ui::widget;
using engine::Color;
using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

constexpr int podiumPlaces = 3;
constexpr int teamRows = 5;
constexpr int ffaRows = 8;
const Color mateColour{0.15f, 0.4f, 0.9f, 1.0f};
const Color rivalColour{0.85f, 0.18f, 0.15f, 1.0f};

// ------------------------------------------------------------------------------------ avatars

AvatarIKSettings podiumPose(int animation, bool ik, bool both, bool leftOnly) {
    AvatarIKSettings s;
    s.animationID = animation;
    s.UseIk = ik;
    s.useBothHands = both;
    s.UseLeftHandOnly = leftOnly;
    s.leftHandIKValue = {-0.22f, 1.15f, 0.3f};
    s.lefthandRotation = {0.0f, 20.0f, -10.0f};
    s.rightHandIKValue = {0.2f, 1.05f, 0.35f};
    s.rightHandRotation = {0.0f, -15.0f, 5.0f};
    return s;
}

// An avatar of one side: the bot looks, template look `rig` (its first cloth, no head), the
// side's armband, the idle animator, IK with both hand targets and the pose settings.
void buildAvatar(SceneObject& root, const char* id, int rig, const char* armband, Color colour) {
    root.add<AvatarID>().avatarID = id;
    AllSelectableRigsNPC& looks = bot_looks::buildRigs(root);
    looks.setEnabled(false);   // the look comes from the bot's record, never at random
    for (size_t i = 0; i < looks.AllRigs.size(); ++i) {
        SceneObject& r = *looks.AllRigs[i];
        if (auto* variants = r.find<RigsSelectionController>()) variants->setEnabled(false);
        r.setActive(static_cast<int>(i) == rig);
    }
    greybox::look(root, "Box", {0.72f, 0.16f, 0.72f}, armband, colour, {0.0f, 1.25f, 0.0f});

    auto& animator = root.add<engine::Animator>();
    animator.setController("PodiumAvatar");
    auto& ik = root.add<IKControl>();
    Ref<SceneObject> left = SceneObject::create("LeftHandTarget", root);
    Ref<SceneObject> right = SceneObject::create("RightHandTarget", root);
    ik.leftHandObj = left->transform();
    ik.rightHandObj = right->transform();
    auto& pose = root.add<AvatarIKControlManager>();
    pose.IKComponent = ik;
    pose.avatarSettings = {podiumPose(1, false, false, false), podiumPose(2, true, true, false),
                           podiumPose(3, true, false, false), podiumPose(4, true, false, true)};
}

std::vector<Ref<SceneObject>> sideTemplates(const char* prefix) {
    std::vector<Ref<SceneObject>> out;
    for (int i = 1; i <= podiumPlaces; ++i)
        if (SceneObject* t = engine::Templates::get(std::string(prefix) + std::to_string(i))) out.push_back(*t);
    return out;
}

// ------------------------------------------------------------------------------------ the podium

// The player's own model: body, head and the player's side's armband, off until the podium
// places it.
Ref<SceneObject> buildPlayerModel() {
    Ref<SceneObject> model = SceneObject::create("PlayerModel");
    greybox::look(*model, "Capsule", {0.7f, 0.9f, 0.7f}, "ResultPlayerSuit", {0.2f, 0.22f, 0.25f, 1.0f}, {0, 0.9f, 0});
    greybox::look(*model, "Sphere", {0.36f, 0.36f, 0.36f}, "BotSkin", {0.8f, 0.62f, 0.5f, 1.0f}, {0, 1.98f, 0});
    greybox::look(*model, "Box", {0.72f, 0.16f, 0.72f}, "ResultMateBand", mateColour, {0.0f, 1.25f, 0.0f});
    model->transform().setRotation(engine::Quaternion::fromEuler(0.0f, 180.0f, 0.0f));
    model->setActive(false);
    return model;
}

// Three steps (first in the middle, second on the left, third on the right as the camera sees
// them) with a placement point on top of each, in rank order.
void buildPodium(TDMWinResults& results) {
    Ref<SceneObject> podium = SceneObject::create("Podium");
    results.placementRoot = podium->transform();
    struct Step {
        const char* name;
        float x, height;
    };
    const Step steps[podiumPlaces] = {{"First", 0.0f, 0.9f}, {"Second", 1.7f, 0.6f}, {"Third", -1.7f, 0.3f}};
    for (const Step& s : steps) {
        Ref<SceneObject> step = greybox::prop((std::string("Step") + s.name).c_str(), "Box", {s.x, s.height * 0.5f, 0.0f},
                                              {1.5f, s.height, 1.5f}, "ResultPodium", {0.82f, 0.8f, 0.74f, 1.0f});
        step->transform().setParent(&podium->transform(), true);
        Ref<SceneObject> point = SceneObject::create(std::string("Place") + s.name, *podium);
        point->transform().setPosition({s.x, s.height, 0.0f});
        point->transform().setRotation(engine::Quaternion::fromEuler(0.0f, 180.0f, 0.0f));
        results.positionsTransforms.push_back(point->transform());
    }
    greybox::prop("Floor", "Box", {0.0f, -0.05f, 0.0f}, {16.0f, 0.1f, 10.0f}, "ResultFloor", {0.2f, 0.22f, 0.28f, 1.0f});
    greybox::prop("Backdrop", "Box", {0.0f, 3.0f, 3.0f}, {16.0f, 6.0f, 0.2f}, "ResultBackdrop", {0.1f, 0.12f, 0.2f, 1.0f});

    Ref<SceneObject> sun = SceneObject::create("Sun");
    sun->transform().setRotation(engine::Quaternion::fromEuler(50.0f, 160.0f, 0.0f));
    auto& light = sun->add<engine::Light>();
    light.kind = engine::LightType::Directional;
    light.intensity = 1.1f;
    Ref<SceneObject> spot = SceneObject::create("PodiumSpot");
    spot->transform().setPosition({0.0f, 5.0f, -3.0f});
    spot->transform().lookAt({0.0f, 1.0f, 0.0f});
    auto& spotLight = spot->add<engine::Light>();
    spotLight.kind = engine::LightType::Spot;
    spotLight.range = 12.0f;
    spotLight.spotAngle = 50.0f;
    spotLight.intensity = 1.4f;
}

// ------------------------------------------------------------------------------------ the canvas

Ref<SceneObject> buildCanvas() {
    Ref<SceneObject> canvas = SceneObject::create("Canvas");
    canvas->add<engine::UiRect>().grow = {1920.0f, 1080.0f};
    canvas->add<engine::Canvas>();
    canvas->add<engine::PointerReceiver>();
    return canvas;
}

// A table of `rows` name and kill labels under a caption; the labels start empty.
void standingsTable(SceneObject& parent, const char* name, const char* caption, engine::Vector2 at, int rows,
                    std::vector<Ref<engine::Text>>& names, std::vector<Ref<engine::Text>>& kills) {
    Ref<SceneObject> table = widget(parent, name, at, {520.0f, 60.0f + 52.0f * rows});
    table->add<engine::Image>().color = {0.05f, 0.06f, 0.1f, 0.85f};
    const float top = 30.0f + 26.0f * rows;
    label(*table, "Caption", {-60.0f, top - 28.0f}, {360.0f, 50.0f}, 32, caption);
    label(*table, "KillsCaption", {200.0f, top - 28.0f}, {120.0f, 50.0f}, 26, "Kills");
    for (int i = 0; i < rows; ++i) {
        const float y = top - 80.0f - 52.0f * i;
        Ref<SceneObject> row = widget(*table, "Row" + std::to_string(i + 1), {0.0f, y}, {500.0f, 48.0f});
        row->add<engine::Image>().color = {0.12f, 0.14f, 0.2f, 0.9f};
        label(*row, "Place", {-220.0f, 0.0f}, {50.0f, 44.0f}, 26, std::to_string(i + 1));
        engine::Text& n = label(*row, "Name", {-40.0f, 0.0f}, {300.0f, 44.0f}, 28);
        n.alignment = engine::TextAlign::MiddleLeft;
        names.push_back(n);
        kills.push_back(label(*row, "Kills", {200.0f, 0.0f}, {120.0f, 44.0f}, 28));
    }
}

// The streak list: one entry per streak of the match, from the "ResultStreakEntry" template.
void buildStreakList(SceneObject& canvas, TDMWinResults& results) {
    Ref<SceneObject> list = widget(canvas, "StreakList", {0.0f, 300.0f}, {1200.0f, 120.0f});
    auto& layout = list->add<engine::LinearLayout>();
    layout.vertical = false;
    layout.spacing = 16.0f;
    layout.alignment = engine::ChildAlign::MiddleCenter;
    auto& streaks = list->add<InGameStreaksReward>();
    streaks.Lobby = MultiplayerPlayersLobby::Shared();
    if (SceneObject* entry = engine::Templates::get("ResultStreakEntry")) streaks.StreaksPrefab = *entry;
    streaks.AllStreakSprites = {"StreakBadgeBronze", "StreakBadgeSilver", "StreakBadgeGold", "StreakBadgeFlame",
                                "StreakBadgeSkull", "StreakBadgeStar"};
    streaks.ContainerRoot = list;
    list->setActive(false);
    results.StreaksReward = streaks;
}

// The buttons every result offers besides the claim: the weapon screen and the level again.
void leavingButtons(SceneObject& parent, TDMWinResults& results, engine::Vector2 upgradeAt, engine::Vector2 againAt) {
    hud_content::resultButton(parent, "UpgradeWeaponBtn", upgradeAt, "Upgrade weapon").onClick.bind(results, "UpgradeWeapon");
    hud_content::resultButton(parent, "PlayAgainBtn", againAt, "Play again").onClick.bind(results, "RestartMission");
}

// Team modes: the reward cards that follow the breakdown.
Ref<SceneObject> buildRewardCards(SceneObject& canvas, TDMWinResults& results) {
    Ref<SceneObject> panel = widget(canvas, "RewardPanel", {0.0f, -40.0f}, {1100.0f, 640.0f});
    auto& cards = panel->add<RewardPanelMultiplayer>();
    cards.menueSelectionStats = MenueSelectionStats::Shared();
    cards.delayCardsDisplay = 0.25f;

    Ref<SceneObject> root = widget(*panel, "Cards", {0.0f, 0.0f}, {1100.0f, 640.0f});
    root->add<engine::Image>().color = {0.04f, 0.08f, 0.05f, 0.95f};
    label(*root, "Title", {0.0f, 260.0f}, {800.0f, 70.0f}, 46, "MATCH REWARD");
    widget(*root, "CoinIcon", {-120.0f, 170.0f}, {80.0f, 80.0f})->add<engine::Image>().sprite = "Coin";
    cards.goldRewardTxt = label(*root, "GoldRewardTxt", {60.0f, 170.0f}, {260.0f, 80.0f}, 52, "+0");
    const char* captions[] = {"Coins", "Experience", "Streaks"};
    const char* sprites[] = {"Coin", "XpBadge", "StreakBadgeGold"};
    for (int i = 0; i < 3; ++i) {
        Ref<SceneObject> card = widget(*root, std::string("Card") + std::to_string(i + 1), {-320.0f + 320.0f * i, 10.0f},
                                       {260.0f, 180.0f});
        card->add<engine::Image>().color = {0.16f, 0.3f, 0.18f, 1.0f};
        widget(*card, "Icon", {0.0f, 25.0f}, {90.0f, 90.0f})->add<engine::Image>().sprite = sprites[i];
        label(*card, "Caption", {0.0f, -60.0f}, {240.0f, 44.0f}, 28, captions[i]);
        card->setActive(false);
        cards.rewardsButtons.push_back(card);
    }
    engine::Button& claim = hud_content::resultButton(*root, "ClaimBtn", {-170.0f, -130.0f}, "Claim");
    claim.onClick.bind(results, "GotoMainMenue");
    claim.object().setActive(false);
    cards.claimButton = claim.object();
    engine::Button& twice = hud_content::resultButton(*root, "DoubleRewardBtn", {170.0f, -130.0f}, "Double reward");
    twice.onClick.bind(results, "WatchVideoForDoubleReward");
    twice.object().setActive(false);
    cards.doubleRewardButton = twice.object();
    results.doubleRewardButton = twice.object();
    leavingButtons(*root, results, {-170.0f, -250.0f}, {170.0f, -250.0f});
    root->setActive(false);
    cards.root = root;
    panel->setActive(false);
    return panel;
}

// Free-for-all: the button row that follows the breakdown.
Ref<SceneObject> buildButtonRow(SceneObject& canvas, TDMWinResults& results) {
    Ref<SceneObject> row = widget(canvas, "ButtonRow", {0.0f, -380.0f}, {1100.0f, 140.0f});
    row->add<engine::Image>().color = {0.04f, 0.05f, 0.08f, 0.9f};
    hud_content::resultButton(*row, "HomeBtn", {-360.0f, 0.0f}, "Home").onClick.bind(results, "GotoMainMenue");
    leavingButtons(*row, results, {0.0f, 0.0f}, {360.0f, 0.0f});
    row->setActive(false);
    return row;
}

// The XP breakdown on the right, its rank-up panel, and what their continue buttons open.
void buildBreakdown(SceneObject& canvas, TDMWinResults& results, SceneObject& afterwards) {
    Ref<SceneObject> side = widget(canvas, "XpSide", {470.0f, -60.0f}, {1200.0f, 700.0f});
    side->transform().setLocalScale({0.75f, 0.75f, 1.0f});
    GeneralMultiplayerStats& stats = hud_content::buildXpBreakdown(*side);
    stats.RewardPanel = afterwards;
    results.PlayerMatchGeneralStats = stats;

    Ref<SceneObject> rankUp = SceneObject::create("RankUpPanel", canvas);
    rankup_content::buildRankUpPanel(*rankUp);
    if (auto* shift = rankUp->find<RankShiftcontroller>()) {
        shift->rewardPanel = afterwards;
        stats.RanksDisplayController = *shift;
    }
}

void buildLoadingScreen(SceneObject& canvas, TDMWinResults& results) {
    Ref<SceneObject> loading = widget(canvas, "LoadingScreen", {0.0f, 0.0f}, {1920.0f, 1080.0f});
    loading->add<engine::Image>().color = {0.0f, 0.0f, 0.0f, 1.0f};
    startup_content::captionAndTips(*loading, {0.0f, 0.0f}, "Loading");
    loading->setActive(false);
    results.LoadingScreen = loading;
}

enum class ResultKind { TeamDeathmatch, HeadHunt, ZombieTeam, FreeForAll };

void buildResultScene(ResultKind kind, const char* modeCaption) {
    Ref<SceneObject> director = SceneObject::create("Results");
    TDMWinResults& results = director->add<TDMWinResults>();
    results.isTDM = kind == ResultKind::TeamDeathmatch;
    results.IsHeadHunt = kind == ResultKind::HeadHunt;
    results.IsZombie = kind == ResultKind::ZombieTeam;
    results.IsFFA = kind == ResultKind::FreeForAll;
    results.PlayerStatsProfile = engine::AssetRef<PlayerStatsProfileInfo>::load("PlayerStatsProfileInfo");
    results.menuStats = MenueSelectionStats::Shared();
    results.playerWallet = engine::AssetRef<PlayerWallet>::load("PlayerWallet");
    results.lobby = MultiplayerPlayersLobby::Shared();

    buildPodium(results);
    results.playerModel = buildPlayerModel();
    results.TeamAAvatars = sideTemplates("PodiumMate");
    results.TeamBAvatars = sideTemplates("PodiumRival");

    Ref<SceneObject> canvas = buildCanvas();
    label(*canvas, "ModeCaption", {0.0f, 480.0f}, {900.0f, 60.0f}, 34, modeCaption);
    if (kind == ResultKind::FreeForAll) {
        label(*canvas, "Title", {0.0f, 410.0f}, {900.0f, 90.0f}, 64, "MATCH OVER");
        standingsTable(*canvas, "Standings", "Standings", {-660.0f, -20.0f}, ffaRows, results.winnerTeamNames,
                       results.winnerTeamKills);
    } else {
        Ref<SceneObject> victory = widget(*canvas, "VictoryMessage", {0.0f, 410.0f}, {900.0f, 90.0f});
        label(*victory, "Text", {0.0f, 0.0f}, {900.0f, 90.0f}, 64, "VICTORY").color = {1.0f, 0.85f, 0.2f, 1.0f};
        victory->setActive(false);
        results.victoryMessage = victory;
        Ref<SceneObject> defeat = widget(*canvas, "DefeatMessage", {0.0f, 410.0f}, {900.0f, 90.0f});
        label(*defeat, "Text", {0.0f, 0.0f}, {900.0f, 90.0f}, 64, "DEFEAT").color = {0.9f, 0.25f, 0.2f, 1.0f};
        defeat->setActive(false);
        results.defeatMessage = defeat;
        standingsTable(*canvas, "Winners", "Winners", {-660.0f, 120.0f}, teamRows, results.winnerTeamNames,
                       results.winnerTeamKills);
        standingsTable(*canvas, "Losers", "Losers", {-660.0f, -240.0f}, teamRows, results.LooseTeamNames,
                       results.LooserTeamKills);
    }
    Ref<SceneObject> afterwards =
        kind == ResultKind::FreeForAll ? buildButtonRow(*canvas, results) : buildRewardCards(*canvas, results);
    buildBreakdown(*canvas, results, *afterwards);
    buildStreakList(*canvas, results);
    buildLoadingScreen(*canvas, results);

    greybox::viewCamera({0.0f, 2.4f, -7.5f}, {0.0f, 1.3f, 0.0f});
}

}  // namespace result_scenes

// One entry of the streak list: its badge and the streak's name.
ENGINE_TEMPLATE(ResultStreakEntry) {
    root.add<engine::UiRect>().grow = {180.0f, 110.0f};
    root.add<engine::Image>().color = {0.1f, 0.1f, 0.14f, 0.9f};
    content_ui::label(root, "Name", {0.0f, -35.0f}, {180.0f, 36.0f}, 24);
}

ENGINE_TEMPLATE(PodiumMate1) { result_scenes::buildAvatar(root, "1", 0, "ResultMateBand", result_scenes::mateColour); }
ENGINE_TEMPLATE(PodiumMate2) { result_scenes::buildAvatar(root, "2", 1, "ResultMateBand", result_scenes::mateColour); }
ENGINE_TEMPLATE(PodiumMate3) { result_scenes::buildAvatar(root, "3", 2, "ResultMateBand", result_scenes::mateColour); }
ENGINE_TEMPLATE(PodiumRival1) { result_scenes::buildAvatar(root, "1", 0, "ResultRivalBand", result_scenes::rivalColour); }
ENGINE_TEMPLATE(PodiumRival2) { result_scenes::buildAvatar(root, "2", 1, "ResultRivalBand", result_scenes::rivalColour); }
ENGINE_TEMPLATE(PodiumRival3) { result_scenes::buildAvatar(root, "3", 2, "ResultRivalBand", result_scenes::rivalColour); }

ENGINE_SCENE(TDMWin, MatchPart, "the team deathmatch result: standings, podium, XP, reward cards, back to the menu") {
    result_scenes::buildResultScene(result_scenes::ResultKind::TeamDeathmatch, "TEAM DEATHMATCH");
}
ENGINE_SCENE(HeadHuntWin, MatchPart, "the head hunt result: standings, podium, XP, reward cards, back to the menu") {
    result_scenes::buildResultScene(result_scenes::ResultKind::HeadHunt, "HEAD HUNT");
}
ENGINE_SCENE(TDMWinZombie, MatchPart, "the zombie team result: standings, podium, XP, reward cards, back to the menu") {
    result_scenes::buildResultScene(result_scenes::ResultKind::ZombieTeam, "ZOMBIE TEAM");
}
ENGINE_SCENE(FFAWin, MatchPart, "the free-for-all result: everybody's kills, podium, XP, back to the menu") {
    result_scenes::buildResultScene(result_scenes::ResultKind::FreeForAll, "FREE FOR ALL");
}
