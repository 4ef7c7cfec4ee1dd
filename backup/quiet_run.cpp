// The backup run without a window: its observer answers the files-in-use question with No, writes
// without progress messages and leaves the outcome to the log line.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "app/state.h"
#include "backup/archive_write.h"
#include "backup/backup.h"
#include "backup/backup_run.h"
#include "backup/copy_step.h"
#include "zip/files.h"
#include "zip/result.h"

namespace vk {

namespace {

class QuietObserver : public BackupObserver {
  public:
    QuietObserver(int retryMinutes, std::chrono::milliseconds pause)
        : retry_(std::chrono::duration_cast<std::chrono::milliseconds>(pause * retryMinutes)),
          pause_(pause) {}

    // Nobody is here to answer whether to back up files in use: with Retry= the run tests them again,
    // a minute apart, for as long as it was told; then it does not back up.
    InUseAnswer FilesInUse(DataFiles state, const std::string& detail) override {
        if (state != DataFiles::InUse || waited_ >= retry_) return InUseAnswer::Stop;
        held_ = detail;
        const auto pause = std::min(pause_, retry_ - waited_);
        std::this_thread::sleep_for(pause);
        waited_ += pause;
        return InUseAnswer::TestAgain;
    }
    // How long the run waited for the data files, and what was held at the last test that found them in
    // use; blank when it did not wait.
    std::string Waited(bool backedUp) const {
        if (waited_.count() == 0) return {};
        char minutes[32];
        std::snprintf(minutes, sizeof minutes, "%.1f",
                      static_cast<double>(waited_.count()) /
                          static_cast<double>(std::max<long long>(pause_.count(), 1)));
        std::string text = "waited " + std::string(minutes) + " minutes for the data files to be closed";
        if (!backedUp) text += " (DATA\\Diary.wld was still open at the last test: " + held_ + ")";
        return text;
    }
    WriteOutcome Write(const StagedArchive& a) override {
        WriteOutcome out;
        out.result = WriteArchiveQuietly(a.password, a.destination, a.archiveName, a.fileSpec, out.ran);
        return out;
    }
    void Finished(const BackupResult&) override {}

  private:
    std::chrono::milliseconds retry_, pause_, waited_{0};
    std::string held_;
};

std::uint64_t FileBytes(const std::string& path) {
    int result = 0;
    std::unique_ptr<vkzip::files::InFile> in =
        vkzip::files::Files().OpenRead(path, vkzip::files::Share::Everyone, result);
    vkzip::files::FileInfo info;
    if (!in || in->Info(info) != vkzip::VKZ_OK) return 0;
    return info.size;
}

}  // namespace

std::chrono::milliseconds RetryPause() {
    const char* value = std::getenv("VAULTKIT_RETRY_MINUTE_MS");
    if (!value || !*value) return std::chrono::minutes(1);
    char* end = nullptr;
    const long ms = std::strtol(value, &end, 10);
    if (*end != '\0' || ms < 0 || ms > 600000) return std::chrono::minutes(1);
    return std::chrono::milliseconds(ms);
}

QuietOutcome RunBackupQuietly(bool includeProgram, std::chrono::milliseconds lockWait, int retryMinutes,
                              std::chrono::milliseconds retryPause) {
    LOC.ARCHIVENAME.clear();
    QuietObserver observer(retryMinutes, retryPause);
    BackupRequest request;
    request.includeProgram = includeProgram;
    request.lockWait = lockWait;
    const BackupResult result = RunBackupSteps(request, observer);
    QuietOutcome out;
    out.result = result.code;
    out.text = result.text;
    // The code's text says "but not copied": the details say why and what to do.
    const std::string copy = result.copy.end == CopyEnd::NotCopied
                                 ? result.copy.why + ". " + result.copy.advice
                                 : CopyWords(result.copy);
    if (!copy.empty()) out.text += (out.text.empty() ? "" : "; ") + copy;
    const std::string waited = observer.Waited(result.end != BackupEnd::FilesInUse);
    if (!waited.empty()) out.text = waited + (out.text.empty() ? "" : "; ") + out.text;
    out.archive = result.archive;
    out.waited = result.waited;
    if (result.end == BackupEnd::Written) {
        out.members = result.members;
        out.bytes = FileBytes(ArchivePath(LOC.DESTINATIONFOLDER, LOC.ARCHIVENAME));
    }
    return out;
}

}  // namespace vk
