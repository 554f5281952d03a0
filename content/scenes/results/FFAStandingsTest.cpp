// The free-for-all standings panel on its own: a pool of eight participants in standings order
// (the player second) and the panel, opened half a second after the start as the director opens
// it at the end of a match.
#include <memory>
#include <string>

#include "content/scenes/greybox.h"
#include "content/scenes/results/FFAVictoryPanel.h"
#include "engine/core/component.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_rect.h"
#include "modes/botmatch/MultiplayerPool.h"

namespace ffa_standings_test {

// The director's end of a free-for-all, reduced to opening the panel.
class StandingsOpener : public engine::Behaviour {
    ENGINE_COMPONENT(StandingsOpener, engine::Behaviour)

public:
    engine::Ref<engine::SceneObject> panel;
    float openAfter = 0.5f;
    void Open() {
        if (panel) panel->setActive(true);
    }

protected:
    void onStart() override { callLater("Open", openAfter); }
};

struct Participant {
    const char* name;
    int kills, deaths;
};
const Participant kParticipants[] = {{"Jackal", 14, 4}, {"you", 12, 5}, {"Viper", 9, 0}, {"Nomad", 7, 8},
                                     {"Raven", 7, 9},   {"Rook", 5, 6}, {"Ghost", 3, 7}, {"Titan", 1, 9}};

void build() {
    engine::Ref<engine::SceneObject> poolObject = engine::SceneObject::create("FFAPool");
    MultiplayerPool& pool = poolObject->add<MultiplayerPool>();
    pool.setEnabled(false);  // only its rows are shown: no match start, no bots
    for (const Participant& p : kParticipants) {
        auto row = std::make_shared<PlayerBlockFFA>();
        row->playerName = p.name;
        row->totalKills = p.kills;
        row->totalDeaths = p.deaths;
        pool.playerBlocksFFA->push_back(row);
    }
    engine::Ref<engine::SceneObject> canvas = engine::SceneObject::create("Canvas");
    canvas->add<engine::UiRect>().grow = {1920.0f, 1080.0f};
    canvas->add<engine::Canvas>();
    canvas->add<engine::PointerReceiver>();
    engine::Ref<engine::SceneObject> panel = ffa_standings_content::buildVictoryPanel(*canvas, {pool});
    engine::SceneObject::create("Director")->add<StandingsOpener>().panel = panel;
    greybox::viewCamera({0.0f, 1.6f, -5.0f}, {0.0f, 1.0f, 0.0f});
}

}  // namespace ffa_standings_test

ENGINE_METHODS(ffa_standings_test::StandingsOpener, Open)
ENGINE_FIELDS(ffa_standings_test::StandingsOpener, panel, openAfter)

ENGINE_SCENE(FFAStandingsTest, Fixture, "the free-for-all standings panel over eight participants, the player second") {
    ffa_standings_test::build();
}
