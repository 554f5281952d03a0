/*
 * Reads a JSON list of names when the component starts and hands them out in random order,
 * removing each one it gives. ReadBotNames is static and touches no member, so it works without an
 * instance; LoadNamesFromJSON stores its result, and GetRandomPlayerName then uses up that list.
 */
#include "modes/botmatch/PlayerNamesUtility.h"

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/data/content.h"

ENGINE_METHODS(PlayerNamesUtility, LoadNamesFromJSON)

void PlayerNamesUtility::onStart() { LoadNamesFromJSON(); }

std::optional<std::vector<std::string>> PlayerNamesUtility::ReadBotNames() {
    const std::optional<std::string> text = engine::Content::text("BotNames");
    if (!text) {
        engine::logError("JSON file not found in Resources folder.");
        return std::nullopt;
    }
    engine::JsonResult<engine::JsonValue> doc = engine::JsonValue::parse(*text);
    // A failed parse, a root that is not an object and an absent key all end as null here, so the
    // single check below covers them.
    const engine::JsonValue* list = doc && doc->isObject() ? doc->find("PlayerNamesData") : nullptr;
    if (!list || !list->isArray()) {
        engine::logError("BotNames: not a JSON object with a \"PlayerNamesData\" list of names; no names loaded");
        return std::nullopt;
    }
    std::vector<std::string> names;
    names.reserve(list->size());
    for (const engine::JsonValue& entry : list->items())
        if (const std::string* name = entry.stringPtr()) names.push_back(*name);
    if (names.size() != list->size())
        engine::logError("BotNames: " + std::to_string(list->size() - names.size()) + " entries are not names and are left out");
    return names;
}

void PlayerNamesUtility::LoadNamesFromJSON() {
    std::optional<std::vector<std::string>> names = ReadBotNames();
    if (!names) return;
    namesList = std::move(*names);
    engine::logError("Loaded " + std::to_string(namesList.size()) + " player names.");
}

std::string PlayerNamesUtility::GetRandomPlayerName() {
    if (namesList.empty()) {
        engine::logError("PlayerNamesUtility: every name is drawn; the bot gets none");
        return {};
    }
    // The index relies on the upper bound being excluded: 12 names give 0 to 11.
    const size_t index = static_cast<size_t>(engine::Random::range(0, static_cast<int>(namesList.size())));
    // The name is moved out before the erase, which destroys that element and shifts the later
    // ones down.
    std::string name = std::move(namesList[index]);
    namesList.erase(namesList.begin() + static_cast<std::ptrdiff_t>(index));
    return name;
}
