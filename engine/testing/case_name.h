#pragma once
// Readable GoogleTest parameter names from a case table's `name` field.
#include <cctype>
#include <string>

#include <gtest/gtest.h>

namespace engine::test {

template <class Case>
std::string caseName(const ::testing::TestParamInfo<Case>& param) {
    std::string n;
    for (const char* p = param.param.name; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n + "_" + std::to_string(param.index);
}

}  // namespace engine::test
