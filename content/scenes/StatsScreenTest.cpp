// The statistics screen on its own canvas, closed. The "StatsScreen" run shows it on a fresh
// store, then records six bot matches through the profile asset as the result scene will (three
// won, two lost, one free-for-all, one MVP) and 50 XP, and shows it again.
#include <string>

#include "engine/core/app.h"
#include "engine/core/autopilot.h"
#include "engine/core/format.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/data/assets.h"
#include "engine/ui/graphics.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_rect.h"
#include "frontend/profile/PlayerStatsProfileInfo.h"
#include "frontend/profile/StatsScreen.h"

// If the template is absent the scene keeps only the canvas. The pilot then finds no screen, so
// its frame count never moves and it never asks the app to quit.
ENGINE_SCENE(StatsScreenTest, Fixture, "the statistics screen on its own canvas") {
    engine::Ref<engine::SceneObject> canvas = engine::SceneObject::create("Canvas");
    canvas->add<engine::UiRect>().grow = {1920.0f, 1080.0f};
    canvas->add<engine::Canvas>();
    canvas->add<engine::PointerReceiver>();
    const engine::SceneObject* screen = engine::Templates::get("StatsScreen");
    if (!screen) return;
    // Closed until the run opens it (the fill waits a frame, so nothing is shown before).
    if (engine::Ref<engine::SceneObject> copy = engine::create(*screen, &canvas->transform())) copy->setActive(false);
}

namespace {

// Pairs a log label with a pointer to a member of StatsScreen, so one loop in report() can read
// each listed text from whichever screen it is given.
struct Field {
    const char* name;
    engine::Ref<engine::Text> StatsScreen::*text;
};

// The rows set the order of the log lines. A text added to the screen shows up in the report only
// once it has a row here, and the label is typed by hand, so a renamed member needs both halves
// changed.
const Field kFields[] = {
    {"KillTxt", &StatsScreen::KillTxt},
    {"DeathsTxt", &StatsScreen::DeathsTxt},
    {"KDTxt", &StatsScreen::KDTxt},
    {"VictoriesTxt", &StatsScreen::VictoriesTxt},
    {"LossesTxt", &StatsScreen::LossesTxt},
    {"MVpTxt", &StatsScreen::MVpTxt},
    {"KillTxt_5Matches", &StatsScreen::KillTxt_5Matches},
    {"DeathsTxt_5Matches", &StatsScreen::DeathsTxt_5Matches},
    {"KDTxt_5Matches", &StatsScreen::KDTxt_5Matches},
    {"VictoriesTxt_5Matches", &StatsScreen::VictoriesTxt_5Matches},
    {"LossesTxt_5Matches", &StatsScreen::LossesTxt_5Matches},
    {"MVpTxt_5Matches", &StatsScreen::MVpTxt_5Matches},
    {"WinRationTxt", &StatsScreen::WinRationTxt},
    {"CurrentRankIconNameTxt", &StatsScreen::CurrentRankIconNameTxt},
    {"CurrentRankTxt", &StatsScreen::CurrentRankTxt},
    {"CurrentRankMainTxt", &StatsScreen::CurrentRankMainTxt},
    {"NextRankTxt", &StatsScreen::NextRankTxt},
    {"CurrentTotalXp", &StatsScreen::CurrentTotalXp},
};

// Six finished bot matches: kills, deaths, won, lost (neither: free-for-all), MVP.
const PlayerStatsBlock kMatches[] = {
    {0.0f, 5, 2, 1, 0, false}, {0.0f, 3, 3, 0, 1, false}, {0.0f, 8, 0, 1, 0, true},
    {0.0f, 2, 4, 0, 1, false}, {0.0f, 6, 1, 0, 0, false}, {0.0f, 10, 5, 1, 0, false},
};

class StatsScreenPilot : public engine::Autopilot {
public:
    void frameEnd() override {
        StatsScreen* screen = find();
        if (!screen) return;
        // Counted from the first frame in which the screen is found, not from the start of the
        // app, so the steps below keep their spacing however late the scene loads.
        ++frame;
        if (frame == 1) {
            screen->object().setActive(true);
        } else if (frame == 3) {
            // Frame 3 leaves the screen two frame ends after its opening in frame 1, since its
            // fill waits a frame. Reading earlier would log the texts as they were before the
            // fill.
            report(*screen);
            screen->object().setActive(false);
            // Recording happens while the screen is closed, so the second report, again two frames
            // after opening, comes from a new opening that follows the changed profile.
            recordMatches();
            screen->object().setActive(true);
        } else if (frame == 5) {
            report(*screen);
            engine::App::quit();
        }
    }

private:
    // The search has to include inactive objects, because the scene leaves the screen closed until
    // the first step.
    static StatsScreen* find() { return engine::findFirstOfType<StatsScreen>(true); }

    static void report(const StatsScreen& screen) {
        for (const Field& f : kFields) {
            // An unset reference is logged as "(none)", which keeps the number of lines the same
            // in both reports and makes them easy to compare.
            const engine::Ref<engine::Text>& text = screen.*f.text;
            engine::logInfo(std::string("[StatsScreen] ") + f.name + " " + (text ? text->text : std::string("(none)")));
        }
        for (const auto& [name, fill] : {std::pair{"FillBarXp", screen.FillBarXp}, std::pair{"WinRateFillBar", screen.WinRateFillBar}})
            engine::logInfo(std::string("[StatsScreen] ") + name + " " +
                            (fill ? engine::toText(fill->fillAmount(), "F2") : std::string("(none)")));
        for (const auto& [name, image] : {std::pair{"CurrentRankImg", screen.CurrentRankImg}, std::pair{"NextRankImg", screen.NextRankImg}})
            engine::logInfo(std::string("[StatsScreen] ") + name + " " + (image ? image->sprite : std::string("(none)")));
    }

    // What the bot-match result scene adds after each match.
    static void recordMatches() {
        // Without the asset nothing is recorded, but the run still goes on to its second report
        // and quits.
        auto profile = engine::AssetRef<PlayerStatsProfileInfo>::load("PlayerStatsProfileInfo");
        if (!profile) return;
        // Over the six rows this adds 34 kills, 15 deaths, 3 victories, 2 losses and 1 MVP. The
        // fifth row has neither a victory nor a loss, so the results sum to 5 while the played
        // matches go up by 6.
        for (const PlayerStatsBlock& match : kMatches) {
            profile->AddPlayerDeaths(match.PlayerTotalDeaths);
            profile->AddPlayerKills(match.PlayerTotalKills);
            if (match.IsMVP) profile->AddPlayerMVP();
            if (match.PlayerVictories > 0) profile->AddPlayerVictory();
            if (match.PlayerLosses > 0) profile->AddPlayerLosses();
            profile->AddTotalPlayedMatches();
            profile->AddPlayerStatsBlock(match);
        }
        // Outside the loop, so the XP is 50 for the whole run and not for each match.
        profile->AddPlayerXp(50);
    }

    int frame = 0;
};

}  // namespace

ENGINE_AUTOPILOT(StatsScreen, StatsScreenPilot,
                 "StatsScreenTest: shows the screen, records six bot matches and shows it again")
