// The match scenes as the player enters them through the hand-over: level geometry and its
// navigation, the player rig with the HUD of the controller scene, touch input, bullet time.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/scenes/match/match_rig.h"
#include "engine/core/log.h"
#include "engine/core/runner.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/data/mesh.h"
#include "engine/input/input.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/render/renderer.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "frontend/selection/Level.h"
#include "frontend/selection/MenueSelectionStats.h"
#include "hud/GamePlayUIController.h"
#include "hud/GameplayTutorialManager.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControlFPS.h"
#include "player/Ladder.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"
#include "services/util/GenericUIDPooler.h"

namespace {

using engine::Scenes;
using engine::Vector3;

engine::SceneObject* root(const std::string& name) {
    for (size_t s = 0; s < Scenes::count(); ++s)
        for (size_t i = 0; i < Scenes::at(s).rootCount(); ++i)
            if (Scenes::at(s).root(i).name() == name) return &Scenes::at(s).root(i);
    return nullptr;
}

std::vector<engine::Transform*> childrenOf(const std::string& rootName) {
    std::vector<engine::Transform*> out;
    if (engine::SceneObject* r = root(rootName))
        for (size_t i = 0; i < r->transform().childCount(); ++i) out.push_back(&r->transform().child(i));
    return out;
}

// Starts the match of a level asset as the menu does and runs until its controller scene is in.
void enter(engine::test::World& world, const char* levelAsset) {
    MenueSelectionStats::Shared()->selectedLevel = engine::AssetRef<LevelDataFile>::load(levelAsset);
    const LevelDataFile& level = *MenueSelectionStats::Shared()->selectedLevel;
    Scenes::load(engine::enumName(level.environment));
    const std::string controls = engine::enumName(level.controllerScene);
    for (int i = 0; i < 600 && !Scenes::byName(controls); ++i) world.frame();
    ASSERT_TRUE(Scenes::byName(controls)) << levelAsset;
    world.runFrames(3);
}

struct Match {
    const char* level;
    const char* environment;
};
const Match matches[] = {{"CampaignL2", "MiddleEast"}, {"ZombieL1", "ZombieTown"}};

// The error lines a normal start writes: only those the game itself writes at the weapon draw
// and the player camera's two diagnostics of every frame.
std::vector<std::string> unexpectedErrors(const engine::LogCapture& log) {
    std::vector<std::string> out;
    for (const engine::LogLine& l : log.lines())
        if (l.level == engine::LogLevel::Error && l.text.rfind("Non Streak Weapon Selected", 0) != 0 &&
            l.text.rfind("user defined ", 0) != 0)
            out.push_back(l.text);
    return out;
}

TEST(MatchScenes, EnteringALevelShowsThePlayersHealthAndRoundsWithoutAnError) {
    for (const Match& m : matches) {
        SCOPED_TRACE(m.level);
        engine::test::World world;
        engine::LogCapture log;
        enter(world, m.level);
        ASSERT_TRUE(FPSPlayer::instance);
        ASSERT_TRUE(GamePlayUIController::instance);
        const FPSPlayer& player = *FPSPlayer::instance;
        const GamePlayUIController& hub = *GamePlayUIController::instance;
        EXPECT_EQ(unexpectedErrors(log), std::vector<std::string>{});
        // The match's one identifier pool is the zombie mode scene's: neither environment nor
        // controller scene brings one.
        EXPECT_EQ(static_cast<bool>(GenericUIDPooler::instance), std::string_view(m.level) == "ZombieL1");
        // The HUD came after the player's first pushes and shows them all the same.
        EXPECT_FLOAT_EQ(hub.healthBarImage->fillAmount(), player.hitPoints / player.maximumHitPoints);
        EXPECT_EQ(hub.currentHealthTxt->text, "100");
        EXPECT_EQ(hub.maxHealthTxt->text, "/200");
        const WeaponBehavior* drawn = player.PlayerWeaponsComponent->CurrentWeaponBehaviorComponent.get();
        ASSERT_TRUE(drawn);
        EXPECT_EQ(hub.currentAmmoTxt->text, std::to_string(drawn->bulletsLeft));
        EXPECT_EQ(hub.totalAmmoTxt->text, "/" + std::to_string(drawn->ammo));
        EXPECT_EQ(hub.currentAmmoTxt->text, "8");
        // Damage after the arrival reaches the HUD directly.
        FPSPlayer::instance->ApplyDamage(30.0f, nullptr, false);
        EXPECT_EQ(hub.currentHealthTxt->text, "70");
    }
}

engine::Vector2 centreOf(const char* name) {
    engine::SceneObject* hud = nullptr;
    for (size_t s = 0; s < Scenes::count() && !hud; ++s)
        for (size_t i = 0; i < Scenes::at(s).rootCount(); ++i)
            if (Scenes::at(s).root(i).transform().find("TouchControls")) hud = &Scenes::at(s).root(i);
    engine::Transform* t = hud ? hud->transform().find("TouchControls")->find(name) : nullptr;
    if (!t) {
        ADD_FAILURE() << "no control " << name;
        return {};
    }
    return t->object().find<engine::UiRect>()->worldCentre();
}

TEST(MatchScenes, TheControllerScenesTouchControlsReachThePlayersInput) {
    for (const Match& m : matches) {
        SCOPED_TRACE(m.level);
        engine::test::World world;
        enter(world, m.level);
        ASSERT_TRUE(FPSPlayer::instance);
        const InputControlFPS* input = FPSPlayer::instance->object().find<InputControlFPS>();
        ASSERT_TRUE(input);
        EXPECT_FALSE(input->fireHold);

        const engine::Vector2 fire = centreOf("FireBtn");
        engine::Input::source().touch(1, fire, engine::TouchPhase::Began);
        world.frame();
        EXPECT_TRUE(input->fireHold);
        EXPECT_FALSE(input->jumpHold);
        engine::Input::source().touch(1, fire, engine::TouchPhase::Ended);
        world.frame();
        EXPECT_FALSE(input->fireHold);

        const engine::Vector2 stick = centreOf("MoveStick");
        engine::Input::source().touch(2, stick, engine::TouchPhase::Began);
        world.frame();
        engine::Input::source().touch(2, {stick.x, stick.y + 150.0f}, engine::TouchPhase::Moved);
        world.frame();
        EXPECT_GT(input->moveY, 0.5f);
        EXPECT_NEAR(input->moveX, 0.0f, 1e-4f);

        const engine::Vector2 jump = centreOf("JumpBtn");
        engine::Input::source().touch(3, jump, engine::TouchPhase::Began);
        world.frame();
        EXPECT_TRUE(input->jumpHold);
    }
}

TEST(MatchScenes, SteadyFramesAllocateNothing) {
    for (const Match& m : matches) {
        SCOPED_TRACE(m.level);
        engine::test::World world;
        enter(world, m.level);
        // The zombie waves launch, count down and write their texts, and their pools fill: not
        // steady frames.
        for (const char* name : {"ZombieWaveManager", "ZombiePools"})
            if (engine::SceneObject* o = engine::findObject(name)) o->setActive(false);
        // Past the level fade, the weapon draw and the first regeneration.
        world.runFrames(360);
        engine::test::AllocationScope scope;
        world.runFrames(300);
        EXPECT_EQ(scope.count(), 0u);
    }
}

// The in-match tutorial in the match rigs: neither carries grenades, so the second kill starts no
// grenade lesson; a lesson's slow motion (the minigun's, its button shown as if earned) holds with
// the zombie rig, while the campaign rig's bullet time pulls it back to normal speed.
TEST(MatchScenes, TheTutorialsSlowMotionHoldsInTheZombieTownOnly) {
    struct Case {
        const char* level;
        bool holds;
    };
    for (const Case& c : {Case{"ZombieL1", true}, Case{"CampaignL2", false}}) {
        SCOPED_TRACE(c.level);
        engine::test::World world;
        enter(world, c.level);
        ASSERT_TRUE(FPSPlayer::instance);
        ASSERT_TRUE(GameplayTutorialManager::Instance);
        GameplayTutorialManager& tutorial = *GameplayTutorialManager::Instance;
        world.frame();
        EXPECT_FALSE(tutorial.grenadeButtonVisuals->activeSelf()) << "no grenade to throw";
        tutorial.OnEnemyKilled();
        tutorial.OnEnemyKilled();
        EXPECT_FALSE(tutorial.isTutorialActive) << "no grenade lesson";
        EXPECT_FLOAT_EQ(engine::timeScale(), 1.0f);
        // No rig carries a minigun or a launcher: their buttons stay hidden, so the fifth and
        // ninth kills start no lesson on them.
        EXPECT_FALSE(tutorial.gunnerStreakButton->activeSelf());
        EXPECT_FALSE(tutorial.launcherStreakButton->activeSelf());
        tutorial.gunnerStreakButton->setActive(true);
        tutorial.OnWaveCompleted();
        ASSERT_TRUE(tutorial.isTutorialActive);
        EXPECT_FLOAT_EQ(engine::timeScale(), 0.05f);
        world.runFrames(120);
        EXPECT_TRUE(GameplayTutorialManager::Instance->isTutorialActive);
        if (c.holds)
            EXPECT_FLOAT_EQ(engine::timeScale(), 0.05f);
        else
            EXPECT_FLOAT_EQ(engine::timeScale(), 1.0f);
    }
}

// A level asset naming a spawn point the scene lacks: one error line naming both, and the player
// starts where the environment put the rig, its default spawn.
TEST(MatchScenes, ASpawnPointTheSceneLacksLeavesThePlayerAtTheDefaultSpawn) {
    engine::test::World world;
    engine::AssetRef<LevelDataFile>::load("CampaignL2")->playerSpawnPoint = "RoofOfTheMosque";
    engine::LogCapture log;
    enter(world, "CampaignL2");
    std::vector<std::string> errors = unexpectedErrors(log);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("CampaignL2"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("\"RoofOfTheMosque\""), std::string::npos) << errors[0];
    ASSERT_TRUE(FPSPlayer::instance);
    const engine::Transform* fallback = root("SpawnPoints")->transform().find("DefaultSpawn");
    ASSERT_TRUE(fallback);
    EXPECT_EQ(FPSPlayer::instance->transform().position(), fallback->position());
    // The level itself still runs: it is the enabled one, and the HUD is there.
    EXPECT_EQ(Level::instance->object().name(), "Level 2");
    EXPECT_TRUE(GamePlayUIController::instance);
}

// A player walking into a ladder's volume climbs; stepping out of it he walks again.
TEST(MatchScenes, TheLaddersVolumeMakesThePlayerClimb) {
    engine::test::World world;
    enter(world, "CampaignL2");
    ASSERT_TRUE(FPSPlayer::instance);
    engine::Transform* volume =
        root("Environment")->transform().find("Storehouse/Storehouse Ladder/Storehouse Ladder Volume");
    ASSERT_TRUE(volume);
    ASSERT_TRUE(volume->object().find<Ladder>());
    const FPSRigidBodyWalker* walker = FPSPlayer::instance->object().find<FPSRigidBodyWalker>();
    ASSERT_TRUE(walker);
    EXPECT_FALSE(walker->climbing);
    FPSPlayer::instance->transform().setPosition(volume->position() - Vector3{0, 1.0f, 0});
    world.runFrames(5);
    EXPECT_TRUE(walker->climbing);
    FPSPlayer::instance->transform().setPosition(volume->position() + Vector3{0, -1.0f, -4.0f});
    world.runFrames(5);
    EXPECT_FALSE(walker->climbing);
}

// ------------------------------------------------------------------------------------ places

struct PointGroup {
    const char* environment;
    std::vector<std::string> roots;  // roots whose children are the group's points
    std::vector<std::string> extra;  // single points of the "SpawnPoints" root
};

const PointGroup groups[] = {
    {"MiddleEast", {"Level 1 Patrol"}, {"StreetStart"}},
    {"MiddleEast", {"Level 2 Patrol"}, {"CompoundGate"}},
    {"MiddleEast", {"Level 3 Patrol"}, {"CourtyardEntry"}},
    {"ZombieTown", {"ZombieSpawnPoints"}, {"TownSquare"}},
};

std::vector<Vector3> pointsOf(const PointGroup& g) {
    std::vector<Vector3> out;
    for (const std::string& r : g.roots)
        for (engine::Transform* t : childrenOf(r)) {
            out.push_back(t->position());
            if (engine::Transform* fall = t->find("FallPoint")) out.push_back(fall->position());
        }
    for (const std::string& e : g.extra)
        if (engine::SceneObject* spawns = root("SpawnPoints"))
            if (engine::Transform* t = spawns->transform().find(e))  // the feet, below the body's centre
                out.push_back(t->position() - Vector3{0, match::playerSpawnHeight, 0});
    return out;
}

std::string text(Vector3 p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
}

// Every marked place of a level is on the navigation mesh, and an agent walks from each one to
// every other (streets, yards, interiors and the roofs the stairs lead up to).
TEST(MatchScenes, EveryMarkedPlaceReachesEveryOtherOnTheNavigationMesh) {
    for (const PointGroup& g : groups) {
        SCOPED_TRACE(g.roots.front());
        engine::test::World world;
        ASSERT_TRUE(Scenes::load(g.environment));
        world.frame();
        ASSERT_GT(engine::Nav::meshCount(), 0);
        const std::vector<Vector3> points = pointsOf(g);
        ASSERT_GE(points.size(), 7u);
        for (const Vector3& p : points) {
            const auto snapped = engine::Nav::nearestPoint(p, 1.0f);
            ASSERT_TRUE(snapped) << text(p) << " is off the mesh";
            EXPECT_LT(std::fabs(snapped->position.y - p.y), 0.3f) << text(p);
        }
        engine::NavPath path;
        for (size_t a = 0; a < points.size(); ++a)
            for (size_t b = a + 1; b < points.size(); ++b) {
                ASSERT_TRUE(engine::Nav::computePath(points[a], points[b], engine::Nav::anyArea, path));
                EXPECT_EQ(path.status, engine::NavPathStatus::Complete) << text(points[a]) << " to " << text(points[b]);
                const Vector3 end = path.corners.back();
                EXPECT_LT((Vector3{end.x, 0, end.z} - Vector3{points[b].x, 0, points[b].z}).magnitude(), 1.0f)
                    << text(points[a]) << " to " << text(points[b]);
            }
    }
}

// What the zombie director needs of the town: at least 16 launch points on its search layer, four
// or more on roofs and on the ground within 12-40 m of the player's start, each roof point on a
// roof above its fall point; what the mission stages need of each campaign level: 6 or more
// patrol points.
TEST(MatchScenes, LaunchAndPatrolPointsAreWhereTheModesLookForThem) {
    {
        engine::test::World world;
        ASSERT_TRUE(Scenes::load("ZombieTown"));
        world.frame();
        const Vector3 start = root("SpawnPoints")->transform().find("TownSquare")->position();
        int roofNear = 0, groundNear = 0, all = 0;
        for (engine::Transform* t : childrenOf("ZombieSpawnPoints")) {
            ++all;
            EXPECT_EQ(t->object().layer(), 2) << t->object().name();
            const engine::Collider* c = t->object().find<engine::Collider>();
            ASSERT_TRUE(c && c->isTrigger()) << t->object().name();
            const float d = (t->position() - start).magnitude();
            const bool near = d >= 12.0f && d <= 40.0f;
            if (engine::Transform* fall = t->find("FallPoint")) {
                roofNear += near;
                EXPECT_GT(t->position().y - fall->position().y, 3.0f);
                engine::Hit hit;  // standing on a roof, not in the air
                ASSERT_TRUE(engine::Physics::castRay(t->position() + Vector3{0, 0.5f, 0}, Vector3::down(), hit, 1.0f));
            } else {
                groundNear += near;
            }
        }
        EXPECT_GE(all, 16);
        EXPECT_GE(roofNear, 4);
        EXPECT_GE(groundNear, 4);
    }
    engine::test::World world;
    ASSERT_TRUE(Scenes::load("MiddleEast"));
    world.frame();
    for (const char* patrol : {"Level 1 Patrol", "Level 2 Patrol", "Level 3 Patrol"})
        EXPECT_GE(childrenOf(patrol).size(), 6u) << patrol;
}

// Each level's ground is 60-100 m across (the town about 120 m); solid geometry is on the
// default layer so use and order rays stop at it, and every piece is drawn with a mesh and a
// material; trigger volumes are off the default layer.
TEST(MatchScenes, GeometryIsDrawnSolidAndOnTheLayersTheRaysUse) {
    struct Size {
        const char* scene;
        const char* groundName;
        float min, max;
    };
    for (const Size& s : {Size{"MiddleEast", "Street", 60, 100}, Size{"MiddleEast", "Compound Ground", 60, 100},
                          Size{"MiddleEast", "Courtyard Ground", 60, 100},
                          Size{"ZombieTown", "Town Ground", 110, 130}}) {
        SCOPED_TRACE(s.groundName);
        engine::test::World world;
        ASSERT_TRUE(Scenes::load(s.scene));
        world.frame();
        engine::SceneObject* env = root("Environment");
        ASSERT_TRUE(env);
        engine::Transform* ground = env->transform().find(s.groundName);
        ASSERT_TRUE(ground);
        const float across = std::max(ground->lossyScale().x, ground->lossyScale().z);
        EXPECT_GE(across, s.min);
        EXPECT_LE(across, s.max);

        std::vector<engine::Collider*> colliders;
        env->findAllInChildren(colliders, true);
        int solid = 0;
        for (engine::Collider* c : colliders) {
            const engine::SceneObject& o = c->object();
            if (c->isTrigger()) {
                EXPECT_NE(o.layer(), 0) << o.name();
                continue;
            }
            ++solid;
            EXPECT_EQ(o.layer(), 0) << o.name();
            const auto* r = o.find<engine::MeshRenderer>();
            ASSERT_TRUE(r) << o.name();
            EXPECT_TRUE(r->mesh()) << o.name();
            EXPECT_TRUE(r->material()) << o.name();
        }
        EXPECT_GT(solid, 50);
        std::vector<engine::MeshRenderer*> renderers;
        env->findAllInChildren(renderers, true);
        for (engine::MeshRenderer* r : renderers) {
            EXPECT_TRUE(r->mesh()) << r->object().name();
            EXPECT_TRUE(r->material()) << r->object().name();
        }
        // Usable pick-ups carry the tag the use ray looks for.
        int usable = 0;
        for (engine::Collider* c : colliders) usable += c->object().compareTag("Usable");
        EXPECT_GE(usable, 2);
    }
}

}  // namespace
