/*
 * Runs materials through JSON files written into a temporary content root: loading and sharing,
 * what a content reset drops or keeps, malformed documents, and a renderer using a content mesh
 * and material. Results are read back through the lookups, and the messages collected in errors_
 * are counted, which tells a quiet null from a reported one.
 */
#include "engine/render/material.h"

#include <gtest/gtest.h>

#include "engine/testing/temp_content.h"
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/scene_object.h"
#include "engine/data/content.h"
#include "engine/data/mesh.h"
#include "engine/render/renderer.h"
#include "engine/testing/world.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A throw-away content root; engine errors are collected instead of logged.
class MaterialContent : public test::TempContentRoot {
protected:
    test::World world_;
};

TEST_F(MaterialContent, LoadsShaderDefaultsAndKeywordsIntoOneSharedInstance) {
    write("materials/Wall.json", R"({"shader": "Decal",
        "properties": {"_Glossiness": 0.25, "_Layers": 3,
                       "_Color": {"color": [1, 0.5, 0]},
                       "_Wind": {"vector": [0, 1, 0, 2]},
                       "_DecalTex": {"texture": "Bricks", "offset": [0.5, 0], "scale": [2, 2]}},
        "keywords": ["_EMISSION", "_DETAIL"]})");
    std::shared_ptr<Material> wall = Material::find("Wall");
    ASSERT_TRUE(wall);
    EXPECT_EQ(wall->name(), "Wall");
    EXPECT_EQ(wall->shader(), "Decal");
    EXPECT_FLOAT_EQ(wall->getFloat("_Glossiness"), 0.25f);
    // The 3 in the file is stored as a float and cast back by getInt.
    EXPECT_EQ(wall->getInt("_Layers"), 3);
    // The file gives three numbers, so the alpha of 1 is the reader's default.
    EXPECT_EQ(wall->color(), Color(1, 0.5f, 0, 1));
    EXPECT_EQ(wall->getVector("_Wind"), Vector4(0, 1, 0, 2));
    const TextureSlot tex = wall->getTexture("_DecalTex");
    EXPECT_EQ(tex.texture, "Bricks");
    EXPECT_EQ(tex.offset, Vector2(0.5f, 0));
    EXPECT_EQ(tex.scale, Vector2(2, 2));
    EXPECT_TRUE(wall->isKeywordEnabled("_DETAIL"));
    EXPECT_FALSE(wall->isKeywordEnabled("_CUTOUT"));

    // Declared, not yet set: a set value wins, the default stays declared.
    EXPECT_TRUE(wall->hasProperty("_Glossiness"));
    // Loading fills the defaults only; values() holds just what was set afterwards.
    EXPECT_TRUE(wall->values().empty());
    wall->setFloat("_Glossiness", 0.9f);
    EXPECT_FLOAT_EQ(wall->getFloat("_Glossiness"), 0.9f);
    // load() finds the registered instance, including the value set above, and does not read the
    // file again.
    EXPECT_EQ(Material::load("Wall"), wall);
    EXPECT_TRUE(errors_.empty());

    // Runtime copies start from the asset and leave it alone.
    auto copy = Material::copyOf(*wall);
    copy->setColor(Color::white());
    EXPECT_EQ(wall->color(), Color(1, 0.5f, 0, 1));
    EXPECT_EQ(copy->shader(), "Decal");
}

// Covers both kinds of registered name: one read from content, which a reset drops, and one
// created in code over it, which stays.
TEST_F(MaterialContent, ContentResetReadsTheFileAgainAndCodeMaterialsWin) {
    write("materials/Glow.json", R"({"properties": {"_Amount": 1}})");
    auto first = Material::find("Glow");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->shader(), "Standard");
    // Changes the shared instance, so a reset that kept it would show 5 below instead of the
    // file's 1.
    first->setFloat("_Amount", 5.0f);
    Content::reset();
    auto again = Material::find("Glow");
    ASSERT_TRUE(again);
    // `first` is still held here, so its address cannot be reused and the comparison really proves
    // a new object.
    EXPECT_NE(again, first);
    EXPECT_FLOAT_EQ(again->getFloat("_Amount"), 1.0f);

    auto built = Material::create("Glow", "Unlit");
    Content::reset();   // a builder's material is not content: it stays
    EXPECT_EQ(Material::find("Glow"), built);
}

