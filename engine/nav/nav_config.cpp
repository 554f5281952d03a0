/*
 * Holds the table of area types and reads the navigation settings from JSON. Parsing fills a local
 * configuration that starts from the defaults, sends each listed area through the table's define
 * step, and replaces the caller's configuration only once everything has passed.
 */
#include "engine/nav/nav_config.h"

#include <nlohmann/json.hpp>

namespace engine {

// Slots without a name still get cost 1 and count as walkable, so geometry using an undefined area
// type is kept.
NavAreaTable::NavAreaTable() {
    for (int i = 0; i < count; ++i) {
        costs_[static_cast<size_t>(i)] = 1.0f;
        walkable_[static_cast<size_t>(i)] = true;
    }
    define(0, "Walkable", 1.0f);
    define(notWalkable, "Not Walkable", 1.0f, false);
    define(2, "Jump", 2.0f);
}

// Redefining an index overwrites it, and an index outside 0 to 31 is ignored silently.
void NavAreaTable::define(int index, std::string name, float cost, bool walkable) {
    if (index < 0 || index >= count) return;
    const auto i = static_cast<size_t>(index);
    names_[i] = std::move(name);
    // A cost below one would make the search heuristic overestimate and return wrong routes.
    costs_[i] = cost < 1.0f ? 1.0f : cost;
    // Index 1 stays excluded even when the caller passes true.
    walkable_[i] = walkable && index != notWalkable;
}

int NavAreaTable::indexOf(std::string_view name) const {
    // Undefined slots have empty names, so an empty query would otherwise match the first of them.
    if (name.empty()) return -1;
    for (int i = 0; i < count; ++i)
        if (names_[static_cast<size_t>(i)] == name) return i;
    return -1;
}

bool parseNavConfig(std::string_view jsonText, NavConfig& out, std::string& error) {
    NavConfig parsed;
    try {
        const auto doc = nlohmann::json::parse(jsonText);
        if (!doc.is_object()) throw std::runtime_error("top level is not an object");
        if (doc.contains("agent")) {
            const auto& a = doc.at("agent");
            NavBakeSettings& b = parsed.bake;
            // A missing key keeps the default, while a value of the wrong type throws and rejects
            // the file.
            b.agentRadius = a.value("radius", b.agentRadius);
            b.agentHeight = a.value("height", b.agentHeight);
            b.maxClimb = a.value("maxClimb", b.maxClimb);
            b.maxSlopeDegrees = a.value("maxSlope", b.maxSlopeDegrees);
            b.cellSize = a.value("cellSize", b.cellSize);
            b.cellHeight = a.value("cellHeight", b.cellHeight);
            b.tileSize = a.value("tileSize", b.tileSize);
            // The negated comparisons also reject NaN. A tile size of 7 or a slope of 90 fails; 8
            // and 89 pass.
            if (!(b.agentRadius >= 0) || !(b.agentHeight > 0) || !(b.maxClimb >= 0) ||
                !(b.cellSize > 0) || !(b.cellHeight > 0) || b.tileSize < 8 ||
                !(b.maxSlopeDegrees >= 0 && b.maxSlopeDegrees < 90))
                throw std::runtime_error("agent settings out of range");
        }
        if (doc.contains("areas")) {
            for (const auto& area : doc.at("areas")) {
                const int index = area.at("index").get<int>();
                // Checked here because define() would drop the entry without an error.
                if (index < 0 || index >= NavAreaTable::count)
                    throw std::runtime_error("area index out of range");
                parsed.areas.define(index, area.at("name").get<std::string>(),
                                    area.value("cost", 1.0f), area.value("walkable", true));
            }
        }
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    // Reached only when nothing threw, so on failure the caller's previous settings survive.
    out = std::move(parsed);
    return true;
}

}  // namespace engine
