#include <gtest/gtest.h>

// The test binary's entry point until the shared test support provides one; weak, so a strong
// main elsewhere in the test support wins without a clash.
__attribute__((weak)) int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
