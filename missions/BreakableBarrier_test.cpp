#include "missions/BreakableBarrier.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/core/log.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"

namespace breakable_barrier_test {

using engine::Vector3;

// A barrier of strength 200 at (0, 0.8, 5) with one loose piece per destruction band on its top,
// its label on a panel, over a floor.
struct BarrierRange {
    BarrierRange() {
        engine::Ref<engine::SceneObject> floor = world.spawnObject("Floor");
        floor->transform().setPosition({0.0f, -0.5f, 0.0f});
        floor->add<engine::BoxCollider>().setSize({40.0f, 1.0f, 40.0f});
        engine::Ref<engine::SceneObject> o = world.spawnObject("Barrier");
        o->transform().setPosition({0.0f, 0.8f, 5.0f});
        o->add<engine::BoxCollider>().setSize({3.0f, 1.6f, 0.4f});
        barrier = o->add<BreakableBarrier>();
        const DestructableLevel levels[] = {DestructableLevel::L1, DestructableLevel::L2, DestructableLevel::L3};
        for (int i = 0; i < 3; ++i) {
            engine::Ref<engine::SceneObject> piece = engine::SceneObject::create("Piece" + std::to_string(i), *o);
            piece->transform().setLocalPosition({-1.0f + static_cast<float>(i), 1.05f, 0.0f});
            piece->add<engine::BoxCollider>().setSize({0.5f, 0.5f, 0.4f});
            auto& body = piece->add<engine::RigidBody>();
            body.setKinematic(true);
            auto& renderer = piece->add<engine::MeshRenderer>();
            renderer.setMesh("Box");
            renderer.setMaterial(engine::Material::create("BarrierPieceTest"));
            barrier->MeshRendererComponents.emplace_back(renderer);
            barrier->DestructableLevelParts.push_back({levels[i], {body}, 3.0f, false});
            pieces.emplace_back(body);
        }
        engine::Ref<engine::SceneObject> panel = world.spawnObject("Panel");
        panel->add<engine::UiRect>();
        barrier->RootAlphaComponent = panel->add<engine::UiGroup>();
        barrier->DamageTxtComponent = engine::SceneObject::create("Label", *panel)->add<engine::Text>();
        world.frame();
    }

    bool released(int i) const { return !pieces[static_cast<size_t>(i)]->isKinematic(); }

    engine::test::World world;
    engine::Ref<BreakableBarrier> barrier;
    std::vector<engine::Ref<engine::RigidBody>> pieces;
};

// Each hit shows the strength left; the band the strength lands in releases its groups, each once,
// and a hit that jumps over a band leaves that band's groups in place.
TEST(BreakableBarrier, TheBandsReleaseTheirGroupsOnce) {
    struct Row {
        const char* name;
        std::vector<float> hits;
        const char* label;
        bool l1, l2, l3;
        std::vector<std::string> lines;
    };
    const Row rows[] = {
        {"81 % hit down to 64 %", {38.0f, 34.0f}, "64%", false, true, false, {"Destructable L2 activated"}},
        {"two hits in the first band", {50.0f, 10.0f}, "70%", true, false, false, {"Destructable L1 activated"}},
        {"down to 30 %", {140.0f}, "30%", false, false, true, {"Destructable L3 activated"}},
        {"above 80 %", {20.0f}, "90%", false, false, false, {}},
        {"below 2 %", {198.5f}, "1%", false, false, false, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        BarrierRange range;
        engine::LogCapture log;
        for (float hit : r.hits) {
            range.barrier->TakeDamage(hit);
            range.world.runFrames(8);
        }
        EXPECT_EQ(range.barrier->DamageTxtComponent->text, r.label);
        EXPECT_EQ(range.released(0), r.l1);
        EXPECT_EQ(range.released(1), r.l2);
        EXPECT_EQ(range.released(2), r.l3);
        int activated = 0;
        for (const engine::LogLine& line : log.lines())
            if (line.text.find("Destructable ") != std::string::npos) ++activated;
        EXPECT_EQ(activated, static_cast<int>(r.lines.size()));
        for (const std::string& line : r.lines) EXPECT_TRUE(log.contains(line)) << line;
    }
}

// Once the strength is 2 or less every hit is ignored; the strength never leaves 0..its start.
TEST(BreakableBarrier, HitsAtTwoOrLessAreIgnored) {
    BarrierRange range;
    range.barrier->TakeDamage(-50.0f);
    EXPECT_FLOAT_EQ(range.barrier->HealthValue, 200.0f);
    range.barrier->TakeDamage(198.0f);
    EXPECT_FLOAT_EQ(range.barrier->HealthValue, 2.0f);
    range.barrier->TakeDamage(-100.0f);
    EXPECT_FLOAT_EQ(range.barrier->HealthValue, 2.0f);
}

// A released piece falls and is pushed; the barrier's collider sinks to three quarters of its
// centre's height, staying where the barrier stands.
TEST(BreakableBarrier, AReleasedPieceFallsAndTheColliderSinks) {
    BarrierRange range;
    engine::BoxCollider& box = *range.barrier->find<engine::BoxCollider>();
    range.world.runFrames(20);  // the pieces no longer touch the barrier's own collider
    const Vector3 pieceAt = range.pieces[0]->position();
    range.barrier->TakeDamage(50.0f);
    range.world.runFrames(60);
    EXPECT_LT(range.pieces[0]->position().y, pieceAt.y - 0.2f);
    const engine::Bounds bounds = box.bounds();
    EXPECT_NEAR(bounds.center.y, 0.6f, 1e-3f);
    EXPECT_NEAR(bounds.center.x, 0.0f, 1e-3f);
    EXPECT_NEAR(bounds.center.z, 5.0f, 1e-3f);
}

// The label and its panel show fully for the show time after a hit, then fade by 1 a second;
// the pieces' flash falls by the emission speed.
TEST(BreakableBarrier, TheLabelStaysThenFadesAndTheFlashDecays) {
    BarrierRange range;
    BreakableBarrier& b = *range.barrier;
    b.TakeDamage(10.0f);
    EXPECT_FLOAT_EQ(b._emissionIntensity, 2.0f);
    range.world.runFrames(24);  // 0.4 s
    EXPECT_FLOAT_EQ(b.RootAlphaComponent->alpha(), 1.0f);
    EXPECT_FLOAT_EQ(b.DamageTxtComponent->alpha(), 1.0f);
    EXPECT_FLOAT_EQ(b._emissionIntensity, 0.0f);
    range.world.runFrames(36);  // 1 s
    EXPECT_NEAR(b.RootAlphaComponent->alpha(), 0.5f, 0.05f);
    range.world.runFrames(60);
    EXPECT_FLOAT_EQ(b.RootAlphaComponent->alpha(), 0.0f);
    ASSERT_FALSE(b._barrierMaterials.empty());
    EXPECT_FLOAT_EQ(b._barrierMaterials[0]->getFloat("_EmissionIntensity"), 0.0f);
}

}  // namespace breakable_barrier_test
