// The staging folder's lock: taken at once when free, waited for while another run holds it, given
// up after the wait, taken over when its file is left with nobody holding it.
#include "backup/staging_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "tests/zip/support/temp_folder.h"
#include "zip/files.h"
#include "zip/result.h"

namespace vk {
namespace {

using namespace std::chrono_literals;
using Outcome = StagingLock::Outcome;
namespace files = vkzip::files;

// Each test gets a temporary folder of its own, so locks of different tests never meet.
class StagingLockTest : public ::testing::Test {
  protected:
    vkzip::testing::TempFolder temp;
    // Members are initialised in the order they are declared: staging needs temp, and path needs
    // staging.
    const std::string staging = temp / "vaultkit";
    const std::string path = StagingLockPath(staging);

    // Another run's lock, held the way a run holds it.
    std::unique_ptr<files::Lock> HeldElsewhere() {
        int result = 0;
        std::unique_ptr<files::Lock> lock = files::Files().HoldLock(path, result);
        EXPECT_NE(lock, nullptr) << result;
        return lock;
    }
};

TEST_F(StagingLockTest, AFreeLockIsTakenAtOnceAndKeptUntilReleased) {
    EXPECT_EQ(path, staging + ".lock");
    // A wait of zero still makes one attempt, so a free lock is taken.
    StagingLock first = TakeStagingLock(path, 0ms);
    ASSERT_EQ(first.outcome, Outcome::Held) << first.reason;
    EXPECT_LT(first.waited, 0.5);
    EXPECT_TRUE(files::Files().IsHeld(path));
    // A second run, in this process too, does not get it while the first holds it.
    StagingLock second = TakeStagingLock(path, 0ms);
    EXPECT_EQ(second.outcome, Outcome::TimedOut);
    EXPECT_EQ(second.lock, nullptr);
    // Destroying the lock object is what releases the lock; the third attempt proves it.
    first.lock.reset();
    StagingLock third = TakeStagingLock(path, 0ms);
    EXPECT_EQ(third.outcome, Outcome::Held) << third.reason;
}

TEST_F(StagingLockTest, ASecondRunGivesUpAfterItsWaitAndLeavesTheLockToItsHolder) {
    std::unique_ptr<files::Lock> other = HeldElsewhere();
    int waitedCalls = 0;
    const auto began = std::chrono::steady_clock::now();
    // The callback runs repeatedly during the wait; at least two calls are expected within the 400
    // ms.
    StagingLock mine = TakeStagingLock(path, 400ms, [&] { ++waitedCalls; });
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    EXPECT_EQ(mine.outcome, Outcome::TimedOut);
    EXPECT_EQ(mine.lock, nullptr);
    // The reported wait and the clock are checked separately, so a wrong figure in the result
    // cannot hide a run that gave up early.
    EXPECT_GE(mine.waited, 0.4);
    EXPECT_GE(took, 0.4);
    EXPECT_LT(took, 5.0);  // generous: a loaded machine, but not a minute
    EXPECT_GE(waitedCalls, 2);
    EXPECT_TRUE(files::Files().IsHeld(path)) << "the holder lost its lock";
}

TEST_F(StagingLockTest, ASecondRunGoesOnAsSoonAsTheFirstEnds) {
    std::unique_ptr<files::Lock> other = HeldElsewhere();
    std::thread first([&] {
        std::this_thread::sleep_for(300ms);
        other.reset();
    });
    StagingLock mine = TakeStagingLock(path, 20s);
    // Joined before the first ASSERT, which returns from the test on failure: destroying a thread
    // that is still joinable would end the whole program.
    first.join();
    ASSERT_EQ(mine.outcome, Outcome::Held) << mine.reason;
    // The holder sleeps 300 ms, but its thread may start before the wait is measured, hence the
    // lower bound of 0.25. Staying under 10 of the 20 seconds shows that the waiter noticed the
    // release.
    EXPECT_GE(mine.waited, 0.25);
    EXPECT_LT(mine.waited, 10.0);
}

TEST_F(StagingLockTest, ALockFileThatNobodyHoldsIsTakenOver) {
    // The temporary stream closes at the end of this statement, so the file remains but nobody has
    // it open.
    std::ofstream(path) << "left by a run on a system that did not delete it";
    ASSERT_FALSE(files::Files().IsHeld(path));
    StagingLock mine = TakeStagingLock(path, 0ms);
    ASSERT_EQ(mine.outcome, Outcome::Held) << mine.reason;
    EXPECT_TRUE(files::Files().IsHeld(path));
}

TEST_F(StagingLockTest, AFolderThatCannotHoldTheLockFailsAtOnce) {
    // Waiting cannot cure either case, so the result must be Failed with a reason, well before the
    // 20 seconds are over.
    const struct {
        std::string path;
        const char* what;
    } cases[] = {
        {temp / "missing/vaultkit.lock", "missing folder"},
        {temp / "folder.lock", "a folder of the lock's name"},
    };
    std::filesystem::create_directory(temp.path() / "folder.lock");
    for (const auto& c : cases) {
        const auto began = std::chrono::steady_clock::now();
        StagingLock mine = TakeStagingLock(c.path, 20s);
        EXPECT_EQ(mine.outcome, Outcome::Failed) << c.what;
        EXPECT_FALSE(mine.reason.empty()) << c.what;
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(), 5.0)
            << c.what;
    }
}

// Windows keeps the name of a lock file that was deleted while another program (a scanner) still held
// it, "delete pending": creating the name is denied, and so is asking for its attributes, until the
// holder lets go. The fake answers so for its first tries.
class PendingName : public files::ForwardingFileSystem {
  public:
    PendingName(const std::string& path, int tries)
        : files::ForwardingFileSystem(files::SystemFiles()), path_(path), left_(tries) {}
    std::unique_ptr<files::Lock> HoldLock(const std::string& path, int& result) override {
        ++calls;
        if (path == path_ && left_ > 0) {
            --left_;
            result = vkzip::VKZ_ERR_CREATE;
            return nullptr;
        }
        return inner_.HoldLock(path, result);
    }
    files::PathKind Kind(const std::string& path) override {
        return path == path_ && left_ > 0 ? files::PathKind::Missing : inner_.Kind(path);
    }
    int calls = 0;

