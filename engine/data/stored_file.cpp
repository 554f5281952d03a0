/*
 * Reads and writes files of saved state so that a crash, a full disk or a damaged file costs as
 * little as possible. The free functions do the file work: bounded reads with a status,
 * replacement through a temporary file, moving a bad file aside, and JSON records kept one per
 * line. StoredJsonFile joins them: load() reads, parses, hands the root to a callback and moves a
 * bad file out of the way, while save() replaces the file as a whole. Failures come back as a
 * status, a bool or a reason text, and StoredJsonFile also reports them to its log sink.
 */
#include "engine/data/stored_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/data/data_log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

std::string errnoText(int code) { return std::strerror(code); }

// Writes all of `bytes`, retrying short writes and interrupted calls.
bool writeAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // May accept fewer bytes than asked for, so the pointer and the rest move on by what was
        // taken. On false, errno still holds the reason for the caller.
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// A rename is a change to the folder, so the folder needs its own fsync for the new name to
// survive a power cut. Failures are ignored, as the file is already in place.
void syncFolder(const fs::path& folder) {
    // A bare file name has an empty parent path, which means the current folder.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

StoredLogSink engineLogSink() {
    return [](LogLevel level, const std::string& line) {
        switch (level) {
            case LogLevel::Info: data_detail::info(line); break;
            case LogLevel::Warning: data_detail::warning(line); break;
            case LogLevel::Error: data_detail::error(line); break;
        }
    };
}

StoredFileText readStoredFile(const std::string& path, std::size_t maxBytes) {
    StoredFileText out;
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) {
        // ENOTDIR means a parent of the path is a plain file, so the file cannot exist either.
        // Both cases return without a reason text: absence is not an error.
        if (errno == ENOENT || errno == ENOTDIR) return out;
        out.status = StoredFileText::Status::Unreadable;
        out.why = errnoText(errno);
        return out;
    }
    // Checked before opening, because opening a pipe for reading would block until a writer came.
    // stat follows links, so a link to a regular file passes.
    if (!S_ISREG(st.st_mode)) {
        out.status = StoredFileText::Status::NotAFile;
        out.why = S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file";
        return out;
    }
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        out.status = StoredFileText::Status::TooLarge;
        out.why = "larger than " + std::to_string(maxBytes) + " bytes";
        return out;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        out.status = StoredFileText::Status::Unreadable;
        out.why = errnoText(errno);
        return out;
    }
    // Read at most one byte past the limit: the file may grow between stat and read.
    std::string text;
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Status and reason are taken before close, which may change errno.
            out.status = StoredFileText::Status::Unreadable;
            out.why = errnoText(errno);
            ::close(fd);
            return out;
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        // A file of exactly maxBytes is accepted. The check is repeated here because the size from
        // stat may be out of date by now.
        if (text.size() > maxBytes) {
            ::close(fd);
            out.status = StoredFileText::Status::TooLarge;
            out.why = "larger than " + std::to_string(maxBytes) + " bytes";
            return out;
        }
    }
    ::close(fd);
    out.status = StoredFileText::Status::Ok;
    // Set only on success, so a failed read does not hand out part of a file.
    out.text = std::move(text);
    return out;
}

// The order is write, fsync, close, rename. Readers see either the old file or the whole new one,
// and a failure at any step up to the rename leaves the old one in place. The reason is optional:
// why may be null.
bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* why) {
    auto fail = [&](const std::string& what) {
        if (why) *why = what;
        return false;
    };
    // A name of this process and call: workers of one process may write the same file.
    static std::atomic<std::uint64_t> serial{0};
    // For process 4242 the first name is "<path>.tmp.4242.0". It lies beside the target because
    // rename replaces a file in one step only within one file system. Relaxed order is enough, as
    // the counter only has to give different numbers.
    const std::string temp = path + ".tmp." + std::to_string(::getpid()) + "." +
                             std::to_string(serial.fetch_add(1, std::memory_order_relaxed));
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail(errnoText(errno));
    bool ok = writeAll(fd, bytes);
    int code = ok ? 0 : errno;
    // Without this, a power cut after the rename could leave the final name on a file whose data
    // had not reached the disk.
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        code = errno;
    }
    // Closed after a failed write too, but the first error is the one kept.
    if (::close(fd) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        code = errno;
    }
    // The error code was saved earlier because unlink may overwrite errno.
    if (!ok) {
        ::unlink(temp.c_str());
        return fail(errnoText(code));
    }
    syncFolder(fs::path(path).parent_path());
    return true;
}

// The form is YYYYMMDD-HHMMSS, 15 characters, which sorts by time and has no colons or blanks to
// trouble a file name.
std::string utcFileStamp() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &parts);
    return buf;
}

// Renames within the same folder, so nothing is copied and a folder can be moved as well as a
// file. Returns the name used, or nothing with the reason in why.
std::optional<std::string> moveAside(const std::string& path, std::string_view label, std::string* why) {
    const std::string base = path + "." + std::string(label) + "-" + utcFileStamp();
    std::string target = base;
    struct stat st{};
    // rename would silently replace a file already there, and two moves within a second get the
    // same stamp, so the second becomes "-2", then "-3", up to "-1000". lstat makes a dangling
    // link count as taken.
    for (int n = 2; ::lstat(target.c_str(), &st) == 0; ++n) {
        if (n > 1000) {
            if (why) *why = "too many damaged copies";
            return std::nullopt;
        }
        target = base + "-" + std::to_string(n);
    }
    if (::rename(path.c_str(), target.c_str()) != 0) {
        if (why) *why = errnoText(errno);
        return std::nullopt;
    }
    return target;
}

