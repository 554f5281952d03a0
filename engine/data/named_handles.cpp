/*
 * Non-template half of the named registries: reads and checks their JSON list files, and words the
 * errors for bad lists and missing names.
 */
#include "engine/data/named_handles.h"

#include "engine/data/data_log.h"

namespace engine::named_detail {

void reportMissing(std::string_view kind, std::string_view name) {
    Content::reportEngineError("missing " + std::string(kind) + " '" + std::string(name) + "'");
}

void reportBadList(std::string_view kind, std::string_view file, std::string_view why) {
    data_detail::error(std::string(kind) + " list " + std::string(file) + ": " + std::string(why));
}

std::optional<JsonValue> readList(std::string_view kind, std::string_view file) {
    std::optional<std::string> text = Content::readFile(file);
    if (!text) return std::nullopt;
    JsonResult<JsonValue> doc = JsonValue::parse(*text);
    if (!doc) {
        reportBadList(kind, file, "malformed JSON at byte " + std::to_string(doc.error().offset));
        return std::nullopt;
    }
    // The registry pairs keys()[i] with element i, so an array or a bare value must stop here.
    if (!doc->isObject()) {
        reportBadList(kind, file, "expected an object mapping names to items");
        return std::nullopt;
    }
    // `*doc` is an lvalue; without the move the whole parsed tree would be copied.
    return std::move(*doc);
}

}  // namespace engine::named_detail
