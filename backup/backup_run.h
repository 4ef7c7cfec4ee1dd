// The backup run, written once: the files-in-use test, the staging folder's lock, the staging, the
// write and verify, the record in the settings and the pruning by "Keep". What differs between the
// main window's run and the run without a window is told to the observer the run is given.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "backup/backup.h"
#include "backup/copy_step.h"
#include "backup/staging_lock.h"
#include "backup/unattended.h"

namespace vk {

// Where a run ended: written, or the step that stopped it.
enum class BackupEnd {
    Written,        // written and verified (pruned or not: see `code`)
    DataMissing,    // DIARY not found, and the observer did not go on
    FilesInUse,     // DIARY in use elsewhere, and the observer did not go on
    AccessDenied,   // DIARY may not be opened for sole use by this user, and the observer did not go on
    LockTimedOut,   // another run held the staging lock for the whole wait
    LockFailed,     // the lock file could not be made
    StagingFailed,  // the staged set is incomplete, or the staging folder could not be entered
    WriteFailed,    // the write or its verification failed
};

struct BackupRequest {
    bool includeProgram = false;                            // the program files go into the set too
    std::chrono::milliseconds lockWait = kStagingLockWait;  // for another run's staging lock
};

struct BackupResult {
    BackupEnd end = BackupEnd::FilesInUse;
    RunResult code = RUN_STOPPED;  // the exit code of a run without a window
    // What happened in words: why the run failed (message lines separated by '|'), or the notes of a
    // written run ("2 old sets removed"), blank when there are none.
    std::string text;
    std::string archive;  // the archive's name, once named (LOC.ARCHIVENAME)
    int members = 0;      // of a written archive
    double waited = 0;    // seconds spent waiting for another run's staging lock
    CopyOutcome copy;     // the copy into "CopyTo" of a written set (CopyEnd::None without one)
};

// The archive that the write step writes from the staging folder (the current folder then).
struct StagedArchive {
    std::string_view password;     // as given; the write takes its archive form
    std::string_view destination;  // the backup folder
    std::string_view archiveName;
    std::string_view fileSpec;  // relative to the staging folder
};

// How a write step ended: the members written or a negative zip result code, and whether the write
// call ran (only then is the attempt recorded).
struct WriteOutcome {
    int result = 0;
    bool ran = false;
};

// What the run tells and asks while it runs. Every call comes from the thread that runs it.
class BackupObserver {
  public:
    virtual ~BackupObserver() = default;
    // DIARY cannot be opened for sole use (`state` InUse, Missing or Denied; `detail` the table's
    // error text): go on with the backup, stop, or test again (after a pause of the observer's own).
    virtual InUseAnswer FilesInUse(DataFiles state, const std::string& detail) = 0;
    // The run has begun its work (after the files-in-use test).
    virtual void Started() {}
    // Another run holds the staging lock: called about every 100 ms of the wait.
    virtual void Waiting() {}
    // The wait for the lock is over (`held`: this run has it now). Only after Waiting was called.
    virtual void WaitOver(bool /*held*/) {}
    // The staging has begun (its first files may be being copied already); then, about every 50 ms
    // while it lasts and once more at its end, the file being copied (blank between files) and how
    // far the copying has come by bytes (0-100).
    virtual void StagingStarted() {}
    virtual void Copying(std::string_view /*file*/, int /*percent*/) {}
    // The write and verify of the staged set.
    virtual WriteOutcome Write(const StagedArchive& archive) = 0;
    // The copy of the written set into the copy folder begins (only with "CopyTo" set), and ends.
    virtual void CopyStarted(const std::string& /*folder*/) {}
    // About every 100 ms while the copy lasts.
    virtual void CopyGoesOn() {}
    virtual void CopyFinished(const CopyOutcome& /*outcome*/) {}
    // The end of every run, the stopped ones too.
    virtual void Finished(const BackupResult& result) = 0;
};

// Runs the backup once. Uses and sets GLO and LOC (LOC.ARCHIVENAME, INCLUDEPROGRAM, BACKUPDONE,
// LASTRUNRESULT; GLO.ZIPRESULT). The current folder is the same afterwards as before.
BackupResult RunBackupSteps(const BackupRequest& request, BackupObserver& observer);

}  // namespace vk
