/*
 * Gives a test its own content root, named after the process id, suite and test, and points the
 * global Content at it. TearDown undoes the swap before it deletes the folder.
 */
#include "engine/testing/temp_content.h"

#include <unistd.h>

#include <fstream>

#include "engine/data/content.h"

namespace engine::test {

namespace fs = std::filesystem;

void TempContentRoot::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = fs::temp_directory_path() /
            ("content-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    previousRoot_ = Content::root();
    Content::setRoot(root_.string());
    Content::setEngineErrorHandler([this](std::string_view text) { errors_.emplace_back(text); });
}

void TempContentRoot::TearDown() {
    // The handler captures this fixture, so it has to be gone before the fixture is destroyed.
    Content::setEngineErrorHandler(nullptr);
    Content::setRoot(previousRoot_);
    fs::remove_all(root_);
}

void TempContentRoot::write(const std::string& relative, const std::string& text) {
    const fs::path p = root_ / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

}  // namespace engine::test
