/*
 * Runs the static preference store against real SQLite files, one folder per test, and checks
 * typed reads, what survives a save, and how open() treats damaged, foreign, newer, locked or
 * unwritable stores. The store is process-wide state, so the fixture resets it before and after
 * each test. The usual path is open, change keys, save, then close and open again, so that the
 * reads that follow come from the file and not from the map. Special file states are built with
 * the sqlite3 API or plain streams, mostly while the store is closed. Log lines and engine errors
 * are counted around the calls under test.
 */
#include "engine/data/prefs.h"

#include "engine/core/errors.h"
#include "engine/core/log.h"
#include "engine/testing/temp_folder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "engine/testing/lcg.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Prefs::resetForTests();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name keep test programs that run side by side out of each
        // other's folders.
        dir_ = fs::temp_directory_path() /
               ("prefs-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        // A folder left by an earlier process with the same id would be loaded by open() as stored
        // preferences, so it goes first.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // The store is reset before the folder is deleted, so no database connection is still open
        // on files that are being removed.
        Prefs::resetForTests();
        fs::remove_all(dir_);
    }
    std::string dir() const { return dir_.string(); }
    fs::path file() const { return dir_ / "prefs.sqlite3"; }
    // Matches on the prefix because the rest of the name is a time. Folders count as well as
    // files, which the test with a folder in the store's place relies on.
    std::vector<fs::path> damagedFiles() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().starts_with("prefs.sqlite3.damaged-")) out.push_back(e.path());
        return out;
    }
    // Since close() drops unsaved changes, whatever is read after this call was in the file.
    void reopen() {
        Prefs::close();
        Prefs::open(dir());
    }

    fs::path dir_;
};

enum class Type { Int, Float, String };

// The values differ from the defaults in readAs() (7 against -1, 7.5 against -2.5, "seven" against
// "none"), so a default cannot pass for a stored value.
void setAs(Type t, const std::string& key) {
    switch (t) {
        case Type::Int: Prefs::setInt(key, 7); break;
        case Type::Float: Prefs::setFloat(key, 7.5f); break;
        case Type::String: Prefs::setString(key, "seven"); break;
    }
}

struct MismatchRow {
    Type stored;
    Type read;
    std::string expected;  // value read back as text, with defaults -1 / -2.5 / "none"
};

// Everything becomes text so that one column of the table can hold the expectation for all three
// types. Floats go through std::to_string on both sides: -2.5f compares as "-2.500000".
std::string readAs(Type t, const std::string& key) {
    switch (t) {
        case Type::Int: return std::to_string(Prefs::getInt(key, -1));
        case Type::Float: return std::to_string(Prefs::getFloat(key, -2.5f));
        case Type::String: return Prefs::getString(key, "none");
    }
    // Reached only for a value outside the enumerators; each case above returns.
    return {};
}

// Covers all nine pairs of stored and read type, each once from memory and once after a reopen, so
// the type has to be kept in the file along with the value.
TEST_F(PrefsTest, ReadingAnotherTypeGivesTheDefault) {
    const MismatchRow rows[] = {
        {Type::Int, Type::Int, "7"},          {Type::Int, Type::Float, std::to_string(-2.5f)},
        {Type::Int, Type::String, "none"},    {Type::Float, Type::Float, std::to_string(7.5f)},
        {Type::Float, Type::Int, "-1"},       {Type::Float, Type::String, "none"},
        {Type::String, Type::String, "seven"}, {Type::String, Type::Int, "-1"},
        {Type::String, Type::Float, std::to_string(-2.5f)},
    };
    Prefs::open(dir());
    for (const auto& row : rows) {
        // The tens digit is the stored type and the units digit the read type: a String read as an
        // Int shows as 20.
        SCOPED_TRACE(static_cast<int>(row.stored) * 10 + static_cast<int>(row.read));
        setAs(row.stored, "key");
        EXPECT_EQ(readAs(row.read, "key"), row.expected);
        // The key exists whatever type was asked for; only the typed read falls back to its
        // default.
        EXPECT_TRUE(Prefs::hasKey("key"));
        // Survives the file as well.
        ASSERT_TRUE(Prefs::save());
        reopen();
        EXPECT_EQ(readAs(row.read, "key"), row.expected);
        // This deletion is still unsaved when the next row sets the key again, so that row's save
        // writes over a key the file still holds, at times with another type (Float over Int in
        // the fourth row).
        Prefs::deleteKey("key");
    }
}

