/*
 * Runs the stored-file functions and StoredJsonFile on real temporary folders and checks what is
 * left on disk as well as the results and the captured log lines. The helpers write raw files,
 * list a folder and load a two-member state, so a test can set up damage, make a call and look
 * around. The table tests use a new folder and a new StoredJsonFile for each row, since that
 * object carries state between saves. The tests that block writes need an immutable flag and skip
 * without it.
 */
#include "engine/data/stored_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/log.h"
#include "engine/testing/temp_folder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The stream is a temporary that closes at the end of the statement, so the bytes are written
// before the caller goes on. Binary mode keeps newlines as given.
void put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Sorted because directory_iterator promises no order, so the result can be compared with an
// expected list.
std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

struct State {
    std::int64_t launches = 1;
    std::string status = "none";
};

// Reads the two members the way a service does: into its own values.
bool loadState(StoredJsonFile& file, State& out) {
    // Filled apart from `out`, because one member may be good and another wrong. With launches
    // null and status "obtained", `read` ends as 1 and "obtained", and the whole of it is dropped
    // for a fresh State.
    State read;
    const bool keep = file.load([&](const StoredValue& root) {
        if (auto v = root.integer("launches", 0, 1000)) read.launches = *v;
        if (auto v = root.choice("status", {"none", "obtained"})) read.status = *v;
    });
    out = keep ? read : State{};
    return keep;
}

TEST(StoredJsonFile, EachKindOfDamageIsMovedAsideOnceAndTheNextReadIsClean) {
    struct Row {
        const char* name;
        std::string text;  // empty with `folder`: a folder in the file's place
        bool folder;
        const char* line;  // part of the one error line
    };
    // The nesting row opens 10,000 lists inside one object against a depth limit of 256, and the
    // last row holds 2 MiB of spaces against the default limit of 1 MiB.
    const Row rows[] = {
        {"invalid JSON", "{\"launches\": 3", false, "not valid JSON"},
        {"a wrong kind", R"({"launches": null, "status": "obtained"})", false, "launches: a whole number expected, null found"},
        {"another wrong kind", R"({"launches": 3, "status": 7})", false, "status: a text expected"},
        {"NaN text", R"({"launches": NaN})", false, "not valid JSON"},
        {"nesting 10,000 deep", "{\"launches\":" + std::string(10000, '[') + std::string(10000, ']') + "}", false,
         "nesting deeper than 256 levels"},
        {"an empty file", "", false, "empty"},
        {"a folder in its place", "", true, "a folder, not a file"},
        {"too large", "{\"pad\":\"" + std::string(2u << 20, ' ') + "\"}", false, "larger than"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::TempFolder folder;
        const std::string path = folder.file("analytics.json");
        if (row.folder) fs::create_directories(path + "/inner");
        else put(path, row.text);

        LogCapture log;
        StoredJsonFile file(folder.path(), "analytics.json");
        State s;
        EXPECT_FALSE(loadState(file, s));
        EXPECT_EQ(s.launches, 1);
        EXPECT_EQ(s.status, "none") << "nothing of a bad file is used";
        ASSERT_EQ(log.count(LogLevel::Error), 1);
        const std::string line = log.lines()[0].text;
        EXPECT_NE(line.find(path), std::string::npos) << line;
        EXPECT_NE(line.find(row.line), std::string::npos) << line;
        EXPECT_NE(line.find("moved aside as analytics.json.damaged-"), std::string::npos) << line;
        const auto names = entries(folder.path());
        ASSERT_EQ(names.size(), 1u);
        EXPECT_TRUE(names[0].starts_with("analytics.json.damaged-")) << names[0];
        if (!row.folder) {
            EXPECT_EQ(test::fileText(folder.file(names[0])), row.text) << "kept as it was";
        }

        // The damaged entry has given up the name, even when it was a folder, so the same object
        // can save there. The log is then cleared to count only the second load.
        ASSERT_TRUE(file.save(R"({"launches":1})"));
        log.clear();
        EXPECT_TRUE(loadState(file, s));
        EXPECT_EQ(log.lines().size(), 0u);
    }
}

TEST(StoredJsonFile, AMemberOnlyOutOfRangeIsResetWithOneWarningAndTheRestKept) {
    test::TempFolder folder;
    // 1e300 is a number, so its kind is right, but it is far above the limit of 1000 and does not
    // fit 64 bits. It counts as a reset: launches stays at 1 while status is still taken.
    put(folder.file("s.json"), R"({"launches": 1e300, "status": "obtained"})");
    LogCapture log;
    StoredJsonFile file(folder.path(), "s.json");
    State s;
    EXPECT_TRUE(loadState(file, s));
    EXPECT_EQ(s.launches, 1);
    EXPECT_EQ(s.status, "obtained");
    EXPECT_EQ(log.count(LogLevel::Error), 0);
    ASSERT_EQ(log.count(LogLevel::Warning), 1);
    EXPECT_NE(log.lines()[0].text.find("launches: out of range"), std::string::npos);
    EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"s.json"});
}

TEST(StoredJsonFile, AbsentFileReadsAsDefaultsWithoutALine) {
    test::TempFolder folder;
    LogCapture log;
    StoredJsonFile file(folder.path(), "s.json");
    bool called = false;
    EXPECT_TRUE(file.load([&](const StoredValue&) { called = true; }));
    EXPECT_FALSE(called);
    EXPECT_TRUE(log.lines().empty());
}

