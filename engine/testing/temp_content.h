#pragma once
// A test fixture with a throw-away content root: `write` puts files into it, engine errors about
// content are collected in `errors_` instead of being reported, and the previous root comes back
// afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace engine::test {

class TempContentRoot : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void write(const std::string& relative, const std::string& text);

    std::filesystem::path root_;
    std::string previousRoot_;
    std::vector<std::string> errors_;
};

}  // namespace engine::test
