#pragma once
// The content folder: its root, text resources and whole files by relative path.
//
// Names that reach the file system (asset, resource and handle names, often written in data
// files) must be plain relative names: no "..", no absolute paths, no backslashes.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Content {
public:
    // The root folder (the runner passes --content). Changing it drops loaded content. Until set:
    // $SHOOTER_SOURCE_DIR/content when that variable exists, else "content".
    static void setRoot(const std::string& dir);
    static const std::string& root();

    // Text resource `resources/<name>` (tried as is, then with ".json" and ".txt"). Missing:
    // none and a warning line.
    static std::optional<std::string> text(std::string_view name);
    // A file by path relative to the root; none when missing or the path is not a plain name.
    static std::optional<std::string> readFile(std::string_view relativePath);
    static bool exists(std::string_view relativePath);
    // A non-empty relative path of plain components ("a", "ui/icons").
    static bool isSafeName(std::string_view name);
    // A data asset's name as a person types it: letters, digits, '_' and '-' (at most 255).
    static bool isAssetName(std::string_view name);
    // The names of the regular files directly in `folder` (relative to the root) that end in
    // `extension`, without it, sorted; empty when the folder is missing.
    static std::vector<std::string> list(std::string_view folder, std::string_view extension);

    // Drops every loaded data asset and named handle; they load again on next use. Called by the
    // engine reset, so tests see content as a fresh process does.
    static void reset();

    // Checks of the whole content (every data asset of a registered type, the configuration
    // files), registered by the code that reads them. The app runs them at start, before the first
    // scene: each problem is an engine error naming its file and field.
    static void addCheck(std::function<void()> check);
    static void checkAll();

    // Missing named content is an engine error: reported here (default: an engine error line).
    static void setEngineErrorHandler(std::function<void(std::string_view)> handler);
    static void reportEngineError(std::string_view text);
};

namespace content_detail {

// Something holding loaded content that Content::reset() must drop.
class Resettable {
public:
    virtual void resetContent() = 0;

protected:
    Resettable();
    ~Resettable();
    Resettable(const Resettable&) = delete;
    Resettable& operator=(const Resettable&) = delete;
};

}  // namespace content_detail
}  // namespace engine
