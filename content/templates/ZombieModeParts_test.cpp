// The zombie mode's templates as its scenes place them: linked to the director, drawn, and
// working with their components.
#include "content/templates/ZombieModeParts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/data/prefs.h"
#include "engine/kits/cameras/spline_track.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/testing/clone_check.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "modes/zombie/ZDestroyedCars.h"
#include "modes/zombie/ZombieIntrCutScene.h"
#include "modes/zombie/ZombieSurvivalVictoryPanel.h"
#include "modes/zombie/ZombieWaveManager.h"

namespace {

using engine::Ref;
using engine::SceneObject;

// Every renderer under `root` draws a mesh with a material; returns how many there are.
int drawnParts(const SceneObject& root) {
    // The true argument takes in inactive objects as well: the intro's parts are counted while its
    // object is still switched off.
    std::vector<engine::MeshRenderer*> renderers;
    root.findAllInChildren(renderers, true);
    for (const engine::MeshRenderer* r : renderers) {
        EXPECT_TRUE(r->mesh()) << r->object().path();
        EXPECT_TRUE(r->material()) << r->object().path();
    }
    return static_cast<int>(renderers.size());
}

// The drawn parts of a wreck: the body's own transform, then each renderer's.
std::vector<const engine::Transform*> partsOf(const SceneObject& wreck) {
    std::vector<engine::MeshRenderer*> renderers;
    wreck.findAllInChildren(renderers, true);
    // The wreck's own transform leads the list. Two calls on an unchanged wreck must give the same
    // order, because the resting test compares old and new positions by index.
    std::vector<const engine::Transform*> parts{&wreck.transform()};
    for (const engine::MeshRenderer* r : renderers) parts.push_back(&r->object().transform());
    return parts;
}

// An inactive director with one final wave, as the mode scene holds it before the match starts.
Ref<ZombieWaveManager> director(engine::test::World& world) {
    Ref<SceneObject> o = world.spawnObject("ZombieWaveManager");
    // Switching the object off before the component goes on keeps the director from starting at
    // once, so a test can still set its fields and activate it when ready.
    o->setActive(false);
    auto& d = o->add<ZombieWaveManager>();
    WaveConfig wave;
    wave.isFinalWave = true;
    d.waveConfig = {wave};
    return d.self();
}

}  // namespace

// The panel is checked twice: first as placed, with its links set and its parts hidden, then after
// activation, when the reveal has had time to run to its end.
TEST(ZombieModeParts, TheEndPanelIsPlacedHiddenLinkedAndRevealsOnItsCanvas) {
    engine::test::World world;
    Ref<ZombieWaveManager> d = director(world);
    // A survived match makes the panel reveal its victory header, and the 10 kills come back below
    // as the text "10".
    d->isWaveSurvived = true;
    d->totalSurvivalKills = 10;
    Ref<SceneObject> canvas = world.spawnObject("ZombieHud");
    canvas->add<engine::Canvas>();
    canvas->add<engine::UiRect>();
    Ref<ZombieSurvivalVictoryPanel> panel = zombie_content::placeVictoryPanel(*canvas, *d);
    ASSERT_TRUE(panel);
    // The empty list means that no reference of the placed copy still leads into the template it
    // was made from.
    EXPECT_EQ(engine::test::refsIntoSource(*engine::Templates::get("ZombieVictoryPanel"), panel->object()),
              std::vector<std::string>{});
    SceneObject& o = panel->object();
    EXPECT_EQ(o.transform().parent(), &canvas->transform());
    EXPECT_FALSE(o.activeSelf());
    EXPECT_EQ(panel->survivalWaveManager.get(), d.get());
    EXPECT_TRUE(panel->playerWallet);

    // Headers, the six rows (each its text's parent) and the buttons wait hidden in the panel.
    std::vector<SceneObject*> hidden = {&panel->victoryPanel->object(), &panel->defeatPanel->object(),
                                        &panel->buttonPanels->object()};
    for (const auto& text : {panel->completionTxt, panel->headShotPerceTxt, panel->accuracyTxt, panel->totalKillsTxt,
                             panel->headShotKillsTxt, panel->totalGoldAcquiredTxt}) {
        // This has to be an ASSERT: the next line goes through the text to its row, so a missing
        // text must end the test here.
        ASSERT_TRUE(text);
        hidden.push_back(&text->transform().parent()->object());
    }
    for (SceneObject* h : hidden) {
        EXPECT_FALSE(h->activeSelf()) << h->path();
        EXPECT_TRUE(h->transform().isChildOf(o.transform())) << h->path();
    }
    ASSERT_TRUE(panel->doubleRewardButton);
    EXPECT_TRUE(panel->doubleRewardButton->transform().isChildOf(panel->buttonPanels->transform()));

    // The gold row shows the wallet less the director's defaultGold: 400 - 100 = 300. Both are set
    // before the panel is activated.
    engine::Prefs::setInt("Coins", 400);
    d->defaultGold = 100;
    o.setActive(true);
    // The wait runs on unscaled time, so a slowed or stopped game clock cannot stretch it; after
    // 4.5 s the header, the rows and the buttons must all be out.
    world.runUntil(engine::unscaledTime() + 4.5);
    EXPECT_TRUE(panel->victoryPanel->object().activeSelf());
    EXPECT_EQ(panel->totalKillsTxt->text, "10");
    EXPECT_EQ(panel->totalGoldAcquiredTxt->text, "300");
    EXPECT_TRUE(panel->buttonPanels->object().activeSelf());

    // The double-reward button asks for a video (none here: one error line, nothing paid).
    engine::LogCapture log;
    panel->doubleRewardButton->find<engine::Button>()->onClick.raise();
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "no ads core to show the rewarded video"), 1);
    // The wallet still holds the 400 set above: neither the reveal nor the failed request for a
    // video changes it.
    EXPECT_EQ(engine::Prefs::getInt("Coins", 0), 400);
}

