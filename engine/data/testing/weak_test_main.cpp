// Entry point of the test binaries until the shared test support provides its own; weak, so a
// regular main elsewhere in the binary takes precedence.
#include <gtest/gtest.h>

__attribute__((weak)) int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
