#pragma once
// The per-user key-value preference store: ints, floats and strings by text key.
//
// Reads and writes touch an in-memory map only; setters mark keys dirty and save() writes the
// dirty keys and deletions in one transaction to <data>/prefs.sqlite3. Anything not saved is lost
// when the process dies. A key holds one typed value: reading it as another type gives the default.
// Engine objects are main-thread only; the store is additionally guarded by a lock.
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class Prefs {
public:
    // Opening and closing. Using the store before open() gives an empty in-memory store.
    // open() checks the file before it writes anything:
    // - damaged or unreadable: moved aside (name plus ".damaged-<UTC time>"), an empty store is
    //   made, one error line;
    // - not ours (no prefs table, a prefs table of another shape, other tables): moved aside as it
    //   is (".foreign-<UTC time>"), never written into, an empty store is made, one error line;
    // - written by a newer build (a higher schema version): left untouched; this run keeps its
    //   preferences in memory only, with a warning now and at quit (saveAtQuit);
    // - a file or folder that cannot be written: memory only, one error line, and every save with
    //   changes fails (see save()).
    // Nothing here throws.
    static void open(const std::string& dataDir);
    static void openInMemory();
    // Drops unsaved changes (as a kill would) and closes the file.
    static void close();
    // True when changes can reach a file (false for the in-memory store, the fallback and a
    // newer store).
    static bool isPersistent();

    // Typed reads: the default when the key is missing or holds another type.
    static int32_t getInt(std::string_view key, int32_t def = 0);
    static float getFloat(std::string_view key, float def = 0.0f);
    static std::string getString(std::string_view key, std::string_view def = {});
    static bool hasKey(std::string_view key);

    // Writes, kept in memory until save().
    static void setInt(std::string_view key, int32_t value);
    static void setFloat(std::string_view key, float value);
    static void setString(std::string_view key, std::string_view value);
    static void deleteKey(std::string_view key);
    static void deleteAll();

    // Writes dirty keys and deletions in one transaction. False when they did not reach the file:
    // the changes stay dirty for the next save, and the first failure in a row is an engine error
    // (the run ends with status 1). A store left alone because it is newer answers false quietly.
    static bool save();
    // The save at quit: as save(), and for a newer store the warning that this run's changes
    // are not kept.
    static bool saveAtQuit();
    // Number of keys (and deletions) waiting for save().
    static int pendingChanges();

    // Back to the state of a fresh process: closed, empty, in memory. For test isolation.
    static void resetForTests();
};

}  // namespace engine
