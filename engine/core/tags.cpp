/*
 * Holds the tag and layer names in two tables created on first use and shared by the whole
 * process. A tag's index is its position in a growing list, while layers are 32 fixed slots that
 * double as bit positions in a mask. Failed lookups give -1 or an empty string.
 */
#include "engine/core/tags.h"

#include <vector>

namespace engine {
namespace {
struct TagTable {
    // The built-in names take indices 0 to 2, so the first tag defined by content gets 3.
    std::vector<std::string> names{"Untagged", "MainCamera", "Player"};
};
TagTable& tags() {
    static TagTable t;
    return t;
}
struct LayerTable {
    std::string names[32];
    // Bit 2 is the "Ignore Raycast" layer, so the initial default mask is ~4 = 0xFFFFFFFB.
    uint32_t excluded = 1u << 2;
    bool excludedSetByContent = false;
    LayerTable() {
        names[0] = "Default";
        names[2] = "Ignore Raycast";
    }
};
LayerTable& layers() {
    static LayerTable t;
    return t;
}
}  // namespace

void Tags::define(std::string_view name) {
    // Defining a known tag again changes nothing, so its index stays stable.
    if (index(name) < 0) tags().names.emplace_back(name);
}

int Tags::index(std::string_view name) {
    const auto& names = tags().names;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

const std::string& Tags::name(int index) {
    static const std::string empty;
    const auto& names = tags().names;
    return index >= 0 && static_cast<size_t>(index) < names.size() ? names[index] : empty;
}

int Tags::count() { return static_cast<int>(tags().names.size()); }

void Layers::define(int index, std::string_view name) {
    if (index >= 0 && index < 32) layers().names[index] = name;
}

void Layers::excludeFromDefault(int index) {
    LayerTable& t = layers();
    // The first call discards the built-in exclusion, even if its index is out of range; later
    // calls accumulate. After excluding only layer 5, layer 2 is back in the default mask.
    if (!t.excludedSetByContent) {
        t.excluded = 0;
        t.excludedSetByContent = true;
    }
    if (index >= 0 && index < 32) t.excluded |= 1u << index;
}

int Layers::nameToLayer(std::string_view name) {
    // Unnamed slots hold empty strings, so without this check an empty name would match the first
    // of them.
    if (name.empty()) return -1;
    const LayerTable& t = layers();
    for (int i = 0; i < 32; ++i)
        if (t.names[i] == name) return i;
    return -1;
}

const std::string& Layers::layerToName(int index) {
    static const std::string empty;
    return index >= 0 && index < 32 ? layers().names[index] : empty;
}

LayerMask Layers::mask(std::initializer_list<std::string_view> names) {
    LayerMask m;
    for (std::string_view n : names) m = m | LayerMask::of(nameToLayer(n));
    return m;
}

LayerMask Layers::defaultLayers() { return {~layers().excluded}; }

}  // namespace engine
