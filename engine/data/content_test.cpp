/*
 * Loads assets, text resources, named handles, sprites and meshes from files the tests write, and
 * checks what comes back and which problems are reported. The fixture's write() puts files under a
 * temporary root, errors_ gathers the engine errors and LogCapture sees the warnings, so a test
 * can tell the two kinds apart. Some tests rewrite a file and call Content::reset(), because
 * loaded content stays as it was until then. The terrain and name tests need no files and do
 * without the fixture.
 */
#include <gtest/gtest.h>

#include "engine/testing/temp_content.h"
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/data/assets.h"
#include "engine/data/content.h"
#include "engine/data/mesh.h"
#include "engine/data/named_handles.h"
#include "engine/data/sprite.h"
#include "engine/data/terrain_data.h"

namespace contenttest {

// Stored one object per file: the name given to ENGINE_ASSET is the folder under data/, so "Rifle"
// is read from data/Ammo/Rifle.json.
struct Ammo {
    std::string caliber;
    int rounds = 0;
};
JSON_RECORD(Ammo, caliber, rounds);
ENGINE_ASSET(Ammo, "Ammo");

// The folder differs from the type name: these files are in data/Weapons. In JSON, ammo, upgrade
// and icon are written as plain names.
struct Weapon {
    std::string title;
    int damage = 1;
    engine::AssetRef<Ammo> ammo;
    engine::AssetRef<Weapon> upgrade;  // may point back: cycles are allowed
    engine::Sprite icon;
};
JSON_RECORD(Weapon, title, damage, ammo, upgrade, icon);
ENGINE_ASSET(Weapon, "Weapons");

// Clips share one list file, clips.json, keyed by name; "audio clip" is the wording used in the
// missing-item error.
struct ClipInfo {
    float length = 0;
};
JSON_RECORD(ClipInfo, length);
ENGINE_NAMED_HANDLES(ClipInfo, "audio clip", "clips.json");

}  // namespace contenttest

