#pragma once
// One streak level of the kill announcer (designer data, level 0 first).
#include <string>
#include <vector>

struct StreakLevels {
    int Level = 0;                             // a label; the announcer uses the array position
    std::vector<std::string> possibleStreaks;  // names a kill at this level may show
};
