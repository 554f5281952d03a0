/*
 * Pulls event names out of the log by plain text search, one per line at most; lines without a
 * name are skipped.
 */
#include "services/ads/testing/analytics_journal.h"

#include <fstream>

#include "engine/platform/testing/platform_fixture.h"

std::vector<std::string> analyticsEventNames(const engine::test::TempFolder& folder) {
    std::vector<std::string> names;
    std::ifstream in(folder.file("analytics_events.jsonl"));
    for (std::string line; std::getline(in, line);) {
        const auto at = line.find("\"name\":\"");
        if (at == std::string::npos) continue;
        // The marker is eight characters long, quotes and colon included.
        const auto start = at + 8;
        names.push_back(line.substr(start, line.find('"', start) - start));
    }
    return names;
}
