#pragma once
// Runs the app binary (built beside the test binary) in a child process, as a person would from
// the command line, and collects its exit and everything it printed.
#include <string>
#include <vector>

namespace engine::test {

struct AppRun {
    bool exited = false;  // false: ended by a signal (status holds minus its number)
    int status = -1;
    std::string out;  // stdout and stderr together, in the order written
    // The first line printed ("" when nothing was).
    std::string firstLine() const;
    // Every printed line that contains `fragment`.
    std::vector<std::string> linesWith(const std::string& fragment) const;
};

// The path of the app beside the running test binary.
std::string appPath();

// Runs the app with `args` (without the program name); the output goes through `outPath`.
AppRun runApp(const std::vector<std::string>& args, const std::string& outPath);

}  // namespace engine::test
