// The HUD's win panel: the coin reward with its kill and head-shot parts, the XP breakdown with its
// header, six rows, bar and continue button, the button row (next mission, restart, home, double
// reward) that the breakdown and the rank-up panel lead to, and the rank-up panel itself; the
// ways out of the pause and lose panels. The loading overlay sits on top of the whole HUD, so the
// pause and lose panels' buttons show it too.
#include "content/scenes/startup/startup_content.h"
#include "content/templates/HudHub.h"
#include "content/templates/RankUpPanel.h"
#include "content/templates/ui_build.h"

#include "engine/core/scene_object.h"
#include "engine/data/assets.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "frontend/profile/PlayerStatsProfileInfo.h"
#include "frontend/profile/PlayerWallet.h"
#include "frontend/profile/RankShiftcontroller.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "hud/results/GeneralMultiplayerStats.h"
#include "hud/results/WinGamePanel.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"

namespace {

using content_ui::label;
using content_ui::widget;

// Builds the one button style shared by the win, pause and lose panels. It binds no click handler,
// so each caller does that through the returned reference. The button's object hangs under
// `parent`, which is why the reference may outlive the local `o`.
engine::Button& winButton(engine::SceneObject& parent, const char* name, engine::Vector2 pos, const char* text) {
    engine::Ref<engine::SceneObject> o = widget(parent, name, pos, {300.0f, 100.0f});
    o->add<engine::Image>().color = {0.2f, 0.55f, 0.25f, 1.0f};
    auto& b = o->add<engine::Button>();
    engine::Text& caption = label(*o, "Label", {0.0f, 0.0f}, {280.0f, 90.0f}, 32, text);
    caption.color = {1.0f, 1.0f, 1.0f, 1.0f};
    return b;
}

// One XP row: its caption on the left, its figure on the right.
engine::Ref<engine::Text> xpRow(engine::SceneObject& table, GeneralMultiplayerStats& stats, const char* name,
                                const char* caption, float y) {
    // `y` is the row's offset in the table. Rows are 56 high and the caller spaces them 60 apart,
    // which leaves a gap of 4.
    engine::Ref<engine::SceneObject> row = widget(table, name, {0.0f, y}, {900.0f, 56.0f});
    row->add<engine::Image>().color = {0.12f, 0.14f, 0.2f, 0.9f};
    // The caption box spans -430 to -10 and the value box 170 to 430, so in a row reaching from
    // -450 to 450 both keep a margin of 20 and long captions stay clear of the figure.
    engine::Text& left = label(*row, "Caption", {-220.0f, 0.0f}, {420.0f, 50.0f}, 30, caption);
    left.alignment = engine::TextAlign::MiddleLeft;
    engine::Text& value = label(*row, "Value", {300.0f, 0.0f}, {260.0f, 50.0f}, 30, "0 Xp");
    // The list holds the whole row, plate and caption included, while the caller gets only the
    // value text. Entries follow the order of the xpRow calls.
    stats.AllStatsElements.push_back(row);
    return value;
}

// Builds the breakdown and fills the fields of its GeneralMultiplayerStats that lie inside it.
// RewardPanel and RanksDisplayController stay unset, because they refer to objects outside the
// breakdown; whoever calls this has to supply them, as buildWinGamePanel does.
GeneralMultiplayerStats& buildBreakdown(engine::SceneObject& panel) {
    engine::Ref<engine::SceneObject> o = widget(panel, "GeneralStatsPanel", {0.0f, -60.0f}, {1200.0f, 600.0f});
    o->add<engine::Image>().color = {0.05f, 0.06f, 0.1f, 0.95f};
    auto& stats = o->add<GeneralMultiplayerStats>();
    stats.MenueStatsProfile = MenueSelectionStats::Shared();
    stats.Lobby = MultiplayerPlayersLobby::Shared();
    stats.PlayerStatsInfo = engine::AssetRef<PlayerStatsProfileInfo>::load("PlayerStatsProfileInfo");

    // Header: the rank badge and name, the rank and the next one, the XP bar with its figures.
    auto& badge = widget(*o, "RankBadge", {-480.0f, 220.0f}, {120.0f, 120.0f})->add<engine::Image>();
    // The badge is only a picture, so it must not take pointer events.
    badge.catchesPointer = false;
    stats.CurrentRankMainDisplayPng = badge;
    stats.CurrentRankNameTxt = label(*o, "RankNameTxt", {-200.0f, 250.0f}, {400.0f, 50.0f}, 34);
    stats.CurrentRankTxt = label(*o, "CurrentRankTxt", {-330.0f, 190.0f}, {80.0f, 50.0f}, 34, "1");
    stats.NextRankTxt = label(*o, "NextRankTxt", {430.0f, 190.0f}, {80.0f, 50.0f}, 34, "2");
    engine::Ref<engine::SceneObject> bar = widget(*o, "XpBar", {50.0f, 190.0f}, {640.0f, 40.0f});
    bar->add<engine::Image>().color = {0.15f, 0.15f, 0.15f, 1.0f};
    auto& fill = widget(*bar, "Fill", {0.0f, 0.0f}, {640.0f, 40.0f})->add<engine::Image>();
    fill.color = {0.95f, 0.75f, 0.1f, 1.0f};
    // The fill has the bar's full size and is cut by its fill amount rather than resized: at 0.5
    // it would show 320 of its 640 units. It starts at 0, an empty bar.
    fill.imageType = engine::ImageType::Filled;
    fill.fillMethod = engine::FillMethod::Horizontal;
    fill.catchesPointer = false;
    fill.setFillAmount(0.0f);
    stats.XpFillBar = fill;
    // Added after the fill under the same parent, so the figures are drawn over the coloured bar
    // and not hidden by it.
    stats.CurrentTotalXp = label(*bar, "CurrentTotalXp", {0.0f, 0.0f}, {640.0f, 40.0f}, 26, "0/0");

    engine::Ref<engine::SceneObject> table = widget(*o, "Rows", {0.0f, -60.0f}, {900.0f, 400.0f});
    // Six rows from 150 down to -150 in steps of 60. With half a row added they reach 178 either
    // way, inside the table's 200. The order of these calls is also the order of AllStatsElements,
    // so moving a line changes that list as well as the code.
    stats.KillsTxt = xpRow(*table, stats, "KillsRow", "Kills", 150.0f);
    stats.HeadShotsTxt = xpRow(*table, stats, "HeadShotsRow", "Head shots", 90.0f);
    stats.MVP = xpRow(*table, stats, "MvpRow", "Most valuable player", 30.0f);
    stats.AccuracyTxt = xpRow(*table, stats, "AccuracyRow", "Accuracy", -30.0f);
    stats.WeaponExperienceTxt = xpRow(*table, stats, "WeaponExperienceRow", "Weapon experience", -90.0f);
    stats.MatchPlay = xpRow(*table, stats, "MatchPlayRow", "Match play", -150.0f);

    engine::Button& next = winButton(*o, "ContinueButton", {0.0f, -250.0f}, "Continue");
    // The handler is bound by name, so the string has to match the method's spelling exactly, odd
    // capitals included.
    next.onClick.bind(stats, "CloseAndSHowRewardPanel");
    // Starts hidden. `stats` keeps the button's object rather than the Button, since it is the
    // object that gets switched on.
    next.object().setActive(false);
    stats.ContinueButton = next.object();
    return stats;
}

}  // namespace

