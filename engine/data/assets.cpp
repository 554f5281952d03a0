#include "engine/data/assets.h"

namespace engine::asset_detail {

void reportBadAsset(std::string_view folder, std::string_view name, std::string_view why) {
    Content::reportEngineError("data asset '" + std::string(name) + "' in " + std::string(folder) + ": " +
                               std::string(why));
}

std::optional<JsonValue> readAssetDocument(std::string_view folder, std::string_view name) {
    if (!Content::isSafeName(name)) {
        reportBadAsset(folder, name, "not a valid asset name");
        return std::nullopt;
    }
    std::string path = std::string(folder) + "/" + std::string(name) + ".json";
    std::optional<std::string> text = Content::readFile(path);
    if (!text) {
        reportBadAsset(folder, name, "missing (" + path + ")");
        return std::nullopt;
    }
    JsonResult<JsonValue> doc = JsonValue::parse(*text);
    if (!doc) {
        reportBadAsset(folder, name,
                       "malformed JSON at byte " + std::to_string(doc.error().offset) + ": " + doc.error().message);
        return std::nullopt;
    }
    if (!doc->isObject()) {
        reportBadAsset(folder, name, "the file does not hold a JSON object");
        return std::nullopt;
    }
    return std::move(*doc);
}

}  // namespace engine::asset_detail