TEST(StoredJsonFile, ABadFileThatCannotBeMovedIsIgnoredAndSaysSo) {
    test::TempFolder folder;
    put(folder.file("s.json"), "junk");
    // The file is written before the folder is locked, since an immutable folder takes no new
    // entries. Reading still works, while the rename fails.
    if (!test::setImmutable(folder.path(), true)) GTEST_SKIP() << "the immutable flag cannot be set here";
    LogCapture log;
    StoredJsonFile file(folder.path(), "s.json");
    State s;
    EXPECT_FALSE(loadState(file, s));
    // Unlocked before the ASSERT below, which would leave the test at once and keep the folder
    // from being deleted.
    test::setImmutable(folder.path(), false);
    ASSERT_EQ(log.count(LogLevel::Error), 1);
    const std::string line = log.lines()[0].text;
    EXPECT_NE(line.find("could not be moved aside"), std::string::npos) << line;
    EXPECT_NE(line.find("is ignored"), std::string::npos) << line;
    EXPECT_EQ(line.find("moved aside as"), std::string::npos) << line;
    EXPECT_EQ(test::fileText(folder.file("s.json")), "junk");
}

TEST(StoredJsonFile, AFailedWriteKeepsThePreviousFileWhole) {
    struct Row {
        const char* name;
        bool (*block)(const std::string& folder);  // false: cannot be set up here
        void (*unblock)(const std::string& folder);
    };
    // The two rows fail at different steps: an immutable folder stops the temporary file from
    // being created, while an immutable file stops only the rename over it.
    const Row rows[] = {
        {"immutable folder", [](const std::string& f) { return test::setImmutable(f, true); },
         [](const std::string& f) { test::setImmutable(f, false); }},
        {"immutable file", [](const std::string& f) { return test::setImmutable(f + "/s.json", true); },
         [](const std::string& f) { test::setImmutable(f + "/s.json", false); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::TempFolder folder;
        LogCapture log;
        StoredJsonFile file(folder.path(), "s.json");
        ASSERT_TRUE(file.save(R"({"launches":4})"));
        if (!row.block(folder.path())) GTEST_SKIP() << "the immutable flag cannot be set here";
        EXPECT_FALSE(file.save(R"({"launches":5})"));
        EXPECT_FALSE(file.save(R"({"launches":6})"));
        row.unblock(folder.path());
        EXPECT_EQ(test::fileText(folder.file("s.json")), R"({"launches":4})");
        EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"s.json"}) << "no temporary file left";
        EXPECT_EQ(log.count(LogLevel::Error), 1) << "one line for a run of failures";
        EXPECT_TRUE(file.save(R"({"launches":7})"));
        EXPECT_EQ(test::fileText(folder.file("s.json")), R"({"launches":7})");
    }
}

TEST(StoredFiles, MovingAsideNeverReplacesAnEarlierCopy) {
    test::TempFolder folder;
    std::vector<std::string> aside;
    // Three moves this quick usually share one second and so one stamp, which leaves the numbered
    // suffix to keep the names apart. The contents 0, 1 and 2 show which copy is which.
    for (int i = 0; i < 3; ++i) {
        put(folder.file("s.json"), std::to_string(i));
        auto moved = moveAside(folder.file("s.json"));
        ASSERT_TRUE(moved);
        aside.push_back(*moved);
    }
    EXPECT_EQ(test::fileText(aside[0]), "0");
    EXPECT_EQ(test::fileText(aside[1]), "1");
    EXPECT_EQ(test::fileText(aside[2]), "2");
    std::string why;
    EXPECT_FALSE(moveAside(folder.file("missing"), "damaged", &why));
    EXPECT_FALSE(why.empty());
}

TEST(StoredFiles, ACutOffLastLineIsEndedBeforeTheNextAppend) {
    test::TempFolder folder;
    const std::string path = folder.file("events.jsonl");
    ASSERT_TRUE(appendJsonLine(path, R"({"sequence":1})"));
    // A kill in the middle of the second write.
    std::ofstream(path, std::ios::binary | std::ios::app) << R"({"sequence":2,"na)";
    JsonLines cut = readJsonLines(path);
    EXPECT_TRUE(cut.endsCut);
    EXPECT_EQ(cut.records.size(), 1u);
    EXPECT_EQ(cut.damaged, 1);

    // The file ends without a newline here, so this append first ends the cut record and then adds
    // its own line. The next append finds a finished line and adds nothing extra.
    ASSERT_TRUE(appendJsonLine(path, R"({"sequence":3})"));
    ASSERT_TRUE(appendJsonLine(path, R"({"sequence":4})"));
    EXPECT_EQ(test::fileText(path), "{\"sequence\":1}\n{\"sequence\":2,\"na\n{\"sequence\":3}\n{\"sequence\":4}\n");
    JsonLines after = readJsonLines(path);
    EXPECT_FALSE(after.endsCut);
    ASSERT_EQ(after.records.size(), 3u);
    EXPECT_EQ(after.records[1].find("sequence")->asInt(), 3);
    EXPECT_EQ(after.damaged, 1);
}

TEST(StoredFiles, JsonLinesCountJunkAndSkipNothingElse) {
    test::TempFolder folder;
    const std::string path = folder.file("e.jsonl");
    // Six lines: two objects, a blank one that counts as neither record nor damage, and three
    // damaged ones: plain words, a list where an object is needed, and 2000 unclosed brackets,
    // which stay below the default line limit of 64 KiB.
    put(path, "{\"a\":1}\n\nnot json\n[1]\n" + std::string(2000, '[') + "\n{\"a\":2}\n");
    JsonLines lines = readJsonLines(path);
    EXPECT_EQ(lines.records.size(), 2u);
    EXPECT_EQ(lines.damaged, 3);
    EXPECT_FALSE(lines.endsCut);
    EXPECT_EQ(readJsonLines(folder.file("missing")).records.size(), 0u);
}

}  // namespace
}  // namespace engine
