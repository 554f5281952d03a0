/*
 * Builds a data asset's path from folder and name, reads and parses the file, and turns each
 * failure into an engine error naming that file; the Store template in the header calls in here.
 */
#include "engine/data/assets.h"

namespace engine::asset_detail {

void reportBadAsset(std::string_view folder, std::string_view name, std::string_view why) {
    Content::reportEngineError("data asset '" + std::string(name) + "' in " + std::string(folder) + "/" +
                               std::string(name) + ".json: " + std::string(why));
}

void reportAssetErrors(std::string_view folder, std::string_view name, const StoredDocument& doc) {
    for (const std::string& error : doc.errors()) reportBadAsset(folder, name, error);
}

// The check keeps the folder pointer, not a copy of the text, so it must outlive the check;
// ENGINE_ASSET passes a string literal.
void addFolderCheck(const char* folder, void (*loadName)(std::string_view name)) {
    Content::addCheck([folder, loadName] {
        for (const std::string& name : Content::list(folder, ".json")) loadName(name);
    });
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
    // Only a refused document stops the load here; wrong fields are reported later, once
    // Store::load has read them.
    const StoredDocument doc = StoredDocument::content(*text);
    if (doc.findings().refused()) {
        reportBadAsset(folder, name, doc.findings().refusal);
        return std::nullopt;
    }
    return doc.value();
}

}  // namespace engine::asset_detail
