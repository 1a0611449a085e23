// main() of every test program: the environment that tests and the programs they start rely on,
// also when a test binary is run by hand.
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("VX_BIN_DIR", VX_BIN_DIR, 0);
    ::setenv("VX_SOURCE_DIR", VX_SOURCE_DIR, 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
