// The main of every test program: under Windows the production host is in force, as in the program,
// until a test installs a scripted one. In CI (CI=true) a skipped test fails the program: the test
// machine, set up by tools/setup.sh, must have every tool and condition the tests need.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#ifdef _WIN32
#include "runtime/win32/host_win32.h"
#endif

namespace {

bool InCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string_view(ci) == "true";
}

// Names the skipped tests; the number of them.
int ReportSkipped() {
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    int skipped = 0;
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const testing::TestSuite& suite = *unit.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const testing::TestInfo& test = *suite.GetTestInfo(j);
            if (!test.should_run() || !test.result()->Skipped()) continue;
            std::fprintf(stderr, "skipped in CI, which counts as a failure: %s.%s\n", suite.name(),
                         test.name());
            ++skipped;
        }
    }
    return skipped;
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
#ifdef _WIN32
    vk::SetHost(&vk::ProductionHost());
#endif
    const int result = RUN_ALL_TESTS();
    if (InCi() && ReportSkipped() > 0) return 1;
    return result;
}
