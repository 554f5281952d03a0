// A damaged navigation cache file of a real level: with any single byte flipped, header or mesh,
// the level is baked again and its crowd moves exactly as after a fresh bake.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/nav/nav.h"
#include "engine/nav/nav_bake.h"
#include "engine/testing/temp_folder.h"
#include "engine/testing/world.h"

namespace {

namespace fs = std::filesystem;

struct PlaygroundRun {
    std::vector<std::string> checksums;  // the referee's lines
    int bakes = 0;
    bool rebakeLine = false;
};

PlaygroundRun runPlayground(const std::string& cache) {
    engine::test::World world;
    engine::Nav::setCacheFolder(cache);
    engine::resetNavBakeCount();
    engine::LogCapture log;
    EXPECT_TRUE(engine::Scenes::load("NavPlayground"));
    world.runFrames(301);  // the first checksum comes at frame 300
    PlaygroundRun run;
    run.bakes = engine::navBakeCount();
    for (const engine::LogLine& l : log.lines()) {
        if (l.text.rfind("nav frame", 0) == 0) run.checksums.push_back(l.text);
        if (l.text.find("does not match its mesh") != std::string::npos) run.rebakeLine = true;
    }
    return run;
}

fs::path onlyCacheFile(const std::string& folder) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".navmesh") files.push_back(e.path());
    EXPECT_EQ(files.size(), 1u);
    return files.empty() ? fs::path() : files[0];
}

// The fresh bake of this process: its crowd lines and its cache file's bytes.
struct Fresh {
    PlaygroundRun run;
    std::string name;  // the cache file's name (its key)
    std::string file;
};

const Fresh& fresh() {
    static const Fresh f = [] {
        engine::test::TempFolder folder;
        Fresh out;
        out.run = runPlayground(folder.path());
        out.name = onlyCacheFile(folder.path()).filename().string();
        std::ifstream in(onlyCacheFile(folder.path()), std::ios::binary);
        out.file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return out;
    }();
    return f;
}

struct Offset {
    const char* name;
    long at;  // from the start; negative: from the end
};

class NavCacheDamage : public ::testing::TestWithParam<Offset> {};

TEST_P(NavCacheDamage, AFlippedByteIsRebakedAndTheCrowdMovesAsAfterAFreshBake) {
    const Fresh& good = fresh();
    ASSERT_EQ(good.run.bakes, 1);
    ASSERT_EQ(good.run.checksums.size(), 1u);
    ASSERT_GT(good.file.size(), 200u);

    engine::test::TempFolder folder;
    // The cache file as the fresh run left it, with one byte flipped.
    const fs::path file = fs::path(folder.path()) / good.name;
    std::string bytes = good.file;
    const size_t at = GetParam().at >= 0 ? static_cast<size_t>(GetParam().at) : bytes.size() - static_cast<size_t>(-GetParam().at);
    bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

    const PlaygroundRun damaged = runPlayground(folder.path());
    EXPECT_EQ(damaged.bakes, 1) << "baked again";
    EXPECT_TRUE(damaged.rebakeLine);
    EXPECT_EQ(damaged.checksums, good.run.checksums);

    // The new bake replaced the damaged file: the next run takes it from the cache.
    const PlaygroundRun again = runPlayground(folder.path());
    EXPECT_EQ(again.bakes, 0);
    EXPECT_EQ(again.checksums, good.run.checksums);
}

const Offset kOffsets[] = {
    {"file magic", 0},      {"file version", 4},  {"key", 8},       {"mesh size", 16},  {"checksum", 24},
    {"mesh header", 33},    {"mesh origin", 41},  {"middle", 2000}, {"last byte", -1},
};

INSTANTIATE_TEST_SUITE_P(NavPlayground, NavCacheDamage, ::testing::ValuesIn(kOffsets),
                         [](const ::testing::TestParamInfo<Offset>& param) {
                             std::string n = param.param.name;
                             for (char& c : n)
                                 if (c == ' ') c = '_';
                             return n;
                         });

}  // namespace
