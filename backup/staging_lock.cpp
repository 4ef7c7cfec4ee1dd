#include "backup/staging_lock.h"

#include <cstdlib>
#include <thread>

#include "zip/result.h"

namespace vk {

std::chrono::milliseconds StagingLockWait() {
    const char* value = std::getenv(kStagingLockWaitVariable);
    if (!value || !*value) return kStagingLockWait;
    char* end = nullptr;
    const long ms = std::strtol(value, &end, 10);
    if (*end != '\0' || ms < 0 || ms > 600000) return kStagingLockWait;
    return std::chrono::milliseconds(ms);
}

std::string StagingLockPath(const std::string& stagingFolder) {
    return stagingFolder + ".lock";
}

namespace {

// The lock file's folder exists (else nothing can be pending in it).
bool FolderOfLockIsThere(const std::string& path) {
    const std::size_t cut = path.find_last_of("\\/");
    if (cut == std::string::npos) return true;
    const vkzip::files::PathKind kind = vkzip::files::Files().Kind(path.substr(0, cut == 0 ? 1 : cut));
    return kind == vkzip::files::PathKind::Folder || kind == vkzip::files::PathKind::Link;
}

}  // namespace

StagingLock TakeStagingLock(const std::string& path, std::chrono::milliseconds wait,
                            const std::function<void()>& whileWaiting) {
    using Clock = std::chrono::steady_clock;
    namespace files = vkzip::files;
    StagingLock taken;
    const Clock::time_point began = Clock::now();
    const Clock::time_point deadline = began + wait;
    // When the lock file can neither be made nor seen, its name may still be going: on Windows a file
    // deleted while another program (a scanner) holds it stays "delete pending", and making the name
    // anew and asking for its attributes are both denied until the holder lets go. Such a name is
    // tried again with pauses for a while; a folder where nothing can be made fails after that wait.
    const Clock::time_point pendingUntil = began + kStagingLockPendingWait;
    int removed = 0;  // lock files nobody held, removed
    for (;;) {
        int result = vkzip::VKZ_OK;
        taken.lock = files::Files().HoldLock(path, result);
        taken.waited = std::chrono::duration<double>(Clock::now() - began).count();
        if (taken.lock) {
            taken.outcome = StagingLock::Outcome::Held;
            return taken;
        }
        const files::PathKind kind = files::Files().Kind(path);
        if (kind == files::PathKind::Missing) {
            // Let go of between the two calls, its deletion pending, or not makeable at all (a missing
            // folder, no access).
            if (Clock::now() < pendingUntil && FolderOfLockIsThere(path)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                continue;
            }
            taken.reason = vkzip::ResultText(result);
            return taken;
        }
        if (kind != files::PathKind::File) {
            taken.reason = "something other than a lock file has its name";
            return taken;
        }
        if (!files::Files().IsHeld(path)) {
            // Nobody holds it: a lock file left behind. Takers create it anew, so removing it is safe.
            if (++removed > 20 || files::Files().RemoveFile(path) != vkzip::VKZ_OK) {
                taken.reason = "a lock file of an earlier run could not be removed";
                return taken;
            }
            continue;
        }
        if (Clock::now() >= deadline) {
            taken.outcome = StagingLock::Outcome::TimedOut;
            return taken;
        }
        if (whileWaiting) whileWaiting();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

}  // namespace vk
