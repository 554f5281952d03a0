#pragma once
// Files of the user data folder: whole-file reads with a size limit, writes that never destroy the
// previous good file (a temporary file, synced, renamed over it), damaged files moved aside as
// "<name>.damaged-<UTC time>", append-only files of one JSON object a line, and the JSON state file
// built from them. Nothing here throws.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/stored_json.h"

namespace engine {

enum class LogLevel;

// Where the stored-file code writes its lines (the engine log by default; the platform services
// route them through their own sink, which any thread may call).
using StoredLogSink = std::function<void(LogLevel, const std::string&)>;
StoredLogSink engineLogSink();

// The whole file, or why not: absent, not a regular file, larger than `maxBytes`, unreadable.
struct StoredFileText {
    enum class Status { Ok, Absent, NotAFile, TooLarge, Unreadable };
    Status status = Status::Absent;
    std::string text;
    std::string why;  // for the statuses past Absent
};
StoredFileText readStoredFile(const std::string& path, std::size_t maxBytes);

// Writes `bytes` to a temporary file beside `path`, syncs it, renames it over `path` and syncs the
// folder. On any failure the previous file is untouched, the temporary file removed, and `why`
// says what failed.
bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* why = nullptr);

// Renames `path` to "<path>.<label>-<UTC time>" (with "-2", "-3", ... when that name is taken):
// "damaged" for a file that could not be read, "foreign" for one that is not ours. The new path,
// or none when the rename failed (`why` says why).
std::optional<std::string> moveAside(const std::string& path, std::string_view label = "damaged",
                                     std::string* why = nullptr);
// The stamp of that name for this moment, "YYYYMMDD-HHMMSS".
std::string utcFileStamp();

// Append-only files of one JSON object a line. Before appending, a last line cut off by a kill
// is ended with a newline, so two records never share a line.
bool appendJsonLine(const std::string& path, std::string_view line);
struct JsonLines {
    std::vector<JsonValue> records;  // the lines that hold one JSON object, in order
    int damaged = 0;                 // lines that do not (a cut-off line, junk)
    bool endsCut = false;            // the last line has no newline
};
JsonLines readJsonLines(const std::string& path, std::size_t maxLineBytes = 64 * 1024);

// One JSON state file of the data folder.
class StoredJsonFile {
public:
    // An empty folder: nothing is read or written (a service without a data folder).
    StoredJsonFile(std::string folder, std::string fileName, StoredLogSink log = engineLogSink(),
                   StoredJsonLimits limits = {});

    // Reads the file and hands its top-level object to `read`, which takes what it needs with
    // typed reads into values of its own. True when those values are to be used: the file was
    // read (a member that was only out of range was reset, with one warning naming it), or it
    // was absent (`read` is not called). False when the file was refused or held a member of
    // the wrong kind: the caller keeps its defaults, the file is moved aside (or, when that
    // fails, ignored) and one error line names the file and the first bad path.
    bool load(const std::function<void(const StoredValue&)>& read);
    // True when the last load reset a member that was out of range: the owner should save its
    // state soon, so the warning does not come back at every start.
    bool lastLoadReset() const { return lastLoadReset_; }
    // Replaces the file (see writeFileAtomically). False on failure, with one error line the
    // first time in a row.
    bool save(std::string_view text);

    const std::string& path() const { return path_; }

private:
    std::string folder_;
    std::string fileName_;
    std::string path_;
    StoredLogSink log_;
    StoredJsonLimits limits_;
    bool reportedWriteFailure_ = false;
    bool lastLoadReset_ = false;
};

}  // namespace engine
