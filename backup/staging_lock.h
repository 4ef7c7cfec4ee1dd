// The staging folder's lock: one backup run at a time (a window's or a scheduled one) fills the
// staging folder and writes from it. The lock is a file beside the folder, held open without sharing
// (Windows; deleted when closed) or under an exclusive flock (POSIX), so the system lets go of it when
// the process ends, killed or not. Portable: it goes through the zip library's file seam.
#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "zip/files.h"

namespace vk {

// How long a run waits for another run's lock before it gives up.
inline constexpr std::chrono::milliseconds kStagingLockWait{60000};
// How long a lock file name that can be neither made nor seen (its deletion pending while another
// program holds the old file) is tried again before the lock counts as not makeable.
inline constexpr std::chrono::milliseconds kStagingLockPendingWait{2000};
// For tests only: a wait in milliseconds (0 to 600000) that replaces kStagingLockWait, so that a
// test of the timeout need not wait a minute. Other values are ignored.
inline constexpr const char* kStagingLockWaitVariable = "VAULTKIT_STAGING_WAIT_MS";

// kStagingLockWait, or the test's wait from the environment.
std::chrono::milliseconds StagingLockWait();

// The lock file of a staging folder (the folder's path without a trailing separator): "<folder>.lock".
std::string StagingLockPath(const std::string& stagingFolder);

struct StagingLock {
    enum class Outcome { Held, TimedOut, Failed } outcome = Outcome::Failed;
    std::unique_ptr<vkzip::files::Lock> lock;  // held while this lives
    double waited = 0;                         // seconds spent waiting for another run
    std::string reason;                        // for Failed: why the lock file could not be made
};

// Takes the lock at `path`, waiting up to `wait` while another run holds it; `whileWaiting` runs
// about every 100 ms of the wait (a window keeps answering). A lock file that nobody holds (left by
// a system that does not delete it) is removed and taken; a name whose deletion is pending is waited
// for (up to kStagingLockPendingWait).
StagingLock TakeStagingLock(const std::string& path, std::chrono::milliseconds wait,
                            const std::function<void()>& whileWaiting = {});

}  // namespace vk
