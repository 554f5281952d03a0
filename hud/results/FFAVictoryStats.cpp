/*
 * Runs the standings as one coroutine, started each time the component is enabled. ShowStats waits
 * a frame, pops the root in, lets FillPool copy each active pool into the shared row labels and
 * count the result, and spends the remaining time on movement alone. Because the filling comes
 * before the first timed wait, neither the texts nor the counted result depend on the animation
 * finishing.
 */
#include "hud/results/FFAVictoryStats.h"

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/tween/tween_system.h"
#include "engine/tween/ui_tweens.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "frontend/profile/PlayerStatsProfileInfo.h"
#include "modes/botmatch/MultiplayerPool.h"

ENGINE_FIELDS(FFAVictoryStats, VictoryRoot, PlayersPlaceTxt, AllPlayerPools, VictoryStatsFFAs)

namespace {
void setStandingsText(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (engine::Text* t = label.get()) t->text = text;
}
}  // namespace

std::string FFAVictoryStats::PlaceText(int place) {
    switch (place) {
        case 0: return "1st";
        case 1: return "2nd";
        case 2: return "3rd";
        default: return std::to_string(place + 1) + "th";
    }
}

void FFAVictoryStats::onEnable() { startRoutine(ShowStats()); }

engine::Routine FFAVictoryStats::ShowStats() {
    co_await engine::nextFrame();
    if (engine::UiRect* rect = VictoryRoot.get()) {
        rect->transform().setLocalScale({popFromScale, popFromScale, popFromScale});
        engine::scaleTo(rect->transform(), 1.0f, rootPopSeconds).setEase(engine::Ease::Linear);
    }
    for (const engine::Ref<MultiplayerPool>& pool : AllPlayerPools)
        if (const MultiplayerPool* p = pool.get(); p && p->object().activeInHierarchy()) FillPool(*p);

    co_await engine::waitSeconds(holdSeconds);
    // Relative to where the root stands now: from -100 the slide ends at 100.
    if (engine::UiRect* rect = VictoryRoot.get())
        engine::anchorAxisTo(*rect, 1, rect->pos.y + slideUp, slideSeconds).setEase(engine::Ease::InOutSine);
    // Shorter than the 0.5 s slide, so the first row arrives 0.1 s before the panel stops.
    co_await engine::waitSeconds(rowsDelay);
    for (const VictoryStatsFFA& row : VictoryStatsFFAs) {
        if (engine::UiGroup* group = row.panelRoot.get()) {
            group->object().setActive(true);
            engine::Transform& t = group->transform();
            t.setLocalScale({popFromScale, popFromScale, popFromScale});
            engine::scaleTo(t, 1.0f, rowPopSeconds).setEase(engine::Ease::Linear);
        }
        // Runs for a row without a panelRoot too, so later rows keep their times; each 0.35 s pop
        // ends before the next row comes.
        co_await engine::waitSeconds(rowSeconds);
    }
}

void FFAVictoryStats::FillPool(const MultiplayerPool& pool) {
    if (!pool.playerBlocksFFA) return;
    const PlayerBlockList& rows = *pool.playerBlocksFFA;
    for (size_t i = 0; i < VictoryStatsFFAs.size() && i < rows.size(); ++i) {
        const PlayerBlockFFA* row = rows[i].get();
        // A null entry leaves its own row's labels alone and moves no other participant up.
        if (!row) continue;
        const VictoryStatsFFA& labels = VictoryStatsFFAs[i];
        setStandingsText(labels.playerName, row->playerName);
        setStandingsText(labels.playerKills, std::to_string(row->totalKills));
        setStandingsText(labels.playerDeaths, std::to_string(row->totalDeaths));
        setStandingsText(labels.playerKD, engine::toText(row->KDRatio(), "F1"));
    }

    // The whole list is searched, not only the rows that have labels, so an eighth place is found
    // even on a five-row panel.
    int place = -1;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i] && rows[i]->playerName == "you") {
            place = static_cast<int>(i);
            break;
        }
    if (place < 0) return;
    setStandingsText(PlayersPlaceTxt, PlaceText(place));
    PlayerStatsProfileInfo* stats = PlayerStatsProfile.get();
    if (!stats) {
        // Places past the third change no statistic, so the unset asset matters for the first
        // three alone.
        if (place <= 2) engine::logError("FFAVictoryStats: PlayerStatsProfile is not set; the place is not counted");
        return;
    }
    if (place == 0)
        stats->AddPlayerVictory();
    else if (place <= 2)
        stats->AddPlayerLosses();
}
