#pragma once
// A throw-away content root holding the shipped content with one file replaced or added, for the
// cover player's tests of bad content.
#include <filesystem>
#include <string>

#include "engine/testing/temp_content.h"

namespace cover_test {

class CoverContentRoot : public engine::test::TempContentRoot {
protected:
    void copyContentWith(const std::string& file, const std::string& text) {
        std::filesystem::copy(previousRoot_, root_, std::filesystem::copy_options::recursive);
        write(file, text);
    }
};

}  // namespace cover_test
