#pragma once
// Whole numbers kept in the preference store: the wallet, the counters of the profile and the
// achievements add to them here, so a balance or a counter stops at the ends of the 32-bit range
// instead of wrapping to the other sign.
#include <optional>
#include <string_view>

// value + amount, stopped at the ends of the 32-bit range.
int SaturatedSum(int value, long long amount);

// The whole number stored under `key`; none when the key is absent or holds a float or a text.
std::optional<int> StoredInt(std::string_view key);

// key := its stored whole number (0 when absent or of another type) + amount, saturated; returns
// the new value. The change waits for the store's next save, as every write does.
int AddToStoredInt(std::string_view key, long long amount);
