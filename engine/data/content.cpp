/*
 * Turns relative names into file reads under one content root, and lets registered holders of
 * loaded content drop it together. Names pass isSafeName() before they are joined to root(), so a
 * refused name never touches the file system. The root, the error handler and the list of
 * resettable objects live in one State, while the start checks have a list of their own. Replacing
 * the root also resets the listed objects.
 */
#include "engine/data/content.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <vector>

#include "engine/data/data_log.h"

namespace engine {
namespace {

struct State {
    std::optional<std::string> root;
    std::function<void(std::string_view)> errorHandler;
    std::vector<content_detail::Resettable*> resettables;
};

// A function-local static is built on first use, so a Resettable constructed during static
// initialization of another source file finds the list ready.
State& state() {
    static State s;
    return s;
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return text;
}

}  // namespace

content_detail::Resettable::Resettable() { state().resettables.push_back(this); }

content_detail::Resettable::~Resettable() { std::erase(state().resettables, this); }

void Content::setRoot(const std::string& dir) {
    // The new root is stored first, so anything resetContent() reads already comes from the new
    // folder.
    state().root = dir;
    reset();
}

const std::string& Content::root() {
    State& s = state();
    if (!s.root) {
        // Worked out once and kept until setRoot() replaces it; an empty variable counts as unset.
        const char* source = std::getenv("SHOOTER_SOURCE_DIR");
        s.root = source && *source ? std::string(source) + "/content" : std::string("content");
    }
    return *s.root;
}

bool Content::isSafeName(std::string_view name) {
    if (name.empty() || name.size() > 255 || name.front() == '/') return false;
    size_t start = 0;
    // The <= gives a trailing slash one more pass: for "a/" start becomes 2, equal to the size,
    // and the empty last part is refused. For "a" start also becomes 2, past the size of 1, and
    // the loop ends.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        for (char c : part)
            if (c == '\0' || c == '\\' || c == ':') return false;
        start = end + 1;
    }
    return true;
}

namespace {
std::vector<std::function<void()>>& startChecks() {
    static std::vector<std::function<void()>> checks;
    return checks;
}
}  // namespace

void Content::addCheck(std::function<void()> check) { startChecks().push_back(std::move(check)); }

void Content::checkAll() {
    for (const std::function<void()>& check : startChecks()) check();
}

bool Content::isAssetName(std::string_view name) {
    if (name.empty() || name.size() > 255) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

std::vector<std::string> Content::list(std::string_view folder, std::string_view extension) {
    std::vector<std::string> names;
    if (!isSafeName(folder)) return names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(std::filesystem::path(root()) / std::string(folder), ec), end;
         !ec && it != end; it.increment(ec)) {
        const std::string file = it->path().filename().string();
        // A file named just like the extension is left out, since its name would be empty;
        // "Rifle.json" with ".json" gives "Rifle".
        if (file.size() > extension.size() && file.ends_with(extension) && it->is_regular_file(ec))
            names.push_back(file.substr(0, file.size() - extension.size()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> Content::readFile(std::string_view relativePath) {
    if (!isSafeName(relativePath)) return std::nullopt;
    return readWholeFile(std::filesystem::path(root()) / std::string(relativePath));
}

bool Content::exists(std::string_view relativePath) {
    std::error_code ec;
    return isSafeName(relativePath) &&
           std::filesystem::is_regular_file(std::filesystem::path(root()) / std::string(relativePath), ec);
}

std::optional<std::string> Content::text(std::string_view name) {
    if (isSafeName(name)) {
        // readFile() applies the 255 limit again to the joined path, and "resources/" takes 10 of
        // it, so a name longer than 245 ends in the warning.
        std::string base = "resources/" + std::string(name);
        for (const char* ext : {"", ".json", ".txt"}) {
            if (auto text = readFile(base + ext)) return text;
        }
    }
    data_detail::warning("text resource '" + std::string(name) + "' not found");
    return std::nullopt;
}

void Content::reset() {
    // resetContent() must not create or destroy a Resettable, because that changes the vector
    // being walked.
    for (content_detail::Resettable* r : state().resettables) r->resetContent();
}

void Content::setEngineErrorHandler(std::function<void(std::string_view)> handler) {
    state().errorHandler = std::move(handler);
}

void Content::reportEngineError(std::string_view text) {
    // A handler set to an empty function is false here, which brings back the default error line.
    if (const auto& handler = state().errorHandler) {
        handler(text);
    } else {
        data_detail::engineError(text);
    }
}

}  // namespace engine
