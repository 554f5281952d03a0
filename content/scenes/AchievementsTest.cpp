// The achievement services on their own: the registry with its claim summary, a stand-in for the
// achievement screen, and the scene's achievement pop-up. The "Achievements" run raises counters
// from a fresh store, shows what the pop-up queued, opens the summary and claims as the screen
// will.
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/app.h"
#include "engine/core/autopilot.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/data/assets.h"
#include "engine/data/prefs.h"
#include "engine/ui/graphics.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_rect.h"
#include "content/templates/ui_build.h"
#include "frontend/achievements/AchievementManager.h"
#include "frontend/achievements/AchievementPopup.h"
#include "frontend/achievements/AchievementTracker.h"
#include "frontend/profile/RanksProfiles.h"

namespace {

using content_ui::widget;

// Builds the pop-up under the canvas and hands the component its sound, panel, rect, icon and
// texts. The component sits on an outer object and the visible panel is a child of it, so the
// panel can be inactive while the component stays active.
void buildPopup(engine::SceneObject& canvas) {
    engine::Ref<engine::SceneObject> o = widget(canvas, "AchievementPopup", {0.0f, 0.0f}, {0.0f, 0.0f});
    auto& popup = o->add<AchievementPopup>();
    auto& sound = o->add<engine::AudioSource>();
    sound.clip = engine::AudioClip::find("UiConfirm");
    // Otherwise the clip would sound as soon as the scene came up, with no achievement to
    // announce.
    sound.playOnEnable = false;
    sound.spatialBlend = 0.0f;
    popup.achiementAudioSouurce = sound;

    engine::Ref<engine::SceneObject> panel = widget(*o, "PopupPanel", {0.0f, 150.0f}, {600.0f, 120.0f});
    auto& rect = *panel->find<engine::UiRect>();
    rect.lo = rect.hi = {0.5f, 1.0f};   // hangs from the top edge
    panel->add<engine::Image>().color = {0.1f, 0.1f, 0.15f, 0.9f};
    popup.achievementIcon = widget(*panel, "Icon", {-230.0f, 0.0f}, {96.0f, 96.0f})->add<engine::Image>();
    auto& name = widget(*panel, "NameTxt", {40.0f, 20.0f}, {440.0f, 50.0f})->add<engine::Text>();
    name.size = 30;
    popup.achievementNameText = name;
    auto& stars = widget(*panel, "StarTxt", {40.0f, -30.0f}, {440.0f, 40.0f})->add<engine::Text>();
    stars.size = 28;
    popup.starText = stars;
    popup.popupPanel = panel;
    popup.popupRect = rect;
}

}  // namespace

ENGINE_SCENE(AchievementsTest, Fixture,
             "the achievement registry, a stand-in achievement screen and the pop-up") {
    engine::Ref<engine::SceneObject> canvas = engine::SceneObject::create("Canvas");
    canvas->add<engine::UiRect>().grow = {1920.0f, 1080.0f};
    canvas->add<engine::Canvas>();
    canvas->add<engine::PointerReceiver>();
    engine::Ref<engine::SceneObject> screen = widget(*canvas, "AchievementScreen", {0.0f, 0.0f}, {1920.0f, 1080.0f});
    screen->add<engine::Image>().color = {0.0f, 0.0f, 0.0f, 0.85f};
    // Starts hidden; the manager gets it below as its achievementPanel.
    screen->setActive(false);
    buildPopup(*canvas);

    engine::Ref<engine::SceneObject> services = engine::create("AchievementServices");
    // Without the services object the scene still stands, with its canvas and pop-up but no
    // manager to wire.
    if (!services) return;
    // The screen belongs to this scene and the manager to the services object, so the two are
    // joined here, once both exist.
    if (AchievementManager* manager = services->find<AchievementManager>()) manager->achievementPanel = screen;
}

namespace {

void achievementsTestSay(const std::string& text) { engine::logInfo("[Achievements] " + text); }

// Gives a placeholder for a missing text, so the summary line is still logged when a reference is
// not set.
std::string textOf(const engine::Ref<engine::Text>& text) { return text ? text->text : std::string("(none)"); }

// A developer's run: counters raised from a fresh store, then the summary and one claim per
// achievement, the lowest claimable star, in the screen's order.
class AchievementsPilot : public engine::Autopilot {
public:
    // Runs a script by frame number: 1 to 30 a zombie kill each, 31 a mission, 32 to 36 a rank
    // each, 37 the report, 38 the claims, 39 the end. Frames without a manager return before the
    // counter moves, so the script starts with the first frame that has one.
    void frameStart() override {
        AchievementManager* manager = AchievementManager::Instance.get();
        if (!manager) return;
        if (++frame == 1) ranks = engine::AssetRef<RanksProfiles>::load("RanksProfiles");
        if (frame <= 30) {
            AchievementTracker::TrackZombieKill(1);
        } else if (frame == 31) {
            AchievementTracker::TrackMissionComplete();
        } else if (frame <= 36) {
            if (ranks) ranks->NewRankAcquired();
        } else if (frame == 37) {
            // Walks the queue without taking anything out, so the log shows what is still waiting
            // at this frame and the pop-up keeps its entries.
            if (AchievementPopup* popup = AchievementPopup::Instance.get())
                for (const AchievementPopup::PopupData& p : popup->popupQueue)
                    achievementsTestSay("popup " + p.achievementName + " star " + std::to_string(p.starNumber));
            // Has to come before the log line, since opening the panel is what fills the texts
            // read there.
            manager->ShowAchievementSummaryPanel();
            achievementsTestSay("summary \"" + textOf(manager->summaryMessageText) + "\" coins " +
                textOf(manager->summaryPendingCoinsText) + " cash " + textOf(manager->summaryPendingCashText));
        } else if (frame == 38) {
            manager->HideAchievementSummaryPanel();
            for (const engine::AssetRef<AchievementData>& a : manager->GetSortedAchievements()) {
                // The star returned is the next one unclaimed, which may not be reached yet, so
                // both checks are needed. With two stars reached and none claimed, this run claims
                // the first and leaves the second.
                const int star = a->GetNextUnclaimedStarIndex();
                if (star >= 0 && a->IsStarReached(star)) a->ClaimStar(star);
            }
            // Read from the preferences after the loop, so the totals include what the claims paid
            // out. A rank of -1 means the rank table did not load.
            achievementsTestSay("Coins " + std::to_string(engine::Prefs::getInt("Coins")) + " Diamonds " +
                std::to_string(engine::Prefs::getInt("Diamonds")) + " XP " +
                std::to_string(engine::Prefs::getInt("XP")) + " rank " +
                std::to_string(ranks ? ranks->GetCurrentRank() : -1));
        } else if (frame == 39) {
            // Opens the summary once more, now against the claimed stars, before the run ends.
            manager->ShowAchievementSummaryPanel();
            engine::App::quit();
        }
    }

private:
    int frame = 0;
    engine::AssetRef<RanksProfiles> ranks;
};

}  // namespace

// The pilot loads no scene itself and waits for a manager to appear, so the run has to be started
// on AchievementsTest.
ENGINE_AUTOPILOT(Achievements, AchievementsPilot,
                 "AchievementsTest: raises counters from a fresh store, opens the summary and claims")