TEST_F(MaterialContent, MissingAndMalformedMaterials) {
    EXPECT_EQ(Material::find("Nope"), nullptr);
    EXPECT_TRUE(errors_.empty()) << "find() of an unknown name is quiet";
    // The same name that find() passed over quietly; the single error counted next is therefore
    // load()'s.
    EXPECT_EQ(Material::load("Nope"), nullptr);
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find("missing"), std::string::npos) << errors_[0];
    EXPECT_EQ(Material::load("../outside"), nullptr);

    struct Row {
        const char* name;
        const char* text;
        const char* fragment;
    };
    // Each row breaks one rule of the format. The fragment is the part of the message that shows
    // which check refused it, such as "'_Color' colour" for a colour of two numbers.
    const Row rows[] = {
        {"NotJson", R"({"shader": )", "not valid JSON"},
        {"ShaderNumber", R"({"shader": 3})", "shader"},
        {"PropsList", R"({"properties": [1, 2]})", "not an object"},
        {"ShortColor", R"({"properties": {"_Color": {"color": [1, 0]}}})", "'_Color' colour"},
        {"TextInVector", R"({"properties": {"_Wind": {"vector": [0, "up"]}}})", "not a number"},
        {"UnknownForm", R"({"properties": {"_Odd": {"curve": [0, 1]}}})", "none of"},
        {"TextureNumber", R"({"properties": {"_MainTex": {"texture": 7}}})", "not a name"},
        {"BadKeyword", R"({"keywords": ["_A", 2]})", "keyword"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Errors from earlier rows and from the lookups above must go, or the count of one below
        // would not hold.
        errors_.clear();
        write(std::string("materials/") + row.name + ".json", row.text);
        // find() is quiet only about missing files; one that exists but is malformed is reported
        // by it too.
        EXPECT_EQ(Material::find(row.name), nullptr);
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_NE(errors_[0].find(row.fragment), std::string::npos) << errors_[0];
    }
}

TEST_F(MaterialContent, RenderersTakeContentMeshesWithTheirBounds) {
    // Four corners spanning 0 to 2 in x, 0 to 1 in y and 0 to 4 in z, with six indices making two
    // triangles; the bounds and the count below follow from these.
    write("meshes/Crate.json", R"({"vertices":[0,0,0, 2,0,0, 2,1,4, 0,1,4],"triangles":[0,1,2, 0,2,3]})");
    write("materials/Wood.json", R"({"properties": {"_Color": {"color": [0.6, 0.4, 0.2, 1]}}})");
    MeshRenderer& r = world_.spawnObject("Crate")->add<MeshRenderer>();
    ASSERT_TRUE(r.setMesh("Crate"));
    r.setMaterial(Material::load("Wood"));
    ASSERT_NE(r.mesh(), nullptr);
    EXPECT_EQ(r.mesh()->triangleCount(), 2);
    EXPECT_EQ(r.localBounds.min(), Vector3(0, 0, 0));
    EXPECT_EQ(r.localBounds.max(), Vector3(2, 1, 4));
    // 0.4 is the green of the material's declared default, reached with no value set on it.
    EXPECT_FLOAT_EQ(Renderer::effectiveColor(r, "_Color").g, 0.4f);

    // A failed setMesh also drops the mesh the renderer had, and reports one error.
    EXPECT_FALSE(r.setMesh("NoSuchMesh"));
    EXPECT_EQ(r.mesh(), nullptr);
    EXPECT_EQ(r.meshName(), "");
    EXPECT_EQ(errors_.size(), 1u);
}

}  // namespace
}  // namespace engine