// Gives other files the same button as winButton, which is local to this one.
engine::Button& hud_content::resultButton(engine::SceneObject& parent, const char* name, engine::Vector2 pos,
                                          const char* text) {
    return winButton(parent, name, pos, text);
}

GeneralMultiplayerStats& hud_content::buildXpBreakdown(engine::SceneObject& panel) { return buildBreakdown(panel); }

// `win`, on `panel`, handles every button made directly here, those on the pause and lose panels
// too. The order of steps matters: the button row must exist before the breakdown and the rank-up
// controller can be pointed at it, and later siblings are drawn over earlier ones.
void hud_content::buildWinGamePanel(engine::SceneObject& hudRoot, engine::SceneObject& panel,
                                    engine::SceneObject& pausePanel, engine::SceneObject& losePanel) {
    auto& win = panel.add<WinGamePanel>();
    win.playerWallet = engine::AssetRef<PlayerWallet>::load("PlayerWallet");
    win.menueStats = MenueSelectionStats::Shared();

    label(panel, "Title", {0.0f, 470.0f}, {1000.0f, 90.0f}, 56, "MISSION COMPLETE");
    label(panel, "RewardCaption", {-220.0f, 380.0f}, {300.0f, 60.0f}, 34, "Reward");
    win.userRewardTxt = label(panel, "UserRewardTxt", {80.0f, 380.0f}, {300.0f, 70.0f}, 48, "0");
    label(panel, "KillRewardCaption", {-420.0f, 310.0f}, {240.0f, 50.0f}, 28, "Kill coins");
    win.killRewardTxt = label(panel, "KillRewardTxt", {-220.0f, 310.0f}, {160.0f, 50.0f}, 30, "0");
    label(panel, "HeadShotRewardCaption", {120.0f, 310.0f}, {240.0f, 50.0f}, 28, "Head-shot coins");
    win.headShotRewardTxt = label(panel, "HeadShotRewardTxt", {320.0f, 310.0f}, {160.0f, 50.0f}, 30, "0");

    GeneralMultiplayerStats& stats = buildBreakdown(panel);
    win.GeneralStatsDisplayPanel = stats;

    // The button row both the breakdown's and the rank-up panel's continue lead to.
    engine::Ref<engine::SceneObject> row = widget(panel, "ButtonRow", {0.0f, -440.0f}, {1500.0f, 120.0f});
    // Buttons 300 wide stand 360 apart, which leaves gaps of 60; the outer edges lie at 690 either
    // way, inside the row's 750.
    winButton(*row, "NextMissionBtn", {-540.0f, 0.0f}, "Next mission").onClick.bind(win, "NextMission");
    winButton(*row, "RestartBtn", {-180.0f, 0.0f}, "Restart").onClick.bind(win, "RestartMission");
    winButton(*row, "HomeBtn", {180.0f, 0.0f}, "Home").onClick.bind(win, "GotoMainMenue");
    engine::Button& twice = winButton(*row, "DoubleRewardBtn", {540.0f, 0.0f}, "Double reward");
    twice.onClick.bind(win, "WatchVideoForDoubleReward");
    win.doubleRewardButton = twice;
    // Hidden until a continue step reveals it. The breakdown and the rank-up controller both refer
    // to this same object, so replacing the row means updating both.
    row->setActive(false);
    stats.RewardPanel = row;

    engine::Ref<engine::SceneObject> rankUp = engine::SceneObject::create("RankUpPanel", panel);
    rankup_content::buildRankUpPanel(*rankUp);
    // Relies on buildRankUpPanel having put a RankShiftcontroller on the object it was given.
    auto* shift = rankUp->find<RankShiftcontroller>();
    shift->rewardPanel = row;
    stats.RanksDisplayController = *shift;

    // Pause-panel ways out, on its left half like its resume button.
    winButton(pausePanel, "RestartBtn", {-200.0f, -160.0f}, "Restart").onClick.bind(win, "PausedRestart");
    // The pause panel uses the handlers PausedRestart and PausedHome, not the RestartMission and
    // GotoMainMenue of the button row.
    winButton(pausePanel, "HomeBtn", {-200.0f, -320.0f}, "Home").onClick.bind(win, "PausedHome");

    // The failed mission: try again, or leave for the campaign's level list.
    label(losePanel, "Title", {0.0f, 200.0f}, {1000.0f, 90.0f}, 56, "MISSION FAILED");
    winButton(losePanel, "RestartBtn", {-200.0f, -60.0f}, "Restart").onClick.bind(win, "RestartMission");
    // Shares NextMission with the win panel's "Next mission" button, so a change to that method
    // affects leaving a failed mission as well.
    winButton(losePanel, "LeaveBtn", {200.0f, -60.0f}, "Leave").onClick.bind(win, "NextMission");

    // Created last and under the HUD root, not under the win panel, so it covers the siblings
    // already there and does not depend on the win panel being shown. Anything added to the root
    // afterwards would be drawn over it.
    engine::Ref<engine::SceneObject> loading = widget(hudRoot, "LoadingScreen", {0.0f, 0.0f}, {1920.0f, 1080.0f});
    loading->add<engine::Image>().color = {0.0f, 0.0f, 0.0f, 1.0f};
    startup_content::captionAndTips(*loading, {0.0f, 0.0f}, "Loading");
    loading->setActive(false);
    win.LoadingScreen = loading;
}