namespace engine {
namespace {

namespace fs = std::filesystem;
using contenttest::Ammo;
using contenttest::ClipInfo;
using contenttest::Weapon;

using ContentTest = test::TempContentRoot;

TEST_F(ContentTest, AssetLoadsOnceIntoOneSharedMutableInstance) {
    // The member "unknown" has no field in Ammo and must cause no error.
    write("data/Ammo/Rifle.json", R"({"caliber":"5.56","rounds":30,"unknown":1})");
    auto a = AssetRef<Ammo>::load("Rifle");
    auto b = AssetRef<Ammo>::load("Rifle");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->caliber, "5.56");
    EXPECT_EQ(a.name(), "Rifle");
    EXPECT_TRUE(a == b);
    // Equality of references could hold by name alone; comparing the pointers shows that there is
    // one instance.
    EXPECT_EQ(a.get(), b.get());
    a->rounds = 5;  // changes are shared and never written back
    EXPECT_EQ(b->rounds, 5);
    EXPECT_NE(fs::file_size(root_ / "data/Ammo/Rifle.json"), 0u);
    EXPECT_TRUE(errors_.empty());
}

TEST_F(ContentTest, BadAssetNamesAndFilesAreEngineErrors) {
    write("data/Ammo/Broken.json", R"({"caliber": )");
    write("data/Ammo/List.json", R"([1, 2])");
    // A real file that data/Ammo/../../secret.json would reach, so the refusal in the table must
    // come from the name and not from an absent file.
    write("secret.json", R"({"caliber":"leaked"})");
    struct Row {
        const char* name;
        const char* fragment;
    };
    const Row rows[] = {
        {"Nowhere", "missing (data/Ammo/Nowhere.json)"},
        {"Broken", "not valid JSON at line 1"},
        {"List", "an object expected at the top level"},
        {"../../secret", "not a valid asset name"},
        {"/etc/passwd", "not a valid asset name"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        errors_.clear();
        auto ref = AssetRef<Ammo>::load(row.name);
        EXPECT_FALSE(ref);
        EXPECT_EQ(ref.get(), nullptr);
        EXPECT_EQ(ref.name(), "");
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_NE(errors_[0].find(row.fragment), std::string::npos) << errors_[0];
    }
    // Asking again reports again; an empty name is an unset reference, quietly.
    errors_.clear();
    AssetRef<Ammo>::load("Nowhere");
    EXPECT_EQ(errors_.size(), 1u);
    EXPECT_FALSE(AssetRef<Ammo>::load(""));
    EXPECT_EQ(errors_.size(), 1u);
}

TEST_F(ContentTest, CrossReferencesResolveByNameIncludingCycles) {
    write("data/Ammo/Shell.json", R"({"caliber":"12g","rounds":8})");
    write("data/Weapons/Shotgun.json", R"({"title":"Shotgun","ammo":"Shell","upgrade":"SuperShotgun"})");
    write("data/Weapons/SuperShotgun.json", R"({"title":"Super","damage":9,"ammo":"Shell","upgrade":"Shotgun"})");
    auto gun = AssetRef<Weapon>::load("Shotgun");
    ASSERT_TRUE(gun);
    ASSERT_TRUE(gun->upgrade);
    EXPECT_EQ(gun->upgrade->damage, 9);
    // Following upgrade twice leads from Shotgun to SuperShotgun and back, and must end in the
    // same instance, not a second copy.
    EXPECT_TRUE(gun->upgrade->upgrade == gun);
    EXPECT_EQ(gun->upgrade->upgrade.get(), gun.get());
    EXPECT_EQ(gun->ammo.get(), gun->upgrade->ammo.get());
    EXPECT_EQ(gun->damage, 1);  // missing member keeps its default
    EXPECT_TRUE(errors_.empty());
    // References are written as names, which keeps the output of a cyclic pair finite, and an
    // unset sprite is written as null.
    EXPECT_EQ(toJson(*gun), R"({"title":"Shotgun","damage":1,"ammo":"Shell","upgrade":"SuperShotgun","icon":null})");
}

TEST_F(ContentTest, ResetDropsChangesAndRereadsTheFile) {
    write("data/Ammo/Rifle.json", R"({"caliber":"5.56","rounds":30})");
    auto ref = AssetRef<Ammo>::load("Rifle");
    ref->rounds = 1;
    // The file changes on disk while the asset is loaded; until the reset the reference keeps the
    // edited value 1, neither 30 nor 20.
    write("data/Ammo/Rifle.json", R"({"caliber":"7.62","rounds":20})");
    EXPECT_EQ(ref->rounds, 1);
    Content::reset();
    EXPECT_EQ(ref->rounds, 20);  // a ref held across the reset reads the fresh instance
    EXPECT_EQ(ref->caliber, "7.62");
    EXPECT_TRUE(ref == AssetRef<Ammo>::load("Rifle"));

    // A reference whose file disappeared reads empty after the reset, with an engine error.
    fs::remove(root_ / "data/Ammo/Rifle.json");
    Content::reset();
    // get() is checked before the error count because content loads again on use, not during the
    // reset.
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(errors_.size(), 1u);
}

TEST_F(ContentTest, TextResources) {
    write("resources/BotNames.json", R"({"PlayerNamesData":["Ann","Bo"]})");
    write("resources/Credits", "plain");
    write("resources/ui/Help.txt", "help");
    // This is where resources/../outside.txt would lead, so the lookup of "../outside" below must
    // fail by its name although the file exists.
    write("outside.txt", "not a resource");
    EXPECT_EQ(Content::text("BotNames").value_or(""), R"({"PlayerNamesData":["Ann","Bo"]})");
    EXPECT_EQ(Content::text("Credits").value_or(""), "plain");
    EXPECT_EQ(Content::text("ui/Help").value_or(""), "help");
    LogCapture capture;
    EXPECT_FALSE(Content::text("Nothing"));
    EXPECT_FALSE(Content::text("../outside"));
    EXPECT_EQ(capture.count(LogLevel::Warning), 2);
    EXPECT_TRUE(capture.contains("Nothing"));
    EXPECT_TRUE(errors_.empty());  // missing text is a warning, not an engine error
}

TEST(ContentNameTest, OnlyPlainRelativeNamesAreSafe) {
    struct Row {
        const char* name;
        bool safe;
    };
    const Row rows[] = {
        {"Rifle", true},       {"ui/icons/Star", true}, {"with space.v2", true}, {"", false},
        {"..", false},         {"a/../b", false},       {"./a", false},         {"/abs", false},
        {"a//b", false},       {"a/", false},           {"a\\b", false},        {"c:x", false},
    };
    for (const auto& row : rows) EXPECT_EQ(Content::isSafeName(row.name), row.safe) << row.name;
    // The length is given because a plain literal would end at the zero byte and leave "a", which
    // is accepted.
    EXPECT_FALSE(Content::isSafeName(std::string("a\0b", 3)));
}

TEST_F(ContentTest, NamedHandlesFromAListFile) {
    // Bad is a number instead of an object: it leads to a warning naming the entry, while the
    // other two still load.
    write("clips.json", R"({"Shot":{"length":0.25},"Reload":{"length":1.5},"Bad":3})");
    LogCapture capture;
    auto shot = NamedHandle<ClipInfo>::find("Shot");
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot.name(), "Shot");
    EXPECT_EQ(shot.meta().length, 0.25f);
    EXPECT_TRUE(shot == NamedHandle<ClipInfo>::find("Shot"));
    EXPECT_FALSE(shot == NamedHandle<ClipInfo>::find("Reload"));
    EXPECT_TRUE(capture.contains("entry 'Bad'"));
    EXPECT_TRUE(errors_.empty());

    auto missing = NamedHandle<ClipInfo>::find("Nope");
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.meta().length, 0.0f);
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0], "missing audio clip 'Nope'");
    // tryFind() reports nothing for an absent name, and find() takes an empty name as unset, so
    // the count stays at 1.
    EXPECT_FALSE(NamedHandle<ClipInfo>::tryFind("Nope"));
    EXPECT_FALSE(NamedHandle<ClipInfo>::find(""));
    EXPECT_EQ(errors_.size(), 1u);

    // After a reset the list is read again; old handles of removed items read empty.
    write("clips.json", R"({"Reload":{"length":2}})");
    Content::reset();
    EXPECT_FALSE(shot);
    EXPECT_EQ(NamedHandle<ClipInfo>::find("Reload").meta().length, 2.0f);

    // Code-defined items, e.g. from an area's own file.
    NamedHandle<ClipInfo>::registry().define("Generated", ClipInfo{3.0f});
    EXPECT_EQ(NamedHandle<ClipInfo>::find("Generated").meta().length, 3.0f);
}