  private:
    std::string path_;
    int left_;
};

TEST_F(StagingLockTest, ALockFileWhoseDeletionIsPendingIsWaitedForNotCountedAsUnmakeable) {
    PendingName pending(path, 8);
    files::ScopedFiles scope(pending);
    const auto began = std::chrono::steady_clock::now();
    StagingLock mine = TakeStagingLock(path, 0ms);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    ASSERT_EQ(mine.outcome, Outcome::Held) << mine.reason;
    EXPECT_EQ(pending.calls, 9);
    EXPECT_GE(took, 0.3) << "tried again without a pause";
    EXPECT_LT(took, 5.0);
}

// A null value removes the variable. On Windows an empty value removes it too, so there the first
// two cases below are the same.
void SetVariable(const char* name, const char* value) {
#ifdef _WIN32
    (void)_putenv_s(name, value ? value : "");
#else
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}

// Whole numbers from 0 to 600000 are taken as milliseconds. Anything else, such as 600001, -1 or
// "250ms", gives the full 60000 and is not clamped or read in part.
TEST(StagingLockWait, AMinuteUnlessATestSetsItsOwn) {
    const struct {
        const char* value;
        long long ms;
    } cases[] = {
        {nullptr, 60000},  {"", 60000},   {"250", 250},   {"0", 0},         {"600000", 600000},
        {"600001", 60000}, {"-1", 60000}, {"abc", 60000}, {"250ms", 60000},
    };
    for (const auto& c : cases) {
        SetVariable(kStagingLockWaitVariable, c.value);
        EXPECT_EQ(StagingLockWait().count(), c.ms) << (c.value ? c.value : "(unset)");
    }
    // The variable belongs to the whole process and would change the wait in later tests.
    SetVariable(kStagingLockWaitVariable, nullptr);
}

}  // namespace
}  // namespace vk
