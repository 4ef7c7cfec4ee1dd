// The backup run without a window: its observer answers the files-in-use question with No, writes
// without progress messages and leaves the outcome to the log line.
#include <memory>
#include <string>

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
    // Nobody is here to answer whether to back up files in use.
    InUseAnswer FilesInUse(DataFiles, const std::string&) override { return InUseAnswer::Stop; }
    WriteOutcome Write(const StagedArchive& a) override {
        WriteOutcome out;
        out.result = WriteArchiveQuietly(a.password, a.destination, a.archiveName, a.fileSpec, out.ran);
        return out;
    }
    void Finished(const BackupResult&) override {}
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

QuietOutcome RunBackupQuietly(bool includeProgram, std::chrono::milliseconds lockWait) {
    LOC.ARCHIVENAME.clear();
    QuietObserver observer;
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
    out.archive = result.archive;
    out.waited = result.waited;
    if (result.end == BackupEnd::Written) {
        out.members = result.members;
        out.bytes = FileBytes(ArchivePath(LOC.DESTINATIONFOLDER, LOC.ARCHIVENAME));
    }
    return out;
}

}  // namespace vk