TEST_F(ContentTest, LoaderRegistryRunsAfterEachReset) {
    int loads = 0;
    NamedRegistry<ClipInfo> registry("material", [&loads](NamedRegistry<ClipInfo>& r) {
        ++loads;
        r.define("Metal", ClipInfo{1.0f});
    });
    EXPECT_TRUE(registry.contains("Metal"));
    EXPECT_TRUE(registry.find("Metal"));
    EXPECT_EQ(loads, 1);
    Content::reset();
    EXPECT_TRUE(registry.find("Metal"));
    EXPECT_EQ(loads, 2);
}

TEST_F(ContentTest, SpritesAndHandleFieldsInAssets) {
    // The two adjacent literals form one JSON object. RifleIcon leaves out its pivot and Dot its
    // border, so defaults apply there.
    write("sprites.json",
          R"({"RifleIcon":{"size":{"x":64,"y":32},"border":{"x":1,"y":2,"z":3,"w":4}},)"
          R"("Dot":{"size":{"x":8,"y":8},"pivot":{"x":0,"y":1}}})");
    write("data/Weapons/Rifle.json", R"({"title":"Rifle","icon":"RifleIcon"})");
    write("data/Weapons/Odd.json", R"({"title":"Odd","icon":"NoSuchSprite"})");
    auto rifle = AssetRef<Weapon>::load("Rifle");
    ASSERT_TRUE(rifle);
    const SpriteInfo& icon = rifle->icon.meta();
    EXPECT_EQ(rifle->icon.name(), "RifleIcon");
    EXPECT_EQ(icon.size.x, 64.0f);
    EXPECT_EQ(icon.pivot.x, 0.5f);  // default pivot: the centre
    EXPECT_EQ(icon.border.w, 4.0f);
    EXPECT_EQ(Sprite::find("Dot").meta().pivot.y, 1.0f);
    EXPECT_TRUE(errors_.empty());

    auto odd = AssetRef<Weapon>::load("Odd");  // loads, but the missing sprite is an engine error
    ASSERT_TRUE(odd);
    EXPECT_FALSE(odd->icon);
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0], "missing sprite 'NoSuchSprite'");
}