TEST(ZombieModeParts, TheIntroHidesTheHudWhileItsCameraFliesThenStartsTheWaves) {
    engine::test::World world;
    Ref<ZombieWaveManager> d = director(world);
    // With the intro not skipped, activating the director must play it before the first wave is
    // launched.
    d->skipIntro = false;
    Ref<SceneObject> hud = world.spawnObject("ZombieHud");
    Ref<SceneObject> modeRoot = world.spawnObject("ZombieMode");
    Ref<ZombieIntrCutScene> intro = zombie_content::placeIntro(*modeRoot, *d, {hud});
    ASSERT_TRUE(intro);
    SceneObject& o = intro->object();
    EXPECT_EQ(engine::test::refsIntoSource(*engine::Templates::get("ZombieIntroCutScene"), o),
              std::vector<std::string>{});
    EXPECT_FALSE(o.activeSelf());
    EXPECT_EQ(d->zombieIntroCutScene.get(), &o);
    EXPECT_GE(drawnParts(o), 5) << "the horde";
    const engine::Camera* camera = o.findInChildren<engine::Camera>(true);
    ASSERT_TRUE(camera);
    const engine::DollyCart* cart = o.findInChildren<engine::DollyCart>(true);
    // The cart needs a track as well, since without one it would have nothing to carry the camera
    // along.
    ASSERT_TRUE(cart && cart->track);

    // The director plays the intro once, at its start.
    engine::LogCapture log;
    // The capture is already open at this point, so the launch line is counted from the director's
    // very first frame.
    d->object().setActive(true);
    world.frame();
    ASSERT_TRUE(o.activeSelf());
    EXPECT_EQ(engine::Prefs::getInt("ZombieSurvivalBossIntro", 0), 1);
    // The HUD is hidden by a scale of 0 and not by deactivation, so its scale is what has to be
    // checked, here and after the intro.
    EXPECT_EQ(hud->transform().localScale().x, 0.0f);
    const engine::Vector3 from = camera->transform().position();
    world.runUntil(engine::unscaledTime() + 3.0);
    EXPECT_GT(engine::Vector3::distance(from, camera->transform().position()), 5.0f) << "the camera rides its track";
    EXPECT_EQ(engine::test::linesExactly(log, "Launching Zombies Wave"), 0) << "no wave while the intro plays";

    // Together with the 3.0 s above this makes 6.2 s, by which time the intro must have ended,
    // restored the HUD and launched exactly one wave.
    world.runUntil(engine::unscaledTime() + 3.2);
    EXPECT_FALSE(o.activeSelf());
    EXPECT_EQ(hud->transform().localScale().x, 1.0f);
    EXPECT_EQ(engine::test::linesExactly(log, "Launching Zombies Wave"), 1);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
}

