#include "frontend/profile/StoredInt.h"

#include <algorithm>
#include <cstdint>

#include "engine/data/prefs.h"

int SaturatedSum(int value, long long amount) {
    // The amount is bounded first, so the sum itself cannot overflow.
    const long long sum = value + std::clamp<long long>(amount, -2LL * INT32_MAX, 2LL * INT32_MAX);
    return static_cast<int>(std::clamp<long long>(sum, INT32_MIN, INT32_MAX));
}

std::optional<int> StoredInt(std::string_view key) {
    // The typed read answers its default for a missing key and for another type alike; two
    // different defaults tell a stored whole number from both.
    const int asZero = engine::Prefs::getInt(key, 0);
    if (asZero != engine::Prefs::getInt(key, 1)) return std::nullopt;
    return asZero;
}

int AddToStoredInt(std::string_view key, long long amount) {
    const int value = SaturatedSum(engine::Prefs::getInt(key, 0), amount);
    engine::Prefs::setInt(key, value);
    return value;
}
