/*
 * Checks material values, the layering of renderer overrides, light lookup and world bounds. Each
 * test builds its own test::World before it creates materials or spawns objects. Values are set
 * through the public calls and read back, so the tests pin down which layer wins and what the
 * global lists contain.
 */
#include "engine/render/renderer.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/testing/world.h"

namespace engine {
namespace {

TEST(Materials, DefaultsValuesTexturesAndKeywords) {
    test::World world;
    auto m = Material::create("Decal", "Decal");
    // A default alone makes the property known and readable; the later setFloat takes precedence
    // over it.
    m->defaults().setFloat("_Amount", 0.25f);
    EXPECT_TRUE(m->hasProperty("_Amount"));
    EXPECT_FALSE(m->hasProperty("_Glow"));
    EXPECT_EQ(m->getFloat("_Amount"), 0.25f);
    m->setFloat("_Amount", 0.75f);
    EXPECT_EQ(m->getFloat("_Amount"), 0.75f);
    // Without a name, setColor writes the _Color property.
    m->setColor(Color::red());
    EXPECT_EQ(m->getColor("_Color"), Color::red());
    m->setTextureOffset("_DecalTex", {0.5f, 0});
    m->setTextureScale("_DecalTex", {0.25f, 1});
    EXPECT_EQ(m->getTexture("_DecalTex").offset, Vector2(0.5f, 0));
    EXPECT_EQ(m->getTexture("_DecalTex").scale, Vector2(0.25f, 1));
    m->enableKeyword("_EMISSION");
    EXPECT_TRUE(m->isKeywordEnabled("_EMISSION"));
    EXPECT_EQ(Material::find("Decal"), m);
    EXPECT_EQ(Material::find("Nope"), nullptr);
}

TEST(Materials, RendererInstancesAndPropertyBlockLayering) {
    test::World world;
    auto shared = Material::create("Enemy");
    shared->setFloat("_EmissionIntensity", 1.0f);
    MeshRenderer& r = world.spawnObject("Zombie")->add<MeshRenderer>();
    r.setMaterial(shared);
    EXPECT_EQ(Renderer::effectiveFloat(r, "_EmissionIntensity"), 1.0f);
    // The first ownMaterial call makes the copy, so 4 lands there while the shared material keeps
    // 1.
    r.ownMaterial()->setFloat("_EmissionIntensity", 4.0f);
    EXPECT_EQ(Renderer::effectiveFloat(r, "_EmissionIntensity"), 4.0f);
    EXPECT_EQ(shared->getFloat("_EmissionIntensity"), 1.0f);   // the shared asset is untouched
    r.propertyBlock().setFloat("_EmissionIntensity", 9.0f);
    // The block's 9 hides the own copy's 4 without overwriting it.
    EXPECT_EQ(Renderer::effectiveFloat(r, "_EmissionIntensity"), 9.0f);
    EXPECT_EQ(r.ownMaterial()->getFloat("_EmissionIntensity"), 4.0f);
    EXPECT_EQ(r.ownMaterials().size(), 1u);
    EXPECT_NE(r.ownMaterial(), shared.get());
}

TEST(Lights, FoundByTypeAndLayer) {
    test::World world;
    Light& sun = world.spawnObject("Sun")->add<Light>();
    sun.kind = LightType::Directional;
    auto street = world.spawnObject("StreetLight");
    street->setLayer(12);
    street->add<Light>().kind = LightType::Spot;
    std::vector<Light*> found;
    Light::ofType(LightType::Directional, found);
    EXPECT_EQ(found, std::vector<Light*>{&sun});
    // The vector still holds the sun from the call above; onLayer clears it before filling.
    Light::onLayer(12, found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->kind, LightType::Spot);
    // Disabling takes the sun out of the global list, leaving the street light.
    sun.setEnabled(false);
    EXPECT_EQ(Light::all().size(), 1u);
}

TEST(Renderers, WorldBoundsFollowTheTransform) {
    test::World world;
    MeshRenderer& r = world.spawnObject("Crate")->add<MeshRenderer>();
    r.localBounds = Bounds({0, 0, 0}, {2, 2, 2});
    r.transform().setPosition({5, 0, 0});
    r.transform().setLocalScale({2, 1, 1});
    const Bounds b = r.worldBounds();
    EXPECT_EQ(b.center, Vector3(5, 0, 0));
    // The x size of 2 is doubled by the scale to 4, while y and z keep 2.
    EXPECT_EQ(b.size(), Vector3(4, 2, 2));
}

}  // namespace
}  // namespace engine