// Wrecks placed on a street rest where they stand, every part of them, for longer than a blast
// would last (and a parent switched off and on again does not set them off); switching the blast
// on blows each apart.
TEST(ZombieModeParts, WrecksRestWhereTheyArePlacedUntilTheirBlastIsSwitchedOn) {
    engine::test::World world;
    // Here the template stands in both places, so the check lists references it holds into its own
    // objects; with none, a copy has nothing to relink.
    EXPECT_EQ(engine::test::refsIntoSource(*engine::Templates::get("ZombieCarWreck"),
                                           *engine::Templates::get("ZombieCarWreck")),
              std::vector<std::string>{});
    Ref<SceneObject> ground = world.spawnObject("Street");
    ground->transform().setPosition({0.0f, -0.5f, 30.0f});
    // The box is 1 high and centred at y = -0.5, so its top lies at y = 0, the height at which the
    // wrecks are placed. It is 40 wide, which leaves room for wrecks at x = -6, 0 and 6.
    ground->add<engine::BoxCollider>().setSize({40.0f, 1.0f, 20.0f});
    Ref<SceneObject> street = world.spawnObject("Wrecks");
    std::vector<Ref<SceneObject>> wrecks;
    for (float x : {-6.0f, 0.0f, 6.0f}) wrecks.push_back(zombie_content::placeWreck(*street, {x, 0.0f, 30.0f}, 15.0f));
    std::vector<std::vector<engine::Vector3>> placed;
    for (const auto& w : wrecks) {
        ASSERT_TRUE(w);
        EXPECT_GE(drawnParts(*w), 3) << "body, cabin, wheels";
        EXPECT_TRUE(w->find<engine::RigidBody>() && w->find<engine::BoxCollider>() && w->find<ZDestroyedCars>());
        placed.push_back({});
        // Positions are taken before any frame has run, so even a small drop or settling after
        // placement counts as movement.
        for (const engine::Transform* part : partsOf(*w)) placed.back().push_back(part->position());
    }
    // 120 frames, one frame switched off and 300 more make 421, about 7 s at 60 frames a second
    // and so longer than the 5 s a blown wreck lasts.
    world.runFrames(120);
    street->setActive(false);
    world.frame();
    street->setActive(true);
    world.runFrames(300);
    for (size_t i = 0; i < wrecks.size(); ++i) {
        ASSERT_TRUE(wrecks[i]) << "still there after 7 s";
        EXPECT_EQ(wrecks[i]->transform().parent(), &street->transform());
        const std::vector<const engine::Transform*> parts = partsOf(*wrecks[i]);
        // The sizes must agree before the loop below indexes both lists.
        ASSERT_EQ(parts.size(), placed[i].size());
        for (size_t p = 0; p < parts.size(); ++p)
            EXPECT_LT(engine::Vector3::distance(parts[p]->position(), placed[i][p]), 0.02f)
                << wrecks[i]->path() << " part " << p;
    }

    // All three blasts are switched on before the next frame runs, so the wrecks go off together
    // and share the same deadline.
    for (const auto& w : wrecks) w->find<ZDestroyedCars>()->setEnabled(true);
    world.runFrames(3);
    for (const auto& w : wrecks) {
        ASSERT_TRUE(w);
        EXPECT_EQ(w->transform().parent(), nullptr) << w->path();
        EXPECT_GT(w->find<engine::RigidBody>()->velocity().y, 1.0f) << w->path() << ": pushed up";
    }
    // The three frames already run count towards the 5 s each wreck has left, so this wait ends
    // just past that time.
    world.runUntil(engine::unscaledTime() + 5.0);
    // A reference to a destroyed object tests false, which is how the test sees that the wreck is
    // gone.
    for (const auto& w : wrecks) EXPECT_FALSE(w);
}
