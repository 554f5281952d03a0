#pragma once
// Tags and layers. Tags: the built-ins "Untagged", "MainCamera", "Player" plus the content's
// table; exact and case-sensitive. Layers: 32 named slots; queries without a mask use the
// default layers (all but those the content excludes; layer 2 unless told otherwise).
#include <cstdint>
#include <string>
#include <initializer_list>
#include <string_view>

namespace engine {

class Tags {
public:
    // Content registration (at start-up; survives engine resets).
    static void define(std::string_view name);
    // Index of a tag, or -1 when unknown.
    static int index(std::string_view name);
    static const std::string& name(int index);
    static int count();
};

// A set of layers as 32 bits.
struct LayerMask {
    uint32_t bits = 0;
    constexpr bool contains(int layer) const { return layer >= 0 && layer < 32 && ((bits >> layer) & 1u); }
    static constexpr LayerMask all() { return {0xffffffffu}; }
    static constexpr LayerMask none() { return {0}; }
    static constexpr LayerMask of(int layer) { return {layer >= 0 && layer < 32 ? 1u << layer : 0u}; }
    constexpr LayerMask operator|(LayerMask o) const { return {bits | o.bits}; }
    constexpr LayerMask operator&(LayerMask o) const { return {bits & o.bits}; }
    constexpr LayerMask operator~() const { return {~bits}; }
    constexpr bool operator==(const LayerMask&) const = default;
};

class Layers {
public:
    // Content registration (at start-up; survives engine resets).
    static void define(int index, std::string_view name);
    static void excludeFromDefault(int index);
    // Index of a layer name, or -1 when unknown.
    static int nameToLayer(std::string_view name);
    // Empty text for unnamed layers.
    static const std::string& layerToName(int index);
    // Mask of the named layers; unknown names are skipped.
    static LayerMask mask(std::initializer_list<std::string_view> names);
    static LayerMask defaultLayers();
};

}  // namespace engine
