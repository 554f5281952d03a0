// The statistics screen: lifetime counters on the left, the five oldest matches with the win rate
// in the middle, the rank with its badges and XP bar on the right, and a back button that closes
// the screen. The menu places it as its player-statistics screen.
#include <string>

#include "content/templates/ui_build.h"
#include "engine/core/events.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/data/assets.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "frontend/profile/PlayerStatsProfileInfo.h"
#include "frontend/profile/RanksProfiles.h"
#include "frontend/profile/StatsScreen.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "modes/botmatch/MultiplayerPlayersLobby.h"

namespace {

using content_ui::widget;

// Vertical distance between the centres of two rows; the boxes are 60 high, which leaves 10
// between them.
constexpr float rowHeight = 70.0f;

// The box is always 260 wide and `pos` is its centre, so the left-aligned text starts 130 to the
// left of the given x.
engine::Text& statsLabel(engine::SceneObject& parent, const std::string& name, engine::Vector2 pos, const std::string& text,
                    int size = 28) {
    auto& t = widget(parent, name, pos, {260.0f, 60.0f})->add<engine::Text>();
    t.text = text;
    t.size = size;
    t.alignment = engine::TextAlign::MiddleLeft;
    return t;
}

// One row of a column: a caption and the value text the screen fills.
engine::Text& valueRow(engine::SceneObject& column, const char* name, const char* caption, int row) {
    // Row 0 sits at y 260 and each further row 70 lower, so row 6, the last of the longer table,
    // is at -160, above the win-rate bar at -260. In x the caption covers -240 to 20 and the value
    // 50 to 250.
    const float y = 260.0f - rowHeight * static_cast<float>(row);
    statsLabel(column, std::string(name) + "Label", {-110.0f, y}, caption);
    auto& value = widget(column, name, {150.0f, y}, {200.0f, 60.0f})->add<engine::Text>();
    value.size = 32;
    value.alignment = engine::TextAlign::MiddleRight;
    return value;
}

// Ties a row on screen to the `StatsScreen` member that holds its text. `field` is a pointer to
// member, so the tables can be constants that name a field before any screen exists.
struct Row {
    const char* name;
    const char* caption;
    engine::Ref<engine::Text> StatsScreen::*field;
};

// The order here is the order on screen, from the top down.
const Row kLifetimeRows[] = {
    {"KillTxt", "Kills", &StatsScreen::KillTxt},          {"DeathsTxt", "Deaths", &StatsScreen::DeathsTxt},
    {"KDTxt", "K/D", &StatsScreen::KDTxt},                 {"VictoriesTxt", "Victories", &StatsScreen::VictoriesTxt},
    {"LossesTxt", "Losses", &StatsScreen::LossesTxt},      {"MVpTxt", "MVP", &StatsScreen::MVpTxt},
};
// The first six rows repeat the captions and order of the lifetime table, so equal counters stand
// at the same height in both columns; the win rate follows as a seventh.
const Row kRecentRows[] = {
    {"KillTxt_5Matches", "Kills", &StatsScreen::KillTxt_5Matches},
    {"DeathsTxt_5Matches", "Deaths", &StatsScreen::DeathsTxt_5Matches},
    {"KDTxt_5Matches", "K/D", &StatsScreen::KDTxt_5Matches},
    {"VictoriesTxt_5Matches", "Victories", &StatsScreen::VictoriesTxt_5Matches},
    {"LossesTxt_5Matches", "Losses", &StatsScreen::LossesTxt_5Matches},
    {"MVpTxt_5Matches", "MVP", &StatsScreen::MVpTxt_5Matches},
    {"WinRationTxt", "Win rate", &StatsScreen::WinRationTxt},
};

// The array is taken by reference so that N comes from the table itself: 6 for the lifetime rows
// and 7 for the recent ones. Adding a row to a table needs no change here.
template <size_t N>
void fillColumn(engine::SceneObject& column, StatsScreen& screen, const Row (&rows)[N]) {
    // `.*` binds more loosely than `[]` and `.`, so this reads as `screen.*(rows[i].field)`: the
    // new text is stored in the member the row points at.
    for (size_t i = 0; i < N; ++i) screen.*rows[i].field = valueRow(column, rows[i].name, rows[i].caption, static_cast<int>(i));
}

// Columns are 560 wide and placed at x -620, 0 and 620, which leaves 60 between neighbours and
// keeps the outer edges at -900 and 900, inside the 1920 wide screen.
engine::Ref<engine::SceneObject> column(engine::SceneObject& screen, const char* name, float x, const char* title) {
    engine::Ref<engine::SceneObject> c = widget(screen, name, {x, -40.0f}, {560.0f, 760.0f});
    c->add<engine::Image>().color = {0.08f, 0.09f, 0.12f, 0.9f};
    statsLabel(*c, std::string(name) + "Title", {-110.0f, 340.0f}, title, 36);
    return c;
}

// Makes a dark track with a coloured fill of the same size on it and returns only the fill, as
// that is the part whose amount changes. At 0.25 the fill would cover 115 of the 460 units.
engine::Image& bar(engine::SceneObject& parent, const char* name, engine::Vector2 pos, engine::Color colour) {
    engine::Ref<engine::SceneObject> back = widget(parent, std::string(name) + "Back", pos, {460.0f, 28.0f});
    back->add<engine::Image>().color = {0.2f, 0.2f, 0.25f, 1.0f};
    auto& fill = widget(*back, name, {0.0f, 0.0f}, {460.0f, 28.0f})->add<engine::Image>();
    fill.color = colour;
    fill.imageType = engine::ImageType::Filled;
    fill.fillMethod = engine::FillMethod::Horizontal;
    fill.setFillAmount(0.0f);
    return fill;
}

// No sprite is set here; the image is stored in a field of the screen, which can then give it the
// badge of a rank.
engine::Image& badge(engine::SceneObject& parent, const char* name, engine::Vector2 pos, float size) {
    return widget(parent, name, pos, {size, size})->add<engine::Image>();
}

}  // namespace