bool appendJsonLine(const std::string& path, std::string_view line) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::string text;
    text.reserve(line.size() + 2);
    struct stat st{};
    // An append cut short earlier leaves no newline at the end. Starting on a fresh line keeps
    // that damage to the one old record instead of spoiling the new one too.
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        // The read needs its own descriptor: this one is write-only.
        const int rd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        // Stays a newline if the last byte cannot be read, and then no extra one is added.
        char last = '\n';
        if (rd >= 0) {
            if (::pread(rd, &last, 1, st.st_size - 1) != 1) last = '\n';
            ::close(rd);
        }
        if (last != '\n') text.push_back('\n');
    }
    text.append(line);
    text.push_back('\n');
    // One write, so the text and its newline are never apart unless the write itself is cut.
    const bool ok = writeAll(fd, text);
    // close stands first so that it runs even when the write failed.
    return ::close(fd) == 0 && ok;
}

JsonLines readJsonLines(const std::string& path, std::size_t maxLineBytes) {
    JsonLines out;
    // The file as a whole has no size limit; the limit applies to each line.
    StoredFileText file = readStoredFile(path, SIZE_MAX);
    if (file.status != StoredFileText::Status::Ok) return out;
    const std::string& text = file.text;
    // A last line without its newline is flagged but still parsed below: it may be complete apart
    // from the newline.
    out.endsCut = !text.empty() && text.back() != '\n';
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + start, end - start);
        // For "a\nb" the second line ends at 3, the size of the text, and start becomes 4, which
        // ends the loop.
        start = end + 1;
        if (line.empty()) continue;
        StoredDocument doc = StoredDocument::parse(line, StoredJsonLimits{maxLineBytes, 256});
        // A refused line is counted and skipped, and the lines after it are still read.
        if (doc.findings().refused()) ++out.damaged;
        else out.records.push_back(doc.value());
    }
    return out;
}

// An empty folder gives an empty path, which means no file: load() then succeeds without reading
// and save() returns false. path_ is built from the members, as the parameters have been moved
// from, so folder_ and fileName_ must be declared before it.
StoredJsonFile::StoredJsonFile(std::string folder, std::string fileName, StoredLogSink log, StoredJsonLimits limits)
    : folder_(std::move(folder)), fileName_(std::move(fileName)),
      path_(folder_.empty() ? std::string() : (fs::path(folder_) / fileName_).string()), log_(std::move(log)),
      limits_(limits) {}

bool StoredJsonFile::load(const std::function<void(const StoredValue&)>& read) {
    lastLoadReset_ = false;
    if (path_.empty()) return true;
    StoredFileText file = readStoredFile(path_, limits_.maxBytes);
    if (file.status == StoredFileText::Status::Absent) return true;
    // A file that could not be read becomes a refused document with the reason, so both kinds of
    // trouble take the same way below.
    StoredDocument doc = file.status == StoredFileText::Status::Ok ? StoredDocument::parse(file.text, limits_)
                                                                  : StoredDocument::refusedWith(file.why);
    // The findings are judged after the callback, so whatever is recorded while it reads counts
    // too.
    if (!doc.findings().refused() && read) read(doc.root());
    const StoredFindings& found = doc.findings();
    if (found.bad()) {
        std::string why;
        // Moved out of the way so that the next save() does not replace the only copy of the
        // damaged data.
        std::optional<std::string> aside = moveAside(path_, "damaged", &why);
        std::string line = path_ + ": " + found.problem();
        if (aside) line += "; moved aside as " + fs::path(*aside).filename().string() + ", defaults used";
        else line += "; it could not be moved aside (" + why + ") and is ignored, defaults used";
        if (log_) log_(LogLevel::Error, line);
        return false;
    }
    lastLoadReset_ = found.reset > 0;
    // Only the first reset is spelled out: three resets give its text and "(and 2 more)".
    if (found.reset > 0 && log_) {
        log_(LogLevel::Warning, path_ + ": " + found.firstReset +
                                    (found.reset > 1 ? " (and " + std::to_string(found.reset - 1) + " more)" : "") +
                                    "; the default is used there, the rest is kept");
    }
    return true;
}

bool StoredJsonFile::save(std::string_view text) {
    if (path_.empty()) return false;
    std::error_code ec;
    // The error is dropped on purpose: if the folder is not there, the write below fails and gives
    // the reason.
    fs::create_directories(folder_, ec);
    std::string why;
    if (writeFileAtomically(path_, text, &why)) {
        reportedWriteFailure_ = false;
        return true;
    }
    // One log line per run of failures; a save that succeeds clears the flag, so a later failure
    // is reported again.
    if (!reportedWriteFailure_) {
        reportedWriteFailure_ = true;
        if (log_) log_(LogLevel::Error, "cannot write " + path_ + " (" + why + "); its state stays in memory this session");
    }
    return false;
}

}  // namespace engine
