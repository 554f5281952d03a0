/*
 * Checks that baking is repeatable, that the cache returns only intact files baked for the
 * requested key, and that navigation settings parse completely or not at all. The bake tests share
 * one fixture, which gives each test its own cache folder and a zeroed bake counter. That counter
 * is how they tell a cache hit from a real bake, so it is reset just before the call being judged.
 * The settings tests use no fixture and work on JSON text alone.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/nav/nav_bake.h"
#include "engine/nav/nav_geometry.h"
#include "engine/nav/testing/nav_fixture.h"

namespace engine {
namespace {

using test::NavFixture;

class NavBake : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep test processes running at the same time out of each
        // other's folders.
        folder = std::filesystem::temp_directory_path() /
                 ("navcache_" + std::to_string(::getpid()) + "_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an aborted run with the same id may have left. The folder is not created
        // here, so the first cached bake has to create it when it stores its file.
        std::filesystem::remove_all(folder);
        // The counter is shared by the whole process, so bakes from earlier tests would otherwise
        // be counted here.
        resetNavBakeCount();
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
};

TEST_F(NavBake, IdenticalInputsGiveIdenticalBytes) {
    const NavMeshBlob a = bakeNavMesh(NavFixture::geometry(), NavFixture::config());
    const NavMeshBlob b = bakeNavMesh(NavFixture::geometry(), NavFixture::config());
    // Two empty blobs would also compare equal, so the comparison below needs a real mesh.
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_EQ(navBakeCount(), 2);
}

TEST_F(NavBake, CacheHitSkipsBaking) {
    const NavBakeCache cache(folder.string());
    const NavMeshBlob first = bakeNavMeshCached(NavFixture::geometry(), NavFixture::config(), &cache);
    EXPECT_EQ(navBakeCount(), 1);
    EXPECT_TRUE(std::filesystem::exists(cache.pathFor(navBakeKey(NavFixture::geometry(), NavFixture::config()))));
    // From zero, any bake during the second call shows up as a count of 1 instead of being hidden
    // behind the first.
    resetNavBakeCount();
    const NavMeshBlob second = bakeNavMeshCached(NavFixture::geometry(), NavFixture::config(), &cache);
    EXPECT_EQ(navBakeCount(), 0);
    EXPECT_EQ(first, second);
}

TEST_F(NavBake, DamagedCacheFileIsRebaked) {
    const NavBakeCache cache(folder.string());
    const NavMeshBlob good = bakeNavMeshCached(NavFixture::geometry(), NavFixture::config(), &cache);
    const std::string path = cache.pathFor(navBakeKey(NavFixture::geometry(), NavFixture::config()));
    // Half a file still exists under the right name, so this is a miss found by reading the
    // contents, not by a missing path.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
    resetNavBakeCount();
    const NavMeshBlob again = bakeNavMeshCached(NavFixture::geometry(), NavFixture::config(), &cache);
    EXPECT_EQ(navBakeCount(), 1);
    EXPECT_EQ(again, good);
    resetNavBakeCount();
    // The third call tells whether the rebake also replaced the damaged file: only a readable file
    // gives the same mesh with no bake.
    EXPECT_EQ(bakeNavMeshCached(NavFixture::geometry(), NavFixture::config(), &cache), good);
    EXPECT_EQ(navBakeCount(), 0);  // repaired
}

// The checksum covers the key and every byte: one flipped bit or byte anywhere in the file, header
// included, and the file is refused; so are a cut or lengthened file and a file of another key.
TEST_F(NavBake, EveryDamagedByteOfACacheFileIsCaught) {
    const NavMeshBlob blob = bakeNavMesh(NavFixture::geometry(), NavFixture::config());
    ASSERT_FALSE(blob.empty());
    const uint64_t key = navBakeKey(NavFixture::geometry(), NavFixture::config());
    const std::vector<uint8_t> file = NavBakeCache::encode(key, blob);
    NavMeshBlob out;
    ASSERT_TRUE(NavBakeCache::decode(file, key, out));
    EXPECT_EQ(out, blob);
    // The lowest bit, the highest bit and all eight bits of each byte in turn.
    for (uint8_t flip : {uint8_t(0x01), uint8_t(0x80), uint8_t(0xff)})
        for (size_t i = 0; i < file.size(); ++i) {
            std::vector<uint8_t> damaged = file;
            damaged[i] ^= flip;
            // A marker value that decode must leave alone on failure; an empty vector could not
            // tell untouched from cleared.
            NavMeshBlob untouched = {42};
            ASSERT_FALSE(NavBakeCache::decode(damaged, key, untouched)) << "byte " << i << " ^ " << int(flip);
            ASSERT_EQ(untouched, NavMeshBlob{42});
        }
    std::vector<uint8_t> longer = file;
    longer.push_back(0);
    std::vector<uint8_t> shorter(file.begin(), file.end() - 1);
    // Eight bytes only, far less than a full mesh, to exercise the length checks before any
    // content is read.
    std::vector<uint8_t> headerOnly(file.begin(), file.begin() + 8);
    for (const std::vector<uint8_t>* bad : {&longer, &shorter, &headerOnly})
        EXPECT_FALSE(NavBakeCache::decode(*bad, key, out));
    // The file is intact here and only the requested key differs, so the refusal comes from the
    // stored key.
    EXPECT_FALSE(NavBakeCache::decode(file, key + 1, out));
}

// A cache file damaged in its mesh header (the mesh's origin, which every tile is placed from) is
// baked again instead of putting the mesh somewhere else.
TEST_F(NavBake, ACacheFileWithAMovedOriginIsRebaked) {
    const NavBakeCache cache(folder.string());
    const NavMeshBlob good = bakeNavMeshCached(NavFixture::geometry(), NavFixture::config(), &cache);
    const std::string path = cache.pathFor(navBakeKey(NavFixture::geometry(), NavFixture::config()));
    std::vector<uint8_t> bytes;
    {
        // The inner scope closes the input stream before the same path is reopened for writing.
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(bytes.size(), 48u);
    // The mesh is taken to be the last good.size() bytes of the file. Its header starts with two
    // 4-byte fields, so origin[0] covers offsets 8 to 11 and offset 9 lies inside it. Length,
    // magic and version stay valid, and walking the tiles would not notice the change, which
    // leaves the checksum to catch it.
    bytes[bytes.size() - good.size() + 9] ^= 0x40;  // the mesh's origin x, just past its magic and version
    // The temporary stream is destroyed at the end of this statement, so the bytes are flushed and
    // closed before the next load.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                  static_cast<std::streamsize>(bytes.size()));
    resetNavBakeCount();
    EXPECT_EQ(bakeNavMeshCached(NavFixture::geometry(), NavFixture::config(), &cache), good);
    EXPECT_EQ(navBakeCount(), 1);
}

// Each variant copies the same base inputs and changes them in one place, so a key that fails to
// differ points at the input left out of the hash. Missing one would let the cache return a mesh
// baked for other inputs.
TEST_F(NavBake, KeyFollowsEverythingTheBytesDependOn) {
    const NavGeometry g = NavFixture::geometry();
    const NavConfig c = NavFixture::config();
    const uint64_t base = navBakeKey(g, c);
    EXPECT_EQ(navBakeKey(NavFixture::geometry(), NavFixture::config()), base);

    NavGeometry moved = g;
    moved.vertices[0] += 0.01f;
    NavGeometry otherArea = g;
    otherArea.triangleAreas[0] = 2;
    NavConfig radius = c;
    radius.bake.agentRadius = 0.4f;
    NavConfig walkability = c;
    walkability.areas.define(NavFixture::coverArea, "cover", 3.0f, false);
    NavConfig costOnly = c;
    // The walkable argument keeps its default of true, so the area stays in the mesh and only its
    // cost moves.
    costOnly.areas.define(NavFixture::coverArea, "cover", 5.0f);

    EXPECT_NE(navBakeKey(moved, c), base);
    EXPECT_NE(navBakeKey(otherArea, c), base);
    EXPECT_NE(navBakeKey(g, radius), base);
    EXPECT_NE(navBakeKey(g, walkability), base);
    EXPECT_EQ(navBakeKey(g, costOnly), base);  // costs apply at query time
}

TEST_F(NavBake, GeometryWithoutWalkableSurfaceGivesNoMesh) {
    EXPECT_TRUE(bakeNavMesh(NavGeometry{}, NavConfig{}).empty());
    // Unlike the empty case above, this geometry has surfaces, but all of them carry the area type
    // that is kept out of the mesh.
    NavGeometry blocked;
    blocked.addBox({0, -0.5f, 0}, {5, 0.5f, 5}, NavAreaTable::notWalkable);
    EXPECT_TRUE(bakeNavMesh(blocked, NavConfig{}).empty());
}

TEST(NavConfigFile, ReadsTheContentFile) {
    std::ifstream in(std::string(SHOOTER_SOURCE_DIR) + "/content/navigation.json");
    ASSERT_TRUE(in);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    NavConfig c;
    std::string error;
    ASSERT_TRUE(parseNavConfig(text, c, error)) << error;
    EXPECT_EQ(c.areas.indexOf("Walkable"), 0);
    EXPECT_EQ(c.areas.indexOf("Not Walkable"), 1);
    EXPECT_EQ(c.areas.indexOf("Jump"), 2);
    // Indices 0 to 2 are named by the table's constructor, so this is the name that must come from
    // the file.
    EXPECT_EQ(c.areas.indexOf("cover"), 3);
    EXPECT_EQ(c.areas.indexOf("lava"), -1);
    EXPECT_FALSE(c.areas.walkable(1));
    EXPECT_FLOAT_EQ(c.bake.agentRadius, 0.5f);
    EXPECT_EQ(c.bake.tileSize, 64);
}

// The cases are a syntax error, an index beyond 31, an area without its required index, a cell
// size of zero and a top level that is not an object. Each must fail with a message and leave the
// caller's settings as they were.
TEST(NavConfigFile, RejectsBadFilesWhole) {
    const char* bad[] = {
        "{ not json",
        R"({"areas": [{"index": 40, "name": "x"}]})",
        R"({"areas": [{"name": "no index"}]})",
        R"({"agent": {"cellSize": 0}})",
        R"([1, 2])",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        NavConfig c;
        // Set before parsing, so finding it afterwards proves the output was not replaced by
        // defaults or a partial result.
        c.areas.define(5, "kept", 2.0f);
        std::string error;
        EXPECT_FALSE(parseNavConfig(text, c, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(c.areas.indexOf("kept"), 5);
    }
    // "Not Walkable" stays out of the mesh whatever the file says.
    NavConfig c;
    std::string error;
    ASSERT_TRUE(parseNavConfig(R"({"areas": [{"index": 1, "name": "Not Walkable", "walkable": true}]})", c, error));
    EXPECT_FALSE(c.areas.walkable(1));
}

}  // namespace
}  // namespace engine
