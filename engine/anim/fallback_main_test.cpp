// A weak test entry point so the engine tests link before the shared test support provides its
// own main; a strong main elsewhere replaces this one. Delete once engine/testing has a main.
#include <gtest/gtest.h>

__attribute__((weak)) int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
