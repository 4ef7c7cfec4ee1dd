// The main of every test program: under Windows the production host is in force, as in the program,
// until a test installs a scripted one.
#include <gtest/gtest.h>

#ifdef _WIN32
#include "runtime/win32/host_win32.h"
#endif

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
#ifdef _WIN32
    vk::SetHost(&vk::ProductionHost());
#endif
    return RUN_ALL_TESTS();
}