ENGINE_TEMPLATE(StatsScreen) {
    root.add<engine::UiRect>().grow = {1920.0f, 1080.0f};
    root.add<engine::Image>().color = {0.02f, 0.02f, 0.04f, 0.95f};
    auto& screen = root.add<StatsScreen>();
    // The screen takes its data from four sources set here: two shared objects and two assets
    // loaded by name. They are in place before any of the widgets are built.
    screen.MenueStatsprofile = MenueSelectionStats::Shared();
    screen.RankPrifiles = engine::AssetRef<RanksProfiles>::load("RanksProfiles");
    screen.PlayerStatsProfile = engine::AssetRef<PlayerStatsProfileInfo>::load("PlayerStatsProfileInfo");
    screen.LobbyProfile = MultiplayerPlayersLobby::Shared();

    engine::Ref<engine::SceneObject> lifetime = column(root, "Lifetime", -620.0f, "Career");
    fillColumn(*lifetime, screen, kLifetimeRows);
    engine::Ref<engine::SceneObject> recent = column(root, "Recent", 0.0f, "First 5 matches");
    fillColumn(*recent, screen, kRecentRows);
    // This bar shares the column with the seven recent rows; an eighth row would sit at y -230 and
    // run into it.
    screen.WinRateFillBar = bar(*recent, "WinRateFillBar", {0.0f, -260.0f}, {0.3f, 0.8f, 0.4f, 1.0f});

    engine::Ref<engine::SceneObject> rank = column(root, "Rank", 620.0f, "Rank");
    screen.MainCurrentRankImg = badge(*rank, "MainCurrentRankImg", {0.0f, 170.0f}, 180.0f);
    // The rank texts start blank, so no made-up rank or XP shows before real values are written.
    screen.CurrentRankMainTxt = statsLabel(*rank, "CurrentRankMainTxt", {150.0f, 170.0f}, "", 48);
    screen.CurrentRankIconNameTxt = statsLabel(*rank, "CurrentRankIconNameTxt", {-110.0f, 50.0f}, "", 32);
    screen.CurrentRankImg = badge(*rank, "CurrentRankImg", {-180.0f, -60.0f}, 90.0f);
    screen.CurrentRankTxt = statsLabel(*rank, "CurrentRankTxt", {-100.0f, -60.0f}, "", 32);
    screen.NextRankImg = badge(*rank, "NextRankImg", {120.0f, -60.0f}, 90.0f);
    screen.NextRankTxt = statsLabel(*rank, "NextRankTxt", {200.0f, -60.0f}, "", 32);
    screen.FillBarXp = bar(*rank, "FillBarXp", {0.0f, -170.0f}, {0.9f, 0.7f, 0.2f, 1.0f});
    screen.CurrentTotalXp = statsLabel(*rank, "CurrentTotalXp", {-110.0f, -230.0f}, "", 28);

    engine::Ref<engine::SceneObject> back = widget(root, "BackBtn", {-820.0f, 470.0f}, {180.0f, 80.0f});
    back->add<engine::Image>().sprite = "Back";
    // Back switches the whole screen off and destroys nothing, so the same object can be enabled
    // again later.
    back->add<engine::Button>().onClick.bind(root, "setActive", engine::Value(false));
}
