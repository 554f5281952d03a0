#pragma once
// What the simulated analytics service recorded in a test's data folder.
#include <string>
#include <vector>

namespace engine::test {
class TempFolder;
}

// The names of the logged analytics events, in the order logged.
std::vector<std::string> analyticsEventNames(const engine::test::TempFolder& folder);