TEST_F(ContentTest, MeshesLoadWithBoundsAndAreChecked) {
    // Vertices are flat x, y, z triples: 12 numbers make 4 vertices, and 6 indices make 2
    // triangles. The bounds span the smallest and largest coordinates, here (0, 0, 0) and (2, 1,
    // 4).
    write("meshes/Ramp.json",
          R"({"vertices":[0,0,0, 2,0,0, 2,1,4, 0,1,4],"triangles":[0,1,2, 0,2,3],"winding":"counterClockwise"})");
    auto ramp = MeshRef::load("Ramp");
    ASSERT_TRUE(ramp);
    EXPECT_EQ(ramp->name, "Ramp");
    EXPECT_EQ(ramp->vertices.size(), 4u);
    EXPECT_EQ(ramp->triangleCount(), 2);
    EXPECT_EQ(ramp->winding, Mesh::Winding::CounterClockwise);
    EXPECT_EQ(ramp->bounds.min(), Vector3(0, 0, 0));
    EXPECT_EQ(ramp->bounds.max(), Vector3(2, 1, 4));
    EXPECT_TRUE(errors_.empty());

    struct Row {
        const char* name;
        const char* text;
        const char* fragment;
    };
    // Apart from OddVertices the rows have three vertices, so valid indices are 0 to 2 and 3 is
    // the first one outside. OddVertices has 5 numbers, which do not divide into triples.
    const Row rows[] = {
        {"IndexOut", R"({"vertices":[0,0,0, 1,0,0, 0,0,1],"triangles":[0,1,3]})", "index 3"},
        {"Negative", R"({"vertices":[0,0,0, 1,0,0, 0,0,1],"triangles":[0,-1,2]})", "index -1"},
        {"Partial", R"({"vertices":[0,0,0, 1,0,0, 0,0,1],"triangles":[0,1]})", "whole triangles"},
        {"OddVertices", R"({"vertices":[0,0,0, 1,0],"triangles":[]})", "not finite"},
        {"TextIndex", R"({"vertices":[0,0,0, 1,0,0, 0,0,1],"triangles":[0,"1",2]})", "out of range"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        errors_.clear();
        write(std::string("meshes/") + row.name + ".json", row.text);
        EXPECT_FALSE(MeshRef::load(row.name));
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_NE(errors_[0].find(row.fragment), std::string::npos) << errors_[0];
    }
}

TEST(TerrainDataTest, HeightsClampAndChangesAreCounted) {
    // 5 samples per side give 25 heights. Heights are stored as 0 to 1 and scaled by the size's y
    // of 10, so 0.5 becomes a world height of 5.
    TerrainData t(5, Vector3(50, 10, 40));
    EXPECT_EQ(t.changeCount(), 0u);
    EXPECT_EQ(t.heights().size(), 25u);
    struct Row {
        float written;
        float stored;
    };
    // NaN compares false with both bounds, so it has a row of its own; it must be stored as 0.
    const Row rows[] = {{0.25f, 0.25f}, {-1.0f, 0.0f}, {2.0f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    uint64_t before = t.changeCount();
    for (const auto& row : rows) {
        t.setHeight(1, 2, row.written);
        EXPECT_EQ(t.height(1, 2), row.stored);
    }
    EXPECT_EQ(t.changeCount(), before + 4);
    t.setHeight(1, 2, 0.5f);
    EXPECT_EQ(t.heights()[2 * 5 + 1], 0.5f);  // row-major by z
    EXPECT_EQ(t.worldHeight(1, 2), 5.0f);
    EXPECT_EQ(t.height(-3, 99), t.height(0, 4));  // reads clamp to the grid

    before = t.changeCount();
    t.setHeight(5, 0, 1.0f);  // outside: ignored
    EXPECT_EQ(t.changeCount(), before);
    // The 3 by 3 block starts at (3, 3), and only its first 2 by 2 samples fit a grid of 5. The
    // source keeps its row width of 3, so (4, 4) takes entry 1 * 3 + 1 = 4, which is 0.5. The
    // whole block counts as one change.
    t.setHeights(3, 3, 3, 3, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f});  // clipped at the edge
    EXPECT_EQ(t.height(3, 3), 0.1f);
    EXPECT_EQ(t.height(4, 3), 0.2f);
    EXPECT_EQ(t.height(4, 4), 0.5f);
    EXPECT_EQ(t.changeCount(), before + 1);

    t.setResolution(1);  // at least two samples per side
    EXPECT_EQ(t.resolution(), 2);
    // 2 by 2 samples, each 0.
    EXPECT_EQ(t.heights(), std::vector<float>(4, 0.0f));
}

}  // namespace
}  // namespace engine