TEST_F(PrefsTest, SetOfAnotherTypeReplacesTheValue) {
    Prefs::openInMemory();
    Prefs::setInt("k", 3);
    Prefs::setString("k", "text");
    // One key has one value, so the old int must not stay readable beside the new string.
    EXPECT_EQ(Prefs::getInt("k", -1), -1);
    EXPECT_EQ(Prefs::getString("k"), "text");
}

TEST_F(PrefsTest, ValuesAndAwkwardKeysSurviveSaveAndReopen) {
    // Pasted into an SQL text, this key would end the string literal and run a statement of its
    // own; it only works as a bound parameter or with its quotes escaped.
    const std::string quoteKey = "it's \"quoted\"'); DROP TABLE prefs; --";
    const std::string unicodeKey = "Spieler \xc3\xbc\xe2\x82\xac \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xae";
    // The length is given because the constructor would otherwise stop at the zero byte and make
    // the key "a".
    const std::string nulKey = std::string("a\0b", 3);
    Prefs::open(dir());
    EXPECT_TRUE(Prefs::isPersistent());
    Prefs::setInt(quoteKey, std::numeric_limits<int32_t>::min());
    Prefs::setString(unicodeKey, "\xe2\x9c\x93 ok \"'\n");
    Prefs::setString(nulKey, std::string("x\0y", 3));
    Prefs::setString("", "empty key");
    Prefs::setFloat("tenth", 0.1f);
    Prefs::setFloat("inf", -std::numeric_limits<float>::infinity());
    // SQLite stores a NaN bound as a double as NULL, so this value cannot come back from a plain
    // double binding.
    Prefs::setFloat("nan", std::numeric_limits<float>::quiet_NaN());
    Prefs::setInt("max", std::numeric_limits<int32_t>::max());
    ASSERT_TRUE(Prefs::save());
    EXPECT_EQ(Prefs::pendingChanges(), 0);

    reopen();
    EXPECT_EQ(Prefs::getInt(quoteKey), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(Prefs::getString(unicodeKey), "\xe2\x9c\x93 ok \"'\n");
    EXPECT_EQ(Prefs::getString(nulKey), std::string("x\0y", 3));
    // A key cut at its zero byte on the way to the file would turn up here as "a".
    EXPECT_FALSE(Prefs::hasKey("a"));
    EXPECT_EQ(Prefs::getString(""), "empty key");
    // Exact comparison is right: widening a float to a double and narrowing it again changes
    // nothing, so a difference would mean the value was rounded on its way through the file.
    EXPECT_EQ(Prefs::getFloat("tenth"), 0.1f);
    EXPECT_EQ(Prefs::getFloat("inf"), -std::numeric_limits<float>::infinity());
    // NaN is unequal to itself, hence isnan; the default of 1.0f makes a lost key fail the check.
    EXPECT_TRUE(std::isnan(Prefs::getFloat("nan", 1.0f)));
    EXPECT_EQ(Prefs::getInt("max"), std::numeric_limits<int32_t>::max());
}

TEST_F(PrefsTest, UnsavedWritesAreLostWhenTheProcessDies) {
    Prefs::open(dir());
    Prefs::setInt("Coins", 100);
    Prefs::setInt("XP", 5);
    ASSERT_TRUE(Prefs::save());
    Prefs::setInt("Coins", 250);  // not saved
    Prefs::setInt("Diamonds", 3);
    Prefs::deleteKey("XP");
    EXPECT_EQ(Prefs::getInt("Coins"), 250);  // reads see unsaved writes at once
    // Three different keys wait: Coins changed, Diamonds added and XP deleted. A deletion counts
    // like a write.
    EXPECT_EQ(Prefs::pendingChanges(), 3);

    reopen();  // close() drops what was not saved, like a kill
    EXPECT_EQ(Prefs::getInt("Coins"), 100);
    EXPECT_FALSE(Prefs::hasKey("Diamonds"));
    EXPECT_EQ(Prefs::getInt("XP"), 5);
}

TEST_F(PrefsTest, DeletionsReachTheFile) {
    Prefs::open(dir());
    Prefs::setInt("a", 1);
    Prefs::setInt("b", 2);
    Prefs::setInt("c", 3);
    ASSERT_TRUE(Prefs::save());
    Prefs::deleteKey("a");
    Prefs::deleteKey("missing");  // nothing to delete, nothing pending
    EXPECT_EQ(Prefs::pendingChanges(), 1);
    ASSERT_TRUE(Prefs::save());
    reopen();
    EXPECT_FALSE(Prefs::hasKey("a"));
    EXPECT_TRUE(Prefs::hasKey("b"));

    // Delete-all, then new writes: only the new writes remain.
    Prefs::deleteAll();
    EXPECT_FALSE(Prefs::hasKey("b"));
    // Set after the delete-all and saved with it, so the clearing has to take effect before this
    // write; the other way round "d" would be lost.
    Prefs::setInt("d", 4);
    ASSERT_TRUE(Prefs::save());
    reopen();
    EXPECT_FALSE(Prefs::hasKey("b"));
    EXPECT_FALSE(Prefs::hasKey("c"));
    EXPECT_EQ(Prefs::getInt("d"), 4);

    // Delete then set again before a save keeps the new value.
    Prefs::deleteKey("d");
    // The later call on the same key wins: the set has to cancel the pending deletion, not just
    // stand beside it.
    Prefs::setInt("d", 5);
    ASSERT_TRUE(Prefs::save());
    reopen();
    EXPECT_EQ(Prefs::getInt("d"), 5);
}

TEST_F(PrefsTest, DamagedFileIsMovedAsideAndAnEmptyStoreIsUsed) {
    struct Row {
        const char* name;
        // The lambdas below capture nothing, so they convert to plain function pointers.
        void (*damage)(const fs::path&);
    };
    // Three depths of damage: no database header at all; a valid header whose first page is cut
    // off, at 1000 bytes; and an intact first page with junk behind it.
    const Row rows[] = {
        {"garbage", [](const fs::path& f) { std::ofstream(f, std::ios::binary) << "this is not a database at all"; }},
        {"truncated", [](const fs::path& f) { fs::resize_file(f, 1000); }},
        {"overwritten pages",
         [](const fs::path& f) {
             // Opening for reading and writing keeps the content; an output-only stream would
             // empty the file first.
             std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
             // With 4096-byte pages this is byte 4104, and 3000 bytes of junk end at 7103, inside
             // the second page. The header and the schema in the first page stay valid, so the
             // damage shows only when the table itself is looked at.
             io.seekp(4096 + 8);  // inside the first table page
             std::string junk(3000, '\xA5');
             io.write(junk.data(), static_cast<std::streamsize>(junk.size()));
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Nothing recreates the folder here, so open() has to make it.
        fs::remove_all(dir_);
        Prefs::open(dir());
        // 200 values of 40 bytes come to 8000 bytes, more than one 4096-byte page, so the table
        // has pages beyond the first for the damage to hit.
        for (int i = 0; i < 200; ++i) Prefs::setString("key" + std::to_string(i), std::string(40, 'v'));
        ASSERT_TRUE(Prefs::save());
        // Closing first folds the write-ahead log into the main file, so the damage hits the whole
        // store and no log is left to hide it.
        Prefs::close();
        row.damage(file());
        std::uintmax_t damagedSize = fs::file_size(file());

        Prefs::open(dir());
        EXPECT_FALSE(Prefs::hasKey("key0"));
        EXPECT_TRUE(Prefs::isPersistent());
        auto aside = damagedFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(fs::file_size(aside[0]), damagedSize);  // kept as it was

        // The fresh store works.
        Prefs::setInt("fresh", 1);
        ASSERT_TRUE(Prefs::save());
        reopen();
        EXPECT_EQ(Prefs::getInt("fresh"), 1);
        // Closed before the next row deletes the folder under it.
        Prefs::close();
    }
}

TEST_F(PrefsTest, AFolderInTheStoresPlaceIsMovedAside) {
    // Makes both levels, so a folder with content stands where the database file belongs; "inner"
    // later shows that the content moved along.
    fs::create_directories(file() / "inner");
    LogCapture log;
    Prefs::open(dir());
    EXPECT_TRUE(Prefs::isPersistent());
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    ASSERT_EQ(damagedFiles().size(), 1u);
    EXPECT_TRUE(fs::is_directory(damagedFiles()[0] / "inner"));
}

TEST_F(PrefsTest, UnwritableFolderKeepsValuesInMemoryAndSavesFail) {
    // A path below a plain file cannot be created by any user, root included, so the test does not
    // depend on permission bits.
    std::ofstream(dir_ / "plain-file") << "x";
    LogCapture log;
    // Taken beforehand so that only the errors this test adds are compared.
    const int errorsBefore = engineErrorCount();
    Prefs::open((dir_ / "plain-file" / "data").string());  // a folder that cannot exist
    EXPECT_FALSE(Prefs::isPersistent());
    EXPECT_TRUE(log.contains("preferences are kept in memory only"));
    EXPECT_TRUE(Prefs::save()) << "nothing to save is no failure";
    Prefs::setInt("k", 4);
    EXPECT_FALSE(Prefs::save()) << "the value never reaches a file";
    EXPECT_FALSE(Prefs::save());
    EXPECT_EQ(engineErrorCount(), errorsBefore + 1) << "one engine error for a run of failed saves";
    EXPECT_EQ(Prefs::getInt("k"), 4);
    // Two failed saves leave the one change waiting; neither drops it nor counts it twice.
    EXPECT_EQ(Prefs::pendingChanges(), 1);
}

// Databases that are not a store of ours: moved aside byte for byte, never written into.
TEST_F(PrefsTest, ForeignDatabaseIsMovedAsideUnchangedAndAFreshStoreIsMade) {
    struct Row {
        const char* name;
        const char* sql;
    };
    // Each row is foreign for a different reason. The third has the right table and version number
    // and is turned away only for the table beside it. The fourth keeps its write-ahead mode in
    // the header after closing, so even looking into it can create side files or change it.
    const Row rows[] = {
        {"another program's database", "CREATE TABLE scores (player TEXT, points INTEGER); INSERT INTO scores VALUES ('a', 3);"
                                        "PRAGMA user_version = 7;"},
        {"a prefs table of another shape", "CREATE TABLE prefs (name TEXT, data BLOB); INSERT INTO prefs VALUES ('Coins', x'00');"},
        {"our table beside other tables",
         "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);"
         "INSERT INTO prefs VALUES ('Coins', 1, 5); CREATE TABLE extra (x); PRAGMA user_version = 1;"},
        {"a write-ahead log database", "PRAGMA journal_mode = WAL; CREATE TABLE notes (t TEXT); INSERT INTO notes VALUES ('x');"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, row.sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        // The close is checked because it folds any write-ahead log into the main file; the bytes
        // read next are then the whole database.
        ASSERT_EQ(sqlite3_close(db), SQLITE_OK);
        std::ifstream in(file(), std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

        // Made anew for each row, so the count of one error is per row.
        LogCapture log;
        Prefs::open(dir());
        EXPECT_EQ(log.count(LogLevel::Error), 1);
        EXPECT_TRUE(log.contains("is not a preference store of this game"));
        EXPECT_FALSE(Prefs::hasKey("Coins"));
        EXPECT_TRUE(Prefs::isPersistent());
        std::vector<fs::path> aside;
        // Side files may be moved along with the database; leaving out -wal and -shm makes one
        // moved store count as one.
        for (const auto& e : fs::directory_iterator(dir_))
            if (const std::string name = e.path().filename().string();
                name.starts_with("prefs.sqlite3.foreign-") && !name.ends_with("-wal") && !name.ends_with("-shm"))
                aside.push_back(e.path());
        ASSERT_EQ(aside.size(), 1u);
        std::ifstream kept(aside[0], std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()), before);

        Prefs::setInt("fresh", 2);
        ASSERT_TRUE(Prefs::save());
        reopen();
        EXPECT_EQ(Prefs::getInt("fresh"), 2);
        Prefs::close();
    }
}

// Neither damaged nor foreign: the test demands no move, no error and not a byte changed, only a
// warning at open and another at quit.
TEST_F(PrefsTest, NewerStoreIsLeftUntouchedAndTheRunKeepsMemoryOnly) {
    Prefs::open(dir());
    Prefs::setInt("Coins", 500);
    ASSERT_TRUE(Prefs::save());
    Prefs::close();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
    // The extra column also changes the table's shape, so the version has to be judged before the
    // shape, or the store would be taken for a foreign one.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 2; ALTER TABLE prefs ADD COLUMN since INTEGER;", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    std::ifstream in(file(), std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    LogCapture log;
    const int errorsBefore = engineErrorCount();
    Prefs::open(dir());
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.contains("newer version of the game (schema version 2"));
    EXPECT_FALSE(Prefs::isPersistent());
    // The stored 500 is not shown: a newer store is not read, just as it is not written.
    EXPECT_EQ(Prefs::getInt("Coins", -1), -1);
    Prefs::setInt("Coins", 1);
    EXPECT_FALSE(Prefs::save());
    // save() answers false for the same state, yet the quit succeeds: keeping off a newer store is
    // no failure of the run.
    EXPECT_TRUE(Prefs::saveAtQuit());
    // One warning from open() and one from saveAtQuit(); the save() in between added none.
    EXPECT_EQ(log.count(LogLevel::Warning), 2);
    EXPECT_TRUE(log.contains("the preferences of this run are not kept"));
    EXPECT_EQ(log.count(LogLevel::Error), 0);
    EXPECT_EQ(engineErrorCount(), errorsBefore);
    Prefs::close();

    std::ifstream after(file(), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()), before);
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++entries;
    EXPECT_EQ(entries, 1u) << "nothing moved aside, no journal left";
}

TEST_F(PrefsTest, SaveIntoAnImmutableFolderFailsAndTheChangesWaitForTheNextSave) {
    Prefs::open(dir());
    Prefs::setInt("Coins", 10);
    ASSERT_TRUE(Prefs::save());
    // The folder, the store and its write-ahead log (not the shared-memory index, which SQLite
    // maps into memory: a write to it would be a bus error, not a failed call).
    std::vector<std::string> locked = {dir()};
    // The list is made before the first flag is set and taken from the folder as it is while the
    // store is open, so it includes the log.
    for (const auto& e : fs::directory_iterator(dir_))
        if (!e.path().string().ends_with("-shm")) locked.push_back(e.path().string());
    // The folder doubles as the probe: if its flag cannot be set, the test ends here with nothing
    // locked and TearDown can delete everything.
    if (!test::setImmutable(dir(), true)) GTEST_SKIP() << "the immutable flag cannot be set here";
    for (const std::string& p : locked) test::setImmutable(p, true);

    LogCapture log;
    const int errorsBefore = engineErrorCount();
    Prefs::setInt("Coins", 20);
    // From here until the flags are cleared the checks are EXPECT and not ASSERT: an early return
    // would leave the files immutable and TearDown unable to remove them.
    EXPECT_FALSE(Prefs::save());
    EXPECT_FALSE(Prefs::save());
    EXPECT_EQ(engineErrorCount(), errorsBefore + 1);
    EXPECT_TRUE(log.contains("Prefs: save failed"));
    EXPECT_EQ(Prefs::pendingChanges(), 1);
    for (const std::string& p : locked) test::setImmutable(p, false);

    // No new set is needed: the 20 from the failed saves is still pending and is written now.
    EXPECT_TRUE(Prefs::save());
    reopen();
    EXPECT_EQ(Prefs::getInt("Coins"), 20);
}

TEST_F(PrefsTest, FailedSaveKeepsChangesPending) {
    Prefs::open(dir());
    Prefs::setInt("kept", 1);
    ASSERT_TRUE(Prefs::save());
    Prefs::setInt("kept", 2);
    Prefs::deleteAll();
    Prefs::setInt("new", 3);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
    // A second connection holds the write lock, so the save cannot get its transaction; this
    // failure needs no change to the file or folder.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(Prefs::save());
    // One for the deletion and one for "new"; the earlier set of "kept" was overtaken by the
    // delete-all and leaves no entry of its own.
    EXPECT_EQ(Prefs::pendingChanges(), 2);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_TRUE(Prefs::save());
    reopen();
    EXPECT_FALSE(Prefs::hasKey("kept"));
    EXPECT_EQ(Prefs::getInt("new"), 3);
}

TEST_F(PrefsTest, StoreLockedByAnotherProcessIsLeftAlone) {
    Prefs::open(dir());
    Prefs::setInt("Coins", 7);
    ASSERT_TRUE(Prefs::save());
    Prefs::close();

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
    // A closed store is in rollback-journal mode, where an exclusive transaction shuts out readers
    // too, so open() cannot even look at the content.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    Prefs::open(dir());
    EXPECT_FALSE(Prefs::isPersistent());  // busy is not damage: memory only, nothing moved
    EXPECT_TRUE(damagedFiles().empty());
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    reopen();
    EXPECT_TRUE(Prefs::isPersistent());
    EXPECT_EQ(Prefs::getInt("Coins"), 7);
}

TEST_F(PrefsTest, UsableBeforeOpenAndInMemory) {
    Prefs::setInt("early", 1);
    EXPECT_EQ(Prefs::getInt("early"), 1);
    // With no file asked for, a save of pending changes succeeds, unlike in the memory fallback
    // after a failed open.
    EXPECT_TRUE(Prefs::save());
    Prefs::openInMemory();
    EXPECT_FALSE(Prefs::hasKey("early"));
    EXPECT_FALSE(Prefs::isPersistent());
}

// Saves commit through a write-ahead log: a process killed at any moment keeps every save that
// returned, the store stays intact, and its file can be read by any SQLite client.
TEST_F(PrefsTest, AKilledProcessKeepsEverySaveThatReturnedAndTheStoreStaysIntact) {
    test::Lcg lcg{7};
    // The counter value the next child starts with, one past what the file holds.
    int next = 1;
    for (int kill = 0; kill < 20; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        // Carries the number of each save that returned. Bytes already in a pipe outlive the
        // process that wrote them, so the parent can read them after the kill.
        int acks[2];
        ASSERT_EQ(pipe(acks), 0);
        // The store is closed in the parent at this point, in every round, so no SQLite connection
        // is carried across the fork, which SQLite does not allow.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(acks[0]);
            Prefs::open(dir());
            // Ends only by the kill or by _exit. Each save holds the counter and one of 40 texts:
            // i = 345 writes "text25" with 45 characters.
            for (int i = next;; ++i) {
                Prefs::setInt("counter", i);
                Prefs::setString("text" + std::to_string(i % 40), std::string(static_cast<size_t>(i % 300), 'x'));
                // The number is sent only after save() returned true, so it vouches for a finished
                // commit. _exit ends the child without running the test framework's shutdown, and
                // the parent then sees a normal exit where it demands a signal.
                if (Prefs::save() && write(acks[1], &i, sizeof i) != sizeof i) _exit(3);
            }
        }
        // While the parent held its own copy of the write end, the read loop below would not see
        // the end of the pipe and would wait for ever.
        close(acks[1]);
        // 10 to 80 milliseconds, so that the kills land at different points of opening and saving.
        usleep(static_cast<useconds_t>(lcg.range(10000.0f, 80000.0f)));
        ::kill(child, SIGKILL);
        int status = 0;
        // After this the child is gone and its file locks are released.
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        int acked = 0, value = 0;
        while (read(acks[0], &value, sizeof value) == sizeof value) acked = value;
        close(acks[0]);

        // A plain client reads the store the killed process left, log included.
        sqlite3* db = nullptr;
        // Without the create flag a lost file makes this fail instead of giving a new, empty
        // database that would pass the check. Write access lets SQLite recover the log.
        ASSERT_EQ(sqlite3_open_v2(file().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        sqlite3_stmt* q = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &q, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)), "ok");
        // A statement left open would make sqlite3_close refuse and keep the connection.
        sqlite3_finalize(q);
        sqlite3_close(db);

        Prefs::open(dir());
        EXPECT_TRUE(Prefs::isPersistent());
        EXPECT_TRUE(damagedFiles().empty());
        const int stored = Prefs::getInt("counter", 0);
        // A child killed before its first answer leaves acked at 0, and then the earlier rounds
        // set the floor. With next = 51 and acked = 57 the floor is 57, and the file may hold 57
        // or 58: the kill can fall between the commit of 58 and its message.
        const int saved = std::max(acked, next - 1);  // the last save known to have returned
        EXPECT_GE(stored, saved);                      // nothing that was saved is lost
        EXPECT_LE(stored, saved + 1);                  // at most the save the kill interrupted
        if (acked > 0) {
            // Holds even if one more save got in, because the following number writes a different
            // text key: 57 goes to "text17" and 58 to "text18".
            EXPECT_EQ(Prefs::getString("text" + std::to_string(acked % 40)).size(), static_cast<size_t>(acked % 300));
        }
        Prefs::close();
        next = stored + 1;
    }
    // Starting from 1, this takes at least 20 stored saves, so the loop cannot pass with children
    // that saved nothing.
    EXPECT_GT(next, 20);  // the children did save
}

TEST_F(PrefsTest, AClosedStoreIsOneRollbackJournalFile) {
    Prefs::open(dir());
    Prefs::setInt("Coins", 12);
    ASSERT_TRUE(Prefs::save());
    EXPECT_TRUE(fs::exists(dir_ / "prefs.sqlite3-wal"));  // commits go to the log while open
    Prefs::close();
    EXPECT_FALSE(fs::exists(dir_ / "prefs.sqlite3-wal"));
    EXPECT_FALSE(fs::exists(dir_ / "prefs.sqlite3-shm"));
    std::ifstream in(file(), std::ios::binary);
    // Twenty bytes reach just far enough for the name at the start and the two version bytes at 18
    // and 19.
    char header[20] = {};
    in.read(header, sizeof header);
    EXPECT_EQ(std::string(header, 15), "SQLite format 3");
    EXPECT_EQ(header[18], 1);  // file format versions: 1 = rollback journal, 2 = write-ahead log
    EXPECT_EQ(header[19], 1);
    reopen();
    EXPECT_EQ(Prefs::getInt("Coins"), 12);
}

}  // namespace
}  // namespace engine
