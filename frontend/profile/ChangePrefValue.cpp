/*
 * Writes one stored preference according to the kind of its value, adding numbers to what is
 * stored and replacing text, and saves the store after each write.
 */
#include "frontend/profile/ChangePrefValue.h"

#include "engine/core/log.h"
#include "engine/data/prefs.h"
#include "frontend/profile/StoredInt.h"

namespace pref_change_detail {

void addWhole(std::string_view key, long long value) {
    AddToStoredInt(key, value);
    engine::logError("Pref Value Added");
    engine::Prefs::save();
}

void addFloat(std::string_view key, double value) {
    // A missing key counts as 0, so the first add stores `value` itself, narrowed to float.
    engine::Prefs::setFloat(key, static_cast<float>(engine::Prefs::getFloat(key, 0.0f) + value));
    engine::Prefs::save();
}

void replaceText(std::string_view key, std::string_view value) {
    engine::Prefs::setString(key, value);
    engine::Prefs::save();
}

void unsupported(std::string_view key) {
    engine::logError("Pref Value type not supported; nothing written to " + std::string(key));
    engine::Prefs::save();
}

}  // namespace pref_change_detail
