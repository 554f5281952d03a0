/*
 * Builds the free-for-all standings panel as a tree of UI objects and hands the parts that change
 * to an FFAVictoryStats component on the panel itself. Positions are worked out from the panel's
 * centre, downwards from its top edge. Header and rows share one cell builder, which keeps their
 * columns aligned. The rows and the panel are left inactive, so nothing shows until the panel is
 * switched on.
 */
#include "content/scenes/results/FFAVictoryPanel.h"

#include <string>

#include "content/templates/ui_build.h"
#include "engine/core/scene_object.h"
#include "engine/data/assets.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "frontend/profile/PlayerStatsProfileInfo.h"
#include "hud/results/FFAVictoryStats.h"
#include "modes/botmatch/MultiplayerPool.h"

namespace ffa_standings_content {

using content_ui::label;
using content_ui::widget;

namespace {
// Horizontal offsets from the centre of a row, used by the header as well.
constexpr float columnName = -260.0f, columnKills = 60.0f, columnDeaths = 200.0f, columnRatio = 340.0f;
constexpr float rowHeight = 56.0f;

// The four cells of a row (or of the header) at `y`.
VictoryStatsFFA standingsCells(engine::SceneObject& row, const char* name, const char* kills, const char* deaths,
                               const char* ratio, int size) {
    VictoryStatsFFA cells;
    // The name cell sits 60 right of its column and is aligned left, so names of different lengths
    // start at the same edge.
    engine::Text& n = label(row, "Name", {columnName + 60.0f, 0.0f}, {360.0f, rowHeight - 6.0f}, size, name);
    n.alignment = engine::TextAlign::MiddleLeft;
    cells.playerName = n;
    cells.playerKills = label(row, "Kills", {columnKills, 0.0f}, {120.0f, rowHeight - 6.0f}, size, kills);
    cells.playerDeaths = label(row, "Deaths", {columnDeaths, 0.0f}, {120.0f, rowHeight - 6.0f}, size, deaths);
    cells.playerKD = label(row, "KD", {columnRatio, 0.0f}, {140.0f, rowHeight - 6.0f}, size, ratio);
    return cells;
}
}  // namespace

engine::Ref<engine::SceneObject> buildVictoryPanel(engine::SceneObject& canvas,
                                                   const std::vector<engine::Ref<MultiplayerPool>>& pools, int rows) {
    // Eight rows give 260 + 56 * 8 = 708, so the top edge is at 354, the header at 164, the first
    // row at 108 and the last at -284.
    const float height = 260.0f + rowHeight * static_cast<float>(rows);
    engine::Ref<engine::SceneObject> panel = widget(canvas, "FFAVictoryPanel", {0.0f, -100.0f}, {900.0f, height});
    panel->add<engine::Image>().color = {0.04f, 0.05f, 0.09f, 0.94f};
    auto& standings = panel->add<FFAVictoryStats>();
    standings.PlayerStatsProfile = engine::AssetRef<PlayerStatsProfileInfo>::load("PlayerStatsProfileInfo");
    // The panel's own rectangle, so moving VictoryRoot moves the title, header and rows together.
    standings.VictoryRoot = *panel->find<engine::UiRect>();
    standings.AllPlayerPools = pools;

    const float top = height * 0.5f;
    label(*panel, "Title", {0.0f, top - 50.0f}, {800.0f, 70.0f}, 50, "MATCH OVER");
    label(*panel, "PlaceCaption", {-120.0f, top - 120.0f}, {300.0f, 60.0f}, 32, "Your place");
    standings.PlayersPlaceTxt = label(*panel, "PlayersPlaceTxt", {120.0f, top - 120.0f}, {200.0f, 70.0f}, 48, "-");
    engine::Ref<engine::SceneObject> header = widget(*panel, "Header", {0.0f, top - 190.0f}, {860.0f, rowHeight});
    // The returned cells are dropped: the header's text is fixed and the standings component never
    // gets it.
    standingsCells(*header, "Player", "Kills", "Deaths", "K/D", 26);
    for (int i = 0; i < rows; ++i) {
        const float y = top - 190.0f - rowHeight * static_cast<float>(i + 1);
        engine::Ref<engine::SceneObject> row = widget(*panel, "Row" + std::to_string(i + 1), {0.0f, y}, {860.0f, rowHeight - 4.0f});
        row->add<engine::Image>().color = {0.12f, 0.14f, 0.2f, 0.9f};
        // The place depends only on the row's zero-based index, so it is written once here and is
        // not among the cells handed over.
        label(*row, "Place", {columnName - 110.0f, 0.0f}, {60.0f, rowHeight - 6.0f}, 26, FFAVictoryStats::PlaceText(i));
        VictoryStatsFFA cells = standingsCells(*row, "-", "-", "-", "-", 28);
        cells.panelRoot = row->add<engine::UiGroup>();
        // Only the row object is switched off; its cells stay reachable through the references
        // stored below.
        row->setActive(false);
        // Entry i has to be row i from the top, since the standings are filled in by index.
        standings.VictoryStatsFFAs.push_back(cells);
    }
    panel->setActive(false);
    return panel;
}

}  // namespace ffa_standings_content
